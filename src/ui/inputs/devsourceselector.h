#pragma once

#include <QFrame>
#include <QList>

class QButtonGroup;
class QPushButton;
class QTimer;

// The five source buttons at the left of the main panel (left to right: source 1, 0, 3, 2,
// 4). A click makes that source the main source; 300 ms later the sub source is moved into
// the other family (analogue main source: a digital sub source, and the other way round),
// back to the sub channel last chosen for that family.
class DevSourceSelector : public QFrame
{
    Q_OBJECT
public:
    explicit DevSourceSelector(QWidget* parent = nullptr);

    // The button of a source number (0-4), or null.
    QPushButton* button(int source) const;
    QButtonGroup* group() const { return m_pGroup; }
    int lastAnalogSubChn() const { return m_lastAnalogSubChn; }
    int lastDigitalSubChn() const { return m_lastDigitalSubChn; }

    void resizeContents();

public slots:
    void syncDisplay();
    void doBtnClicked(int id);
    void doDspDevChanged();
    void onTimeOut();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();

    QButtonGroup* m_pGroup = nullptr;
    QList<QPushButton*> m_buttons;  // by source number
    QTimer* m_pTimer = nullptr;
    int m_lastAnalogSubChn = 1;
    int m_lastDigitalSubChn = 2;
};

#pragma once

#include <QFrame>
#include <QList>

class DataManager;
class QButtonGroup;
class QPushButton;

// The bypass and reset bar: one EQ bypass button per output (CH1 .. CH16), a Bypass button
// for all outputs, Reset for the EQ bands of the link group, and the hidden PEQ / GEQ pair
// that shows the stored EQ mode.
class EQWaveControler : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kAllChannels = -1;

    explicit EQWaveControler(QWidget* parent = nullptr);

    QPushButton* channelButton(int chn) const { return m_bypassBtns.value(chn); }
    QPushButton* bypassButton() const { return m_pBypassBtn; }
    QPushButton* resetButton() const { return m_pResetBtn; }
    QPushButton* peqButton() const { return m_pPEQBtn; }
    QPushButton* geqButton() const { return m_pGEQBtn; }
    QButtonGroup* typeGroup() const { return m_pTypeGroup; }
    void resizeContents();

public slots:
    void syncDisplay();
    // A channel's bypass button (0-based) or, for kAllChannels, the bypass-all button.
    void doBypassBtnClicked(int n);
    void doResetBtnClicked();
    void doEQTypeBtnClicked();
    void doDevTypeChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void keepTextsWhole();

    DataManager* m_dm;
    QList<QPushButton*> m_bypassBtns;
    QPushButton* m_pPEQBtn;
    QPushButton* m_pGEQBtn;
    QPushButton* m_pBypassBtn;
    QPushButton* m_pResetBtn;
    QButtonGroup* m_pTypeGroup;
};

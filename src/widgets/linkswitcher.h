#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// Two labels with a checkable link button between them. While the button is checked the
// left label is dimmed, while unchecked the right one; the dynamic property "State" ("1"
// checked, "0" not) lets style sheets draw the two states.
class LinkSwitcher : public QFrame
{
    Q_OBJECT
public:
    explicit LinkSwitcher(QWidget* parent = nullptr);

    void setTexts(const QString& left, const QString& right);
    bool isChecked() const;
    // Unchecks the button without emitting stateChanged().
    void uncheck();

    QLabel* leftLabel() const { return m_pLeftLabel; }
    QLabel* rightLabel() const { return m_pRightLabel; }
    QPushButton* button() const { return m_pButton; }

    QSize sizeHint() const override;

signals:
    void stateChanged();

public slots:
    void doBtnClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState();

    QLabel* m_pLeftLabel = nullptr;
    QPushButton* m_pButton = nullptr;
    QLabel* m_pRightLabel = nullptr;
};

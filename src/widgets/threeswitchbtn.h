#pragma once

#include <QToolButton>

// A round switch with three looks: state 0 white (off), 1 green (on), anything else red.
// It draws only its picture, stretched over the whole button.
class threeSwitchBtn : public QToolButton
{
    Q_OBJECT
public:
    explicit threeSwitchBtn(QWidget* parent = nullptr);

    void setState(int state);
    int state() const { return m_state; }
    // The picture the button draws for a state.
    static QString pictureOf(int state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_state = 0;
};

#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPushButton>

class DataManager;
class QLabel;

// A display switch of one output: a checkable push button that, while checked, shows a bar
// in the output's curve colour along its right edge.
class WaveSwitchButton : public QPushButton
{
    Q_OBJECT
public:
    explicit WaveSwitchButton(const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // The coloured bar while checked (empty when unchecked).
    QRect barRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// The column of display switches CH1 .. CH16 that decides which outputs' curves the EQ
// graph draws. It is reset to the link group whenever that changes.
class WaveSwitchBox : public QFrame
{
    Q_OBJECT
public:
    explicit WaveSwitchBox(QWidget* parent = nullptr);

    // One flag per button, checked or not, in channel order.
    QList<bool> states() const;
    WaveSwitchButton* button(int chn) const { return m_buttons.value(chn); }
    void resizeContents();

signals:
    void stateChanged();

public slots:
    void doEQChnChanged();
    void doDevTypeChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    DataManager* m_dm;
    QLabel* m_pTitleCh;
    QLabel* m_pTitleDisplay;
    QList<WaveSwitchButton*> m_buttons;
};

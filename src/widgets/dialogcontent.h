#pragma once

#include <QFrame>
#include <QSize>

class QHBoxLayout;
class QPushButton;

// The base of every dialog content shown in a Dialog frame. The content decides the
// dialog's size, whether it may be closed now and with which result.
class DialogContent : public QFrame
{
    Q_OBJECT
public:
    explicit DialogContent(QWidget* parent = nullptr);

    // Whether the dialog may be ended now.
    virtual bool canClose();
    // The dialog's size in design pixels, title row included.
    virtual QSize preferredSize();

protected:
    // A row with "OK" and "Cancel" at its right end: OK asks to close with 0, Cancel with 1.
    QHBoxLayout* okCancelRow(QPushButton** ok, QPushButton** cancel);

signals:
    // Asks the frame to end the dialog with result r (0 confirmed, 1 cancelled or closed).
    void closeRequest(int r);
    // canClose() may have changed.
    void stateChanged();
};

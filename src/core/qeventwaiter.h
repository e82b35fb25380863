#pragma once

#include <QEventLoop>
#include <QObject>

// A local wait that keeps the program running: the constructor runs a nested event loop
// for ms milliseconds (scaled by Timing), so timers, device replies, repaints and user input
// go on being handled. ms < 0 returns at once; 0 returns after one pass of the loop.
class QEventWaiter : public QObject
{
    Q_OBJECT
public:
    explicit QEventWaiter(int ms, QObject* parent = nullptr);

private:
    QEventLoop m_loop;
};

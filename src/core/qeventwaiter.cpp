/*
 * Runs a nested event loop until a scaled single-shot timer quits it.
 */
#include "core/qeventwaiter.h"

#include "core/timing.h"

#include <QTimer>

QEventWaiter::QEventWaiter(int ms, QObject* parent)
    : QObject(parent)
{
    if (ms < 0)
        return;
    QTimer::singleShot(Timing::ms(ms), &m_loop, &QEventLoop::quit);
    m_loop.exec();
}

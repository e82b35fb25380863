#pragma once

namespace TestEnv {

// The factor every flow wait is multiplied by in the test suite.
constexpr double kTimeScale = 0.01;
// The factor waits for the amplifier's answer are multiplied by: a reply time-out of 1000 ms
// becomes 200 ms, which a stand-in answers within even when ctest runs four tests at once on
// two cores (at 10 ms, slow answers were taken for lost ones and sent again).
constexpr double kAnswerScale = 0.2;

// Runs the event loop until pred() holds or ms (real milliseconds) have passed;
// returns pred()'s final value.
template <typename Pred>
bool waitFor(Pred pred, int ms = 5000);

} // namespace TestEnv

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

template <typename Pred>
bool TestEnv::waitFor(Pred pred, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

/*
 * Checks the global wait scaling in Timing, with separate scales for ordinary and answer waits,
 * and QEventWaiter, which waits while the event loop keeps running.
 */
#include "core/qeventwaiter.h"
#include "core/timing.h"
#include "common/testenv.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Timing, ScalesPositiveWaitsAndKeepsZeroAndNegative)
{
    const double saved = Timing::scale();
    Timing::setScale(0.01);
    EXPECT_EQ(Timing::ms(2000), 20);
    EXPECT_EQ(Timing::ms(10), 1);   // never rounds a real wait down to zero
    EXPECT_EQ(Timing::ms(0), 0);
    EXPECT_EQ(Timing::ms(-1), -1);
    Timing::setScale(-3.0);         // ignored
    EXPECT_DOUBLE_EQ(Timing::scale(), 0.01);
    Timing::setScale(1.0);
    EXPECT_EQ(Timing::ms(15000), 15000);
    // Restores the scale so later tests keep their timing.
    Timing::setScale(saved);
}

TEST(Timing, AnswerWaitsHaveAScaleOfTheirOwn)
{
    const double saved = Timing::scale();
    const double savedAnswer = Timing::answerScale();
    Timing::setScale(0.01);
    Timing::setAnswerScale(0.2);
    // The two scales act independently: 1000 becomes 10 under one and 200 under the other.
    EXPECT_EQ(Timing::ms(1000), 10);
    EXPECT_EQ(Timing::answerMs(1000), 200);
    // 3 × 0.2 is 0.6, raised to 1.
    EXPECT_EQ(Timing::answerMs(3), 1);
    EXPECT_EQ(Timing::answerMs(-1), -1);  // no time-out stays no time-out
    Timing::setAnswerScale(0.0);          // ignored
    EXPECT_DOUBLE_EQ(Timing::answerScale(), 0.2);
    Timing::setAnswerScale(1.0);
    EXPECT_EQ(Timing::answerMs(15000), 15000);
    Timing::setScale(saved);
    Timing::setAnswerScale(savedAnswer);
}

TEST(QEventWaiter, NegativeReturnsAtOnceZeroRunsOnePass)
{
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    { QEventWaiter w(-1); }
    // A negative wait returns without processing events, so the queued timer has not fired.
    EXPECT_FALSE(fired);
    { QEventWaiter w(0); }
    // Zero runs one pass of the event loop, which delivers the zero timer.
    EXPECT_TRUE(fired);
}

TEST(QEventWaiter, KeepsTheEventLoopRunningWhileWaiting)
{
    int ticks = 0;
    QTimer t;
    QObject::connect(&t, &QTimer::timeout, [&] { ++ticks; });
    t.start(1);
    QElapsedTimer clock;
    clock.start();
    { QEventWaiter w(1000); }   // 10 ms under the test scale
    EXPECT_GT(ticks, 0);
    // Well under the full second, so the wait was scaled.
    EXPECT_LT(clock.elapsed(), 900);
}

#include "common/testenv.h"
#include "guardedbackend.h"

#include "core/timing.h"
#include "usb/hidopener.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Sets the time scale for one test and restores the suite's afterwards.
struct ScaleGuard
{
    explicit ScaleGuard(double s) : old(Timing::scale()) { Timing::setScale(s); }
    ~ScaleGuard() { Timing::setScale(old); }
    double old;
};

} // namespace

TEST(HidDeviceTryOpen, TellsWhyAnAttemptFoundNothing)
{
    struct Case
    {
        std::set<unsigned short> present, deny;
        QList<int> asked;
        HidOpenError expected;
        int opened;   // the product ID opened, 0 for none
    };
    const Case cases[] = {
        {{}, {}, {0x0101, 0x0102}, HidOpenError::NotPresent, 0},
        {{0x0102}, {0x0102}, {0x0101, 0x0102}, HidOpenError::NoPermission, 0},
        // Permission wins over a product that is simply absent, in either order.
        {{0x0101}, {0x0101}, {0x0101, 0x0102}, HidOpenError::NoPermission, 0},
        // A refused product does not stop the walk: the next one that opens is taken.
        {{0x0101, 0x0102}, {0x0101}, {0x0101, 0x0102}, HidOpenError::None, 0x0102},
    };
    for (const Case& c : cases) {
        GuardedBackend backend;
        InstalledBackend scope(&backend);
        backend.present = c.present;
        backend.deny = c.deny;
        HidDevice dev;
        HidOpenError why = HidOpenError::Busy;
        EXPECT_EQ(dev.tryOpen(0x2018, c.asked, &why), c.opened != 0);
        EXPECT_EQ(why, c.expected) << "present " << c.present.size() << " denied " << c.deny.size();
        EXPECT_EQ(dev.productId(), c.opened);
        EXPECT_EQ(backend.attempts.size(), c.asked.size());   // every product ID tried once
        EXPECT_EQ(HidDevice::anyOpen(), c.opened != 0);
        dev.close();
    }
}

TEST(HidDeviceTryOpen, BusyWhileAnotherAmplifierIsOpenAndNotEvenTried)
{
    GuardedBackend backend;
    InstalledBackend scope(&backend);
    backend.present = {0x0101, 0x0103};
    backend.deny = {0x0103};
    HidDevice holder;
    ASSERT_TRUE(holder.tryOpen(0x2018, {0x0101}));
    backend.attempts.clear();

    HidDevice dev;
    HidOpenError why = HidOpenError::None;
    EXPECT_FALSE(dev.tryOpen(0x2018, {0x0103}, &why));
    EXPECT_EQ(why, HidOpenError::Busy);
    EXPECT_TRUE(backend.attempts.isEmpty());
    holder.close();
    EXPECT_FALSE(dev.tryOpen(0x2018, {0x0103}, &why));
    EXPECT_EQ(why, HidOpenError::NoPermission);
}

// An arrival of an amplifier that never opens: the three attempts keep their 200 ms spacing,
// but run from a timer, so the event loop goes on serving everything else meanwhile. This
// test runs at the real time scale (400 ms in all): at the suite's shortened scale a sleeping
// implementation would stall the loop for only 2 ms and go unnoticed. The latency bound here
// is generous; the 20 ms target is measured in bench_hidopen.
TEST(HidOpener, AnArrivalThatNeverOpensLeavesTheEventLoopResponsive)
{
    ScaleGuard scale(1.0);
    GuardedBackend backend;
    InstalledBackend scope(&backend);
    backend.present = {0x0102};
    backend.deny = {0x0102};

    HidOpener opener;
    QSignalSpy finished(&opener, &HidOpener::finished);
    QEventLoop loop;
    QObject::connect(&opener, &HidOpener::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);   // a stuck sequence fails, never hangs

    // The probe: a 1 ms timer; the longest gap between two of its ticks is the longest time
    // the loop was kept from running.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int ticks = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - last);
        last = now;
        ++ticks;
    });
    clock.start();
    probe.start();

    const HidDevicePtr dev = HidDevicePtr::create();
    opener.start(dev, 0x2018, {0x0101, 0x0102});
    // start() returns after the first attempt; the others are still to come.
    EXPECT_EQ(opener.attempts(), 1);
    EXPECT_TRUE(opener.isRunning());
    EXPECT_EQ(finished.count(), 0);
    loop.exec();
    probe.stop();

    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(finished.at(0).at(1).value<HidOpenError>(), HidOpenError::NoPermission);
    EXPECT_EQ(opener.attempts(), 3);
    EXPECT_FALSE(opener.isRunning());
    EXPECT_FALSE(dev->isOpen());

    // Same attempts in the same order: 0x0101 then 0x0102, three times, 200 ms apart.
    ASSERT_EQ(backend.attempts.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(backend.attempts[i].first, i % 2 ? 0x0102 : 0x0101);
    EXPECT_GE(backend.attempts[2].second - backend.attempts[0].second, 199);
    EXPECT_GE(backend.attempts[4].second - backend.attempts[2].second, 199);

    EXPECT_GT(ticks, 20);
    EXPECT_LT(longest, 180) << "the event loop was blocked for " << longest << " ms";
}

TEST(HidOpener, StopsAtTheFirstSuccessAndCanBeCancelledOrRestarted)
{
    GuardedBackend backend;
    InstalledBackend scope(&backend);
    backend.present = {0x0103};
    backend.deny = {0x0103};

    HidOpener opener;
    QSignalSpy finished(&opener, &HidOpener::finished);

    // Cancelled between attempts: no result, no further attempt.
    opener.start(HidDevicePtr::create(), 0x2018, {0x0103});
    opener.cancel();
    TestEnv::waitFor([] { return false; }, 50);
    EXPECT_EQ(backend.attemptsOf(0x0103), 1);
    EXPECT_EQ(finished.count(), 0);

    // A restart drops the running attempts and starts counting again.
    opener.start(HidDevicePtr::create(), 0x2018, {0x0103});
    opener.start(HidDevicePtr::create(), 0x2018, {0x0103});
    ASSERT_TRUE(TestEnv::waitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(backend.attemptsOf(0x0103), 1 + 1 + 3);
    TestEnv::waitFor([] { return false; }, 50);
    EXPECT_EQ(finished.count(), 1);

    // Permission granted between two attempts (the rule installed): the next attempt opens
    // it and the result comes at once.
    finished.clear();
    const HidDevicePtr dev = HidDevicePtr::create();
    opener.start(dev, 0x2018, {0x0103});
    EXPECT_EQ(opener.attempts(), 1);
    backend.deny.clear();
    ASSERT_TRUE(TestEnv::waitFor([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(finished.at(0).at(1).value<HidOpenError>(), HidOpenError::None);
    EXPECT_EQ(opener.attempts(), 2);
    EXPECT_TRUE(dev->isOpen());
    EXPECT_EQ(dev->productId(), 0x0103);
    dev->close();

    // An amplifier that opens at once is reported inside start().
    finished.clear();
    const HidDevicePtr dev2 = HidDevicePtr::create();
    opener.start(dev2, 0x2018, {0x0103});
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(opener.attempts(), 1);
    EXPECT_TRUE(dev2->isOpen());
    dev2->close();
}

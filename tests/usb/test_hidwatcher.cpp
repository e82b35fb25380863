/*
 * Checks how the watcher turns device notices into the four connect and remove signals for its
 * vendor's two product families. It feeds in Windows-style interface names, hidraw interface paths
 * grouped by their USB parent, and backend callbacks from other threads. It then compares how
 * often each signal fired. Later tests cover a watcher deleted with a notice still queued, and the
 * polling that announces present amplifiers while none is open.
 */
#include "common/testenv.h"
#include "fakehid.h"
#include "usb/hidwatcher.h"
#include "usb/hiddevice.h"
#include "core/timing.h"
#include "standin/standinamp.h"
#include "standin/standinbackend.h"

#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {
// Records every emission of the four signals so the effect of one call can be read as a single
// list.
struct Spies
{
    explicit Spies(HidWatcher& w)
        : c8(&w, &HidWatcher::i8o12DevConnected), c16(&w, &HidWatcher::i16o16DevConnected),
          r8(&w, &HidWatcher::i8o12DevRemoved), r16(&w, &HidWatcher::i16o16DevRemoved) {}
    // Kept in the order i8o12 connected, i16o16 connected, i8o12 removed, i16o16 removed, matching
    // the counts lists in the tests.
    QList<int> counts() const { return {int(c8.count()), int(c16.count()), int(r8.count()), int(r16.count())}; }
    QSignalSpy c8, c16, r8, r16;
};
} // namespace

TEST(HidWatcher, InterfaceNameRules)
{
    struct Case { const char* name; bool arrival; QList<int> counts; };  // c8, c16, r8, r16
    // Products 0x0101 and 0x0102 feed the i8o12 signals and 0x0103 the i16o16 ones; matching is
    // case-sensitive, and a name holding both ids of one list still yields a single signal for
    // that list.
    const Case cases[] = {
        {R"(\\?\HID#VID_2018&PID_0102&MI_00#7&2a1c&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})", true, {1, 0, 0, 0}},
        {R"(\\?\HID#VID_2018&PID_0101#6&1b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})", false, {0, 0, 1, 0}},
        {R"(\\?\HID#VID_2018&PID_0103&MI_01#8&3&0&0000#{...})", true, {0, 1, 0, 0}},
        {R"(\\?\HID#VID_2018&PID_0103#x)", false, {0, 0, 0, 1}},
        {R"(\\?\hid#vid_2018&pid_0103#x)", true, {0, 0, 0, 0}},    // case-sensitive
        {R"(\\?\HID#VID_2019&PID_0103#x)", true, {0, 0, 0, 0}},    // other vendor
        {R"(\\?\HID#VID_2018&PID_0104#x)", true, {0, 0, 0, 0}},    // other product
        {"VID_2018&PID_0101 VID_2018&PID_0102", true, {1, 0, 0, 0}},  // list A emits once
        {"VID_2018&PID_0102 VID_2018&PID_0103", true, {1, 1, 0, 0}},  // lists walked independently
    };
    for (const Case& c : cases) {
        // A fresh watcher per case, so counts never carry over from the name before.
        HidWatcher w(0x2018);
        Spies s(w);
        w.processInterfaceName(c.arrival, QString::fromLatin1(c.name));
        EXPECT_EQ(s.counts(), c.counts) << c.name;
    }
}

TEST(HidWatcher, OneSignalPerAmplifierWhateverItsInterfaces)
{
    HidWatcher w(0x2018);
    Spies s(w);
    const QString usb = "/sys/devices/pci0000:00/usb1/1-2";
    // Two interfaces under the same USB parent path are one amplifier: only the first arrival
    // emits, and a repeated event for a known interface adds nothing.
    w.processInterface(true, usb + "/1-2:1.0/hidraw/hidraw3", usb, 0x2018, 0x0103);
    w.processInterface(true, usb + "/1-2:1.1/hidraw/hidraw4", usb, 0x2018, 0x0103);
    w.processInterface(true, usb + "/1-2:1.1/hidraw/hidraw4", usb, 0x2018, 0x0103);  // repeated event
    EXPECT_EQ(s.counts(), (QList<int>{0, 1, 0, 0}));

    w.processInterface(true, "/sys/x/hidraw/hidraw9", "/sys/x", 0x046d, 0x0103);  // other vendor
    w.processInterface(true, "/sys/y/hidraw/hidraw8", "/sys/y", 0x2018, 0x0200);  // other product
    // Removals carry no parent or ids, so the watcher has to recall the interface from its
    // arrival; removing one it ignored or never saw emits nothing.
    w.processInterface(false, "/sys/x/hidraw/hidraw9", QString(), 0, 0);
    w.processInterface(false, "/sys/unknown/hidraw0", QString(), 0, 0);
    EXPECT_EQ(s.counts(), (QList<int>{0, 1, 0, 0}));

    // The amplifier counts as connected while any of its interfaces remains; only the removal of
    // the last one emits.
    w.processInterface(false, usb + "/1-2:1.0/hidraw/hidraw3", QString(), 0, 0);
    EXPECT_EQ(s.counts(), (QList<int>{0, 1, 0, 0}));
    w.processInterface(false, usb + "/1-2:1.1/hidraw/hidraw4", QString(), 0, 0);
    EXPECT_EQ(s.counts(), (QList<int>{0, 1, 0, 1}));

    // An 8x12 amplifier (product 0x0101) on another port.
    w.processInterface(true, "/sys/z/1-3:1.0/hidraw/hidraw5", "/sys/z", 0x2018, 0x0101);
    w.processInterface(false, "/sys/z/1-3:1.0/hidraw/hidraw5", QString(), 0, 0);
    EXPECT_EQ(s.counts(), (QList<int>{1, 1, 1, 1}));
}

TEST(HidWatcher, BackendNoticesFromAnyThreadArriveOnTheWatchersThread)
{
    FakeBackend backend;
    ScopedBackend scope(&backend);
    HidWatcher w(0x2018);
    Spies s(w);
    QThread* emittedOn = nullptr;
    QObject::connect(&w, &HidWatcher::i8o12DevConnected, &w, [&] { emittedOn = QThread::currentThread(); });

    // Notices raised on a plain thread are handed over to the watcher's thread, so the counts are
    // read only after the event loop has delivered them.
    std::thread t([&] {
        backend.announce(true, 0x2018, 0x0102);
        backend.announce(true, 0x2018, 0x0102);  // a second interface of the same amplifier
        backend.announce(true, 0x1234, 0x0103);
    });
    t.join();
    ASSERT_TRUE(TestEnv::waitFor([&] { return s.c8.count() == 1; }));
    EXPECT_EQ(emittedOn, w.thread());
    // Three removals against one arrival still give a single removal signal.
    backend.announce(false, 0x2018, 0x0102);
    backend.announce(false, 0x2018, 0x0102);
    backend.announce(false, 0x2018, 0x0102);  // more removals than arrivals
    ASSERT_TRUE(TestEnv::waitFor([&] { return s.r8.count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(s.counts(), (QList<int>{1, 0, 1, 0}));
}

TEST(HidWatcher, NoticesAfterTheWatcherIsGoneAreDropped)
{
    FakeBackend backend;
    ScopedBackend scope(&backend);
    auto* w = new HidWatcher(0x2018);
    // The notice waits in the queue for the watcher's thread; deleting the watcher first must drop
    // it and unregister the backend callback, so the next notice reaches nothing.
    backend.announce(true, 0x2018, 0x0103);  // queued, not yet delivered
    delete w;
    backend.announce(true, 0x2018, 0x0103);  // callback was removed
    EXPECT_FALSE(backend.hasCallback());
    QCoreApplication::processEvents();  // the queued notice died with its watcher
}

// Notices may never come although a monitor or a backend that reports arrivals exists
// (containers, sandboxed desktops): the watcher also asks for the present devices, and
// while no amplifier is open it announces every one it finds.
TEST(HidWatcher, LooksForAmplifiersWhateverOtherSourcesExistButOnlyWhileNoneIsOpen)
{
    StandinAmp amp;
    StandinBackend backend;
    backend.addAmp(&amp);
    HidBackend::install(&backend);
    {
        HidWatcher watcher(0x2018);
        EXPECT_TRUE(watcher.polling());  // although the stand-in reports arrivals itself
        QSignalSpy arrived(&watcher, &HidWatcher::i16o16DevConnected);
        QSignalSpy arrived8(&watcher, &HidWatcher::i8o12DevConnected);
        ASSERT_TRUE(TestEnv::waitFor([&] { return arrived.count() >= 2; }, 5000));
        EXPECT_EQ(arrived8.count(), 0);

        HidDevicePtr dev(new HidDevice);
        ASSERT_TRUE(dev->open(0x2018, {0x0103}));
        const int announced = int(arrived.count());
        // A predicate that is never true just keeps the event loop running for the whole period,
        // giving polls time to come.
        TestEnv::waitFor([] { return false; }, Timing::ms(5000));
        EXPECT_EQ(arrived.count(), announced);
        dev.reset();
        // Once the last reference drops the device closes, and polling announces again.
        EXPECT_TRUE(TestEnv::waitFor([&] { return arrived.count() > announced; }, 5000));
    }
    HidBackend::install(nullptr);
    backend.removeAmp(&amp);
    HidWatcher plain(0x2018);
    EXPECT_TRUE(plain.polling());
}

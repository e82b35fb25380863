#include "standin/standinbackend.h"
#include "standinclient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace Cmd = StandinCmd;

TEST(StandinBackend, OpensByIdsAndAnnouncesPlugEvents)
{
    using Event = std::tuple<bool, unsigned short, unsigned short>;
    std::mutex m;
    std::vector<Event> events;
    // Copies the list under the lock, so the test thread never reads the vector while the callback
    // thread appends to it.
    const auto snapshot = [&] {
        std::lock_guard<std::mutex> lk(m);
        return events;
    };
    // Polls every millisecond for up to five seconds; the result demands exactly n, so both a
    // short count and an overshoot fail.
    const auto waitCount = [&](size_t n) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (snapshot().size() < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return snapshot().size() == n;
    };

    StandinAmp big(StandinConfig::for16x16());
    StandinAmp small(StandinConfig::for8x12(0x0102));
    StandinBackend backend;
    backend.setHotplugCallback([&](bool arrived, unsigned short vid, unsigned short pid) {
        std::lock_guard<std::mutex> lk(m);
        events.emplace_back(arrived, vid, pid);
    });
    backend.addAmp(&big);
    backend.addAmp(&small);
    // Both amps start plugged, so adding them yields two arrival events.
    ASSERT_TRUE(waitCount(2));

    // The first pair has the right vendor but a product no amp carries; the second has a wrong
    // vendor.
    EXPECT_EQ(backend.open(0x2018, 0x0101), nullptr);
    EXPECT_EQ(backend.open(0x2019, 0x0103), nullptr);
    StandinClient a(backend.open(0x2018, 0x0103));
    StandinClient b(backend.open(0x2018, 0x0102));
    ASSERT_TRUE(a.isOpen() && b.isOpen());
    EXPECT_EQ(backend.openCount(), 2);
    // each handle reaches its own amplifier
    a.ask(Cmd::Source, StandinPacket::chunk(4, 0).left(4));
    EXPECT_EQ(big.requestCount(Cmd::Source), 1);
    EXPECT_EQ(small.requestCount(Cmd::Source), 0);

    small.unplug();
    ASSERT_TRUE(waitCount(3));
    EXPECT_EQ(snapshot()[2], Event(false, 0x2018, 0x0102));
    // While unplugged the amp still belongs to the backend but cannot be opened.
    EXPECT_EQ(backend.open(0x2018, 0x0102), nullptr);
    small.plug();
    ASSERT_TRUE(waitCount(4));
    EXPECT_EQ(snapshot()[3], Event(true, 0x2018, 0x0102));

    // a removed amplifier is neither opened nor heard
    backend.removeAmp(&small);
    EXPECT_EQ(backend.open(0x2018, 0x0102), nullptr);
    small.unplug();
    big.unplug();
    ASSERT_TRUE(waitCount(5));
    // Waits past the fifth event so that a late event from the removed amp would show up as a
    // sixth.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(snapshot().size(), 5u);
    EXPECT_EQ(snapshot()[4], Event(false, 0x2018, 0x0103));
}

TEST(StandinBackend, AmplifierDestroyedWhileRegistered)
{
    StandinBackend backend;
    std::unique_ptr<HidConnection> conn;
    {
        StandinAmp amp;
        backend.addAmp(&amp);
        conn = backend.open(0x2018, 0x0103);
        ASSERT_NE(conn, nullptr);
    }
    EXPECT_EQ(backend.open(0x2018, 0x0103), nullptr);
    unsigned char buf[64];
    // The amp is gone while the handle is open, so the read fails with -1 instead of the 0 of a
    // plain timeout.
    EXPECT_EQ(conn->readTimeout(buf, sizeof buf, 10), -1);
    const QByteArray r = StandinPacket::report(1, Cmd::ReadDevInfo);
    EXPECT_EQ(conn->write(reinterpret_cast<const unsigned char*>(r.constData()), 65), -1);
}

TEST(StandinBackend, NewCallbackHearsWhatIsAlreadyPlugged)
{
    StandinAmp on(StandinConfig::for16x16());
    StandinAmp off(StandinConfig::for8x12(0x0101));
    off.unplug();
    StandinBackend backend;
    backend.addAmp(&on);
    backend.addAmp(&off);

    std::vector<unsigned short> arrivals;   // delivered on this thread
    backend.setHotplugCallback([&](bool arrived, unsigned short, unsigned short pid) {
        if (arrived)
            arrivals.push_back(pid);
    });
    // Only the plugged amp is announced, and before setHotplugCallback returns, since the vector
    // is read at once.
    EXPECT_EQ(arrivals, std::vector<unsigned short> { 0x0103 });
    // arrivals is declared after backend and so dies first; clearing the callback leaves no lambda
    // pointing at it.
    backend.setHotplugCallback(nullptr);
}

// The transfer engine against the stand-in amplifier, through the whole transport: the
// HID device wrapper, the reader and writer threads and the stand-in's own protocol code.
#include "common/testenv.h"
#include "fakehid.h"
#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "usb/datatransfer.h"
#include "usb/hidwatcher.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class StandinLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend.addAmp(&amp);
        dev.reset(new HidDevice);
        ASSERT_TRUE(dev->open(0x2018, {0x0103}));
        engine.setDevice(dev);
        // A recognisable image, so a misplaced chunk cannot go unnoticed.
        QByteArray img(16556, '\0');
        for (int i = 0; i < img.size(); ++i)
            img[i] = static_cast<char>((i * 31 + i / 256) & 0xFF);
        amp.setImage(img);
    }
    void TearDown() override
    {
        engine.setDevice(HidDevicePtr());
        dev.reset();
        backend.removeAmp(&amp);
    }

    StandinAmp amp{StandinConfig::for16x16()};
    StandinBackend backend;
    ScopedBackend scope{&backend};
    HidDevicePtr dev;
    DataTransfer engine;
};

} // namespace

TEST_F(StandinLink, WholeImageLoads)
{
    QSignalSpy progress(&engine, &DataTransfer::progressChanged);
    QByteArray buf(16556, '\0');
    ASSERT_TRUE(engine.readBlock(CmdReadParams, 16556, buf.data(), true, 100000));
    EXPECT_EQ(buf, amp.image());
    EXPECT_EQ(amp.requestCount(CmdReadParams), 414);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last()[1].toInt(), 4139);
}

TEST_F(StandinLink, ImageSurvivesReplyFaults)
{
    // Two faults per load, spread over it: the two resends of the request cover them,
    // stale replies are ignored, and the image arrives intact.
    const std::pair<StandinFault::Kind, StandinFault::Kind> pairs[] = {
        {StandinFault::Damage, StandinFault::OutOfOrder},
        {StandinFault::WrongOffset, StandinFault::Drop},
        {StandinFault::Truncate, StandinFault::BadCount},
    };
    for (auto [first, second] : pairs) {
        amp.clearFaults();
        amp.addFault({first, CmdReadParams, 10, 1, 3});
        amp.addFault({second, CmdReadParams, 300, 1, 0});
        QByteArray buf(16556, '\0');
        // Time-outs long enough that a stalled machine adds none of its own.
        ASSERT_TRUE(engine.readBlock(CmdReadParams, 16556, buf.data(), true, 20000)) << first << second;
        EXPECT_EQ(buf, amp.image()) << first << second;
        EXPECT_EQ(amp.pendingFaults(), 0) << first << second;
    }
}

TEST_F(StandinLink, ImpossibleCountsNeverCorruptOrHang)
{
    amp.addFault({StandinFault::BadCount, CmdReadParams, 5, -1, 0x7FFFFFFF});
    QByteArray buf(16556 + 16, '\x5c');
    EXPECT_FALSE(engine.readBlock(CmdReadParams, 16556, buf.data(), true, 5000));
    EXPECT_EQ(buf.mid(16556), QByteArray(16, '\x5c'));
    EXPECT_EQ(engine.pendingCount(), 0);
}

TEST_F(StandinLink, UnplugMidTransferEndsTheWait)
{
    // No time-out: only the device going away can end this wait.
    amp.addFault({StandinFault::Unplug, CmdReadParams, 50, 1, -1});
    QByteArray buf(16556, '\0');
    EXPECT_FALSE(engine.readBlock(CmdReadParams, 16556, buf.data(), true, -1));
    EXPECT_FALSE(amp.isPlugged());
    EXPECT_EQ(engine.pendingCount(), 0);
}

TEST_F(StandinLink, WatcherHearsTheStandin)
{
    HidWatcher watcher(0x2018);
    QSignalSpy removed(&watcher, &HidWatcher::i16o16DevRemoved);
    QSignalSpy connected(&watcher, &HidWatcher::i16o16DevConnected);
    QSignalSpy other(&watcher, &HidWatcher::i8o12DevConnected);
    amp.unplug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return removed.count() == 1; }));
    amp.plug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return connected.count() >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(other.count(), 0);
}

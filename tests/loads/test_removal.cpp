// Systems without removal notices: reads that keep failing on an amplifier that no longer
// enumerates close it as a notice would, and arrivals are found by asking every second.
#include "common/testenv.h"

#include "core/timing.h"
#include "core/userprompt.h"
#include "device/devmanager.h"
#include "device/i16o16param.h"
#include "device/i8o12param.h"
#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "usb/hidwatcher.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The test runs at a tenth of real time, so "two seconds" is a span the machine can keep.
class ScopedTimeScale
{
public:
    explicit ScopedTimeScale(double scale) : m_old(Timing::scale()) { Timing::setScale(scale); }
    ~ScopedTimeScale() { Timing::setScale(m_old); }

private:
    double m_old;
};

// A stand-in on the bus whose arrivals and removals nobody is told of.
class SilentBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend.addAmp(&amp);
        HidBackend::install(&backend);
        manager = std::make_unique<DevManager>();
        watcher = std::make_unique<HidWatcher>(0x2018);
        watcher->attachBackend(nullptr);   // no notices reach the watcher
    }
    void TearDown() override
    {
        dev16.reset();
        dev8.reset();
        watcher.reset();
        manager.reset();
        HidBackend::install(nullptr);
        backend.removeAmp(&amp);
    }
    bool waitLoaded(QSignalSpy& loaded, int count)
    {
        return TestEnv::waitFor([&] { return loaded.count() >= count; }, 30000);
    }

    StandinAmp amp;
    StandinBackend backend;
    std::unique_ptr<DevManager> manager;
    std::unique_ptr<HidWatcher> watcher;
    std::unique_ptr<I8O12Param> dev8;
    std::unique_ptr<I16O16Param> dev16;
};

} // namespace

TEST_F(SilentBusTest, AnUnplugIsNoticedWithinTwoSecondsAndAReplugLoadsAgain)
{
    ScopedTimeScale scale(0.1);
    watcher->setPolling(true);
    dev8 = std::make_unique<I8O12Param>(watcher.get());
    dev16 = std::make_unique<I16O16Param>(watcher.get());
    QSignalSpy loaded(dev16.get(), &DSPDevice::dspParamLoaded);
    ASSERT_TRUE(waitLoaded(loaded, 1));
    QSignalSpy removed(watcher.get(), &HidWatcher::i16o16DevRemoved);
    QSignalSpy removed8(watcher.get(), &HidWatcher::i8o12DevRemoved);
    QSignalSpy state(dev16.get(), &DSPDevice::connectStateChanged);

    QElapsedTimer clock;
    clock.start();
    amp.unplug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return !dev16->isOpen(); }, 10000));
    const qint64 took = clock.elapsed();
    EXPECT_LE(took, Timing::ms(2000)) << took << " ms real";
    // Closed as a removal notice closes it: the family's one removal signal, the state
    // signal, and no handle left.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(removed8.count(), 0);
    EXPECT_GE(state.count(), 1);
    EXPECT_EQ(dev16->productId(), 0);
    EXPECT_FALSE(dev16->isParamLoaded());
    EXPECT_FALSE(HidDevice::anyOpen());

    // Still gone a while later: no second removal, no reopening.
    QTest::qWait(Timing::ms(3000));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(dev16->isOpen());

    // Plugged again: found by the poll, opened and loaded as on an arrival notice.
    QSignalSpy arrived(watcher.get(), &HidWatcher::i16o16DevConnected);
    amp.plug();
    ASSERT_TRUE(waitLoaded(loaded, 2));
    EXPECT_EQ(arrived.count(), 1);
    EXPECT_TRUE(dev16->isOpen());
    EXPECT_TRUE(dev16->isParamLoaded());
}

TEST_F(SilentBusTest, ReadErrorsOfAnAmplifierThatStillEnumeratesCloseNothing)
{
    dev16 = std::make_unique<I16O16Param>(watcher.get());
    QSignalSpy loaded(dev16.get(), &DSPDevice::dspParamLoaded);
    ASSERT_TRUE(waitLoaded(loaded, 1));
    QSignalSpy removed(watcher.get(), &HidWatcher::i16o16DevRemoved);
    EXPECT_EQ(watcher->presentFamilies(), 2);
    watcher->verifyPresence(true);
    EXPECT_EQ(removed.count(), 0);
    // The 8x12 family is absent: asked about it, the watcher reports its removal.
    QSignalSpy removed8(watcher.get(), &HidWatcher::i8o12DevRemoved);
    watcher->verifyPresence(false);
    EXPECT_EQ(removed8.count(), 1);
    QTest::qWait(Timing::ms(1000));
    EXPECT_TRUE(dev16->isOpen());
}

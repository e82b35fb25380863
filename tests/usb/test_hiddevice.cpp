#include "common/testenv.h"
#include "fakehid.h"
#include "scriptedpeer.h"
#include "usb/hiddevice.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers chunked reads of CmdReadScene from a byte pattern, one reply per request.
void serveChunks(FakeLink& link, const QByteArray& report)
{
    const QByteArray pk = report.mid(1, 64);
    const quint32 off = Packet::word(pk, 4);
    QList<quint32> w{off, 10};
    for (quint32 i = 0; i < 10; ++i)
        w << (off + i) * 0x01010101u;
    link.push(replyPacket(Packet::command(pk), w));
}

} // namespace

TEST(HidDevice, OpensTheFirstPresentProductAndHoldsTheProcessWideFlag)
{
    FakeBackend backend;
    ScopedBackend scope(&backend);
    backend.present = {0x0102, 0x0103};

    HidDevice a;
    ASSERT_TRUE(a.open(0x2018, {0x0101, 0x0102}));
    EXPECT_EQ(a.productId(), 0x0102);
    EXPECT_EQ(backend.opens, 2);
    EXPECT_TRUE(HidDevice::anyOpen());

    // Another amplifier cannot be opened while one is: not even tried, three attempts.
    HidDevice b;
    EXPECT_FALSE(b.open(0x2018, {0x0103}));
    EXPECT_EQ(backend.opens, 2);
    EXPECT_FALSE(b.isOpen());
    EXPECT_EQ(b.productId(), 0);
    EXPECT_EQ(b.read(nullptr, 64), -1);
    EXPECT_EQ(b.write(QByteArray(65, '\0')), -1);

    a.close();
    EXPECT_EQ(backend.exits, 1);
    EXPECT_TRUE(backend.link->closed());
    EXPECT_FALSE(HidDevice::anyOpen());
    EXPECT_EQ(a.productId(), 0);
    a.close();  // idempotent
    EXPECT_EQ(backend.exits, 1);

    ASSERT_TRUE(b.open(0x2018, {0x0103}));
    EXPECT_EQ(b.productId(), 0x0103);
}

TEST(HidDevice, GivesUpAfterThreeAttempts)
{
    FakeBackend backend;
    ScopedBackend scope(&backend);
    HidDevice d;
    EXPECT_FALSE(d.open(0x2018, {0x0101, 0x0102}));
    EXPECT_EQ(backend.opens, 6);
    EXPECT_FALSE(HidDevice::anyOpen());
}

TEST(HidDevice, ClosedWhenTheLastReferenceGoes)
{
    FakeBackend backend;
    ScopedBackend scope(&backend);
    backend.present = {0x0103};
    HidDevicePtr dev(new HidDevice);
    ASSERT_TRUE(dev->open(0x2018, {0x0103}));
    HidDeviceWeak weak = dev;
    dev.reset();
    EXPECT_TRUE(weak.isNull());
    EXPECT_TRUE(backend.link->closed());
    EXPECT_FALSE(HidDevice::anyOpen());
}

class Threads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend.present = {0x0103};
        dev.reset(new HidDevice);
        ASSERT_TRUE(dev->open(0x2018, {0x0103}));
    }
    FakeBackend backend;
    ScopedBackend scope{&backend};
    HidDevicePtr dev;
};

TEST_F(Threads, ChunkedReadThroughReaderAndWriter)
{
    backend.link->onWrite = serveChunks;
    DataTransfer engine;
    EXPECT_EQ(engine.productId(), 0u);
    engine.setDevice(dev);
    EXPECT_EQ(engine.productId(), 0x0103u);

    QByteArray buf(400, '\0');
    ASSERT_TRUE(engine.readBlock(CmdReadScene, 400, buf.data(), true, 100000));
    EXPECT_EQ(Packet::word(buf, 0), 0u);
    EXPECT_EQ(Packet::word(buf, 99), 99u * 0x01010101u);
    EXPECT_EQ(backend.link->writes, 10);

    // Each report written is 65 bytes with report ID 0.
    QByteArray lastReport;
    backend.link->onWrite = [&](FakeLink& l, const QByteArray& r) { lastReport = r; serveChunks(l, r); };
    ASSERT_TRUE(engine.readBlock(CmdReadScene, 40, buf.data(), true, 100000));
    ASSERT_EQ(lastReport.size(), 65);
    EXPECT_EQ(lastReport[0], '\0');
    EXPECT_TRUE(Packet::checksumOk(lastReport.mid(1)));
}

TEST_F(Threads, DamagedAndOverlongReportsAreResent)
{
    // Short, overlong and badly summed reports are flagged by the reader and resent.
    int n = 0;
    backend.link->onWrite = [&](FakeLink& l, const QByteArray& r) {
        const QByteArray good = replyPacket(CmdReadDevInfo, {0x01000000u});
        switch (n++) {
        case 0: l.push(good.left(60)); break;
        case 1: l.push(good + "extra"); break;
        default: l.push(good); break;
        }
        (void)r;
    };
    DataTransfer engine;
    engine.setDevice(dev);
    char buf[28] = {};
    ASSERT_TRUE(engine.readBlock(CmdReadDevInfo, 28, buf, false, 100000));
    EXPECT_EQ(backend.link->writes, 3);
    EXPECT_EQ(buf[3], '\x01');
}

TEST_F(Threads, UnplugEndsAWaitWithoutTimeOut)
{
    DataTransfer engine;
    engine.setDevice(dev);
    QTimer::singleShot(30, qApp, [&] { backend.link->unplug(); });
    char buf[28];
    EXPECT_FALSE(engine.readBlock(CmdReadDevInfo, 28, buf, false, -1));
    EXPECT_EQ(engine.pendingCount(), 0);
}

TEST_F(Threads, EngineStopsItsThreadsPromptly)
{
    QElapsedTimer clock;
    clock.start();
    {
        DataTransfer engine;
        engine.setDevice(dev);
        QThread::msleep(20);
        ASSERT_GE(backend.link->readsStarted, 1);
    }
    EXPECT_LT(clock.elapsed(), 1000);
    // Stopped by its flag, not terminated: the read it was in returned, and no read starts
    // any more (a terminated reader would leave its read unfinished).
    EXPECT_EQ(backend.link->readsInFlight, 0);
    const int started = backend.link->readsStarted;
    QThread::msleep(50);
    EXPECT_EQ(backend.link->readsStarted, started);
    EXPECT_TRUE(dev->isOpen());  // the device object still owns it
}

TEST_F(Threads, OneWriteAtATimePerHandle)
{
    // The reader (next chunk) and the writer (queued command) may write the same handle at
    // the same moment; the handle lets only one write through at a time.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    backend.link->onWrite = [&](FakeLink&, const QByteArray&) {
        if (++inside > 1)
            ++overlaps;
        QThread::usleep(50);
        --inside;
    };
    const UCharBuffer report(65, '\0');
    auto hammer = [&] {
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(dev->write(report), 65);
    };
    std::unique_ptr<QThread> a(QThread::create(hammer));
    std::unique_ptr<QThread> b(QThread::create(hammer));
    a->start();
    b->start();
    ASSERT_TRUE(a->wait(10000));
    ASSERT_TRUE(b->wait(10000));
    EXPECT_EQ(backend.link->writes, 400);
    EXPECT_EQ(overlaps, 0);
}

// Every code has its own count of reports written, and a report counts once the backend
// took it: the codes of one pair must not raise each other's count, a write that failed
// raises none.
TEST_F(Threads, WritesAreCountedPerCodeOnceWritten)
{
    auto reportOf = [](quint32 cmd) {
        UCharBuffer packet;
        Packet::build(CmdCode(cmd), nullptr, 0, packet);
        return Packet::report(packet.constData(), int(packet.size()));
    };
    const QList<QPair<CmdCode, CmdCode>> pairs = {
        {CmdMicSettings, CmdHighPass}, {CmdReadScene, CmdMicLowPass}};
    for (const auto& [written, other] : pairs) {
        SCOPED_TRACE(QString::number(written, 16).toStdString());
        const quint32 before = dev->writesOf(written);
        ASSERT_EQ(dev->write(reportOf(written)), 65);
        EXPECT_EQ(dev->writesOf(written), before + 1);
        EXPECT_EQ(dev->writesOf(other), 0u);
    }
    backend.link->unplug();
    EXPECT_EQ(dev->write(reportOf(CmdSource)), -1);
    EXPECT_EQ(dev->writesOf(CmdSource), 0u) << "a report the backend refused was counted";
}

TEST_F(Threads, ASingleReadErrorIsRetriedARunOfThemEndsTheWaits)
{
    // A read interrupted once (hidapi gives -1 when a signal breaks its poll) must not
    // fail what is pending: the reply read next still completes it.
    DataTransfer engine;
    QSignalSpy failing(&engine, &DataTransfer::readFailing);
    engine.setDevice(dev);
    backend.link->onWrite = [](FakeLink& l, const QByteArray&) {
        l.failReads = 1;
        l.push(replyPacket(CmdReadDevInfo, {0x01000000u}));
    };
    char buf[28] = {};
    ASSERT_TRUE(engine.readBlock(CmdReadDevInfo, 28, buf, false, 100000));
    EXPECT_EQ(buf[3], '\x01');
    EXPECT_EQ(backend.link->writes, 1);
    // The reader may take the reply before or after the failing read, so the error may be
    // reported after the wait ended; a packet read after it clears the run either way.
    ASSERT_TRUE(TestEnv::waitFor([&] { return failing.count() >= 1; }));
    backend.link->push(replyPacket(CmdOutputChannel, {}));  // an answer nobody waits for
    EXPECT_TRUE(TestEnv::waitFor([&] { return engine.consecutiveReadErrors() == 0; }));

    // Reads that keep failing are a lost device: the wait ends long before its time-out.
    backend.link->onWrite = [](FakeLink& l, const QByteArray&) { l.failReads = 1000000; };
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(engine.readBlock(CmdReadDevInfo, 28, buf, false, 100000));
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(engine.pendingCount(), 0);
    backend.link->failReads = 0;
}

TEST_F(Threads, AnAnswerReadBeforeARequestWasSentIsNotItsAnswer)
{
    // A repeated acknowledgement of one command, read while the next command of the same
    // code is being sent (one whose request the device never got), must not complete it.
    DataTransfer engine;
    engine.setDevice(dev);
    auto* reader = engine.findChild<DataReader*>();
    ASSERT_NE(reader, nullptr);
    backend.link->onWrite = [](FakeLink& l, const QByteArray&) { l.push(replyPacket(CmdOutputChannel, {})); };
    const UCharBuffer record(28, '\1');
    ASSERT_TRUE(engine.transact({CmdOutputChannel}, record, false, 0, nullptr, nullptr, false, 100000));
    ASSERT_TRUE(TestEnv::waitFor([&] { return engine.pending(CmdOutputChannel) == nullptr; }));

    // The repeat is read and handed over before the next request exists, and handled after.
    backend.link->onWrite = nullptr;  // the next request is lost
    const quint64 handed = reader->handedOver();
    backend.link->push(replyPacket(CmdOutputChannel, {}));
    for (int i = 0; i < 5000 && reader->handedOver() == handed; ++i)
        QThread::usleep(200);
    ASSERT_EQ(reader->handedOver(), handed + 1);
    ASSERT_TRUE(engine.transact({CmdOutputChannel}, record, false, 0, nullptr, nullptr, false, 100000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_NE(engine.pending(CmdOutputChannel), nullptr) << "completed by an answer read before it was sent";

    // Its own answer, once its report is out (a device answers nothing before), completes it.
    ASSERT_TRUE(TestEnv::waitFor([&] { return backend.link->writes.load() == 2; }));
    backend.link->push(replyPacket(CmdOutputChannel, {}));
    EXPECT_TRUE(TestEnv::waitFor([&] { return engine.pending(CmdOutputChannel) == nullptr; }));
}

TEST_F(Threads, ReadErrorsCountOnlyForTheHandleTheyCameFrom)
{
    DataTransfer engine;
    engine.setDevice(dev);
    auto* reader = engine.findChild<DataReader*>();
    ASSERT_NE(reader, nullptr);
    const quint64 previous = reader->generation();
    engine.setDevice(HidDevicePtr());
    engine.setDevice(dev);  // a handle given anew
    ASSERT_NE(reader->generation(), previous);
    ASSERT_TRUE(engine.readBlock(CmdReadDevInfo, 28, nullptr, false, -1));  // pending, nobody waits

    // The last failing reads of the handle before: they say nothing about this one.
    for (int i = 0; i < 2 * DataTransfer::kReadErrorsLost; ++i)
        emit reader->readError(previous);
    EXPECT_EQ(engine.consecutiveReadErrors(), 0);
    EXPECT_EQ(engine.pendingCount(), 1);

    for (int i = 0; i < DataTransfer::kReadErrorsLost; ++i)
        emit reader->readError(reader->generation());
    EXPECT_EQ(engine.consecutiveReadErrors(), DataTransfer::kReadErrorsLost);
    EXPECT_EQ(engine.pendingCount(), 0);
}

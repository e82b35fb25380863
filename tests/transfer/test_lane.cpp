// A chunked transfer moved on by the reader thread: progress reaches the GUI thread
// coalesced, time-outs count from the reader's last send, and cancelling stops it at once.
#include "common/testenv.h"
#include "core/timing.h"
#include "standinfixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <cstring>

namespace {
using Lane = StandinEngine;
}

TEST_F(Lane, ProgressIsCoalescedButShownDuringTheLoad)
{
    amp.setLatencyUs(500);  // about 200 ms for the image
    QList<QPair<int, int>> seen;
    QObject::connect(&engine, &DataTransfer::progressChanged, [&](CmdCode cmd, int cur, int total, quint32 pid) {
        EXPECT_EQ(cmd, CmdReadParams);
        EXPECT_EQ(pid, 0x0103u);
        seen.append({cur, total});
    });
    QByteArray buf(kImage, '\0');
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(engine.readBlock(CmdReadParams, kImage, buf.data(), true, 100000));
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(buf, amp.image());
    EXPECT_EQ(amp.requestCount(CmdReadParams), 414);

    ASSERT_GE(seen.size(), 2);
    EXPECT_LT(seen.first().first, kWords);               // shown while it loads
    EXPECT_EQ(seen.last(), qMakePair(kWords, kWords));   // and when it is complete
    for (int i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i - 1].first, seen[i].first);
    // At most one update per 33 ms, plus the first and the last: never one per chunk.
    EXPECT_LE(seen.size(), 3 + elapsed / 33) << elapsed;
}

TEST_F(Lane, TimeOutCountsFromTheReadersLastSend)
{
    // The load takes about 830 ms; its time-out (300 ms as the suite scales it) is far
    // shorter. Measured from the first send it would resend twice and fail; measured from
    // the last send it never fires.
    const int timeout = int(300 / Timing::answerScale());
    amp.setLatencyUs(2000);
    QSignalSpy timeouts(&engine, &DataTransfer::reloadTimeOut);
    QByteArray buf(kImage, '\0');
    ASSERT_TRUE(engine.readBlock(CmdReadParams, kImage, buf.data(), true, timeout));
    EXPECT_EQ(buf, amp.image());
    EXPECT_EQ(amp.requestCount(CmdReadParams), 414);
    EXPECT_EQ(timeouts.count(), 0);

    // A reply lost mid-way is still resent after the time-out, and the load completes.
    amp.setLatencyUs(0);
    amp.resetCounters();
    amp.addFault({StandinFault::Drop, CmdReadParams, 200, 1, 0});
    ASSERT_TRUE(engine.readBlock(CmdReadParams, kImage, buf.data(), true, timeout));
    EXPECT_EQ(buf, amp.image());
    EXPECT_EQ(amp.requestCount(CmdReadParams), 415);
}

TEST_F(Lane, CancelAndDeviceRemovalStopTheReaderSending)
{
    const std::function<void(DataTransfer&)> stops[] = {
        [](DataTransfer& e) { e.cancelAll(); },
        [](DataTransfer& e) { e.cancel(CmdReadParams); },
        [](DataTransfer& e) { e.setDevice(HidDevicePtr()); },
    };
    amp.setLatencyUs(1000);
    for (const auto& stop : stops) {
        engine.setDevice(dev);
        amp.resetCounters();
        QSignalSpy data(&engine, &DataTransfer::dataRecieved);
        ASSERT_TRUE(engine.readBlock(CmdReadParams, kImage, nullptr, true, 100000));
        ASSERT_TRUE(TestEnv::waitFor([&] { return amp.requestCount(CmdReadParams) >= 30; }));
        stop(engine);
        EXPECT_EQ(engine.pendingCount(), 0);
        const int sent = amp.requestCount(CmdReadParams);
        QTest::qWait(60);
        EXPECT_LE(amp.requestCount(CmdReadParams), sent + 1);  // one may have been on its way
        EXPECT_LT(amp.requestCount(CmdReadParams), 414);
        EXPECT_EQ(data.count(), 0);
    }
}

TEST_F(Lane, ChunkedWriteThroughTheReader)
{
    // A whole scene into position 3: 4113 words in 412 acknowledged chunks.
    const quint32 pos = 3;
    ASSERT_TRUE(engine.writeCmd(CmdSelectScene, &pos, 4, false, 1000));
    const int size = static_cast<int>(amp.scene(3).size());
    ASSERT_GT(size, 48 * 100);
    QByteArray scene(size, '\0');
    for (int i = 0; i < size; ++i)
        scene[i] = static_cast<char>(i * 13 + 1);
    QSignalSpy progress(&engine, &DataTransfer::progressChanged);
    ASSERT_TRUE(engine.writeCmd(CmdWriteScene, scene.constData(), size, true, 100000));
    EXPECT_EQ(amp.scene(3), scene);
    EXPECT_EQ(amp.requestCount(CmdWriteScene), (size / 4 + 9) / 10);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last()[1].toInt(), size / 4);
    EXPECT_LT(progress.size(), 100);
}

// The reader's lane under the faults a real load meets: duplicated, late and damaged
// replies, a last chunk filled past the end, and a second caller waiting inside the load's
// own wait.
TEST_F(Lane, RepeatedLateAndOverfullRepliesStillLoadTheImage)
{
    amp.addFault({StandinFault::Duplicate, CmdReadParams, 50, 1, 0});
    // Half a time-out after the resend.
    amp.addFault({StandinFault::Late, CmdReadParams, 150, 1, qint64(Timing::answerMs(1000)) * 1500});
    amp.addFault({StandinFault::Damage, CmdReadParams, 250, 1, 0});
    // The last chunk (9 words left) is answered with 10; the late chunk and the damaged one
    // each made one reply more before it.
    amp.addFault({StandinFault::BadCount, CmdReadParams, 415, 1, 10});
    QSignalSpy timeouts(&engine, &DataTransfer::reloadTimeOut);
    QByteArray buf(kImage + 8, '\x5a');
    ASSERT_TRUE(engine.readBlock(CmdReadParams, kImage, buf.data(), true, 1000));
    EXPECT_EQ(buf.left(kImage), amp.image());
    EXPECT_EQ(buf.mid(kImage), QByteArray(8, '\x5a'));
    EXPECT_EQ(timeouts.count(), 0);
    EXPECT_EQ(amp.pendingFaults(), 0);
    // The duplicate and the late original were not taken for progress: one extra send for
    // the late chunk, one for the damaged one.
    EXPECT_EQ(amp.requestCount(CmdReadParams), 416);
    EXPECT_EQ(engine.pendingCount(), 0);
}

TEST_F(Lane, AWaitInsideTheLoadsWaitEndsOnItsOwn)
{
    amp.setLatencyUs(300);
    // The inner command writes output 1's record as it stands, so the image the load reads
    // is the same whether the write lands before or after the chunk holding that record.
    quint32 rec[6] = {1, 0, 0, 0, 0, 0};
    std::memcpy(rec + 1, amp.image().constData() + amp.layout().channelOffset(1), 20);
    bool inner = false;
    bool innerDone = false;
    QTimer::singleShot(5, qApp, [&] {
        inner = engine.writeCmd(CmdOutputChannel, rec, 24, false, 1000);
        innerDone = true;
    });
    QByteArray buf(kImage, '\0');
    ASSERT_TRUE(engine.readBlock(CmdReadParams, kImage, buf.data(), true, 100000));
    ASSERT_TRUE(TestEnv::waitFor([&] { return innerDone; }));
    EXPECT_TRUE(inner);
    EXPECT_EQ(buf, amp.image());
    EXPECT_EQ(amp.requestCount(CmdOutputChannel), 1);
    EXPECT_EQ(engine.pendingCount(), 0);
}

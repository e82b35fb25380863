// Damaged replies (bad checksum or length, impossible chunk header) have their own budget:
// three in a row for the same chunk fail the request, progress starts the count again, and
// they never use up the two resends that time-outs have per request.
#include "common/testenv.h"
#include "standinfixture.h"
#include "protocol/packet.h"

#include <QSignalSpy>
#include <vector>

namespace {
using Damage = StandinEngine;

// Builds a fault on CmdReadParams requests. skip is the index of the first send it hits and times
// is how many sends in a row it hits. For example, fault(Damage, 413, 2) spoils the 414th and
// 415th sends when no earlier fault caused a resend.
StandinFault fault(StandinFault::Kind kind, int skip, int times = 1, qint64 value = 0)
{
    return {kind, CmdReadParams, skip, times, value};
}
} // namespace

TEST_F(Damage, ScatteredOrInterruptedByProgressStillLoads)
{
    // extraSends is how many sends the faults cost beyond the 414 chunks of 10 words. Each
    // damaged, cut, miscounted or dropped reply costs exactly one.
    struct Case { const char* name; std::vector<StandinFault> faults; int extraSends; };
    const Case cases[] = {
        {"three bad checksums over the load", {fault(StandinFault::Damage, 10), fault(StandinFault::Damage, 150),
                                               fault(StandinFault::Damage, 300)}, 3},
        {"cut reports and impossible counts", {fault(StandinFault::Truncate, 5, 1, 20),
                                               fault(StandinFault::BadCount, 100, 1, 0x7FFFFFFF),
                                               fault(StandinFault::BadCount, 410, 1, 0)}, 3},
        {"two in a row, then progress, twice", {fault(StandinFault::Damage, 50, 2), fault(StandinFault::Damage, 200, 2)}, 4},
        {"two time-outs and two damaged in a row", {fault(StandinFault::Drop, 20), fault(StandinFault::Drop, 250),
                                                    fault(StandinFault::Damage, 120, 2)}, 4},
        {"the last chunk damaged twice", {fault(StandinFault::Damage, 413, 2)}, 2},
    };
    for (const Case& c : cases) {
        amp.clearFaults();
        amp.resetCounters();
        for (const StandinFault& f : c.faults)
            amp.addFault(f);
        QByteArray buf(kImage, '\0');
        ASSERT_TRUE(engine.readBlock(CmdReadParams, kImage, buf.data(), true, 20000)) << c.name;
        EXPECT_EQ(buf, amp.image()) << c.name;
        EXPECT_EQ(amp.pendingFaults(), 0) << c.name;
        // For example, in the time-out case two drops and two damaged replies cost 4 resends (418
        // sends), and the load still succeeds because damage does not spend the time-outs' two
        // resends.
        EXPECT_EQ(amp.requestCount(CmdReadParams), 414 + c.extraSends) << c.name;
    }
}

TEST_F(Damage, ThreeInARowOnOneChunkFailTheRequest)
{
    struct Case { const char* name; StandinFault f; int chunk; };
    const Case cases[] = {
        {"bad checksums", fault(StandinFault::Damage, 100, 3), 100},
        {"impossible counts", fault(StandinFault::BadCount, 7, 3, 11), 7},
        {"first chunk, cut reports", fault(StandinFault::Truncate, 0, 3, 40), 0},
        {"last chunk", fault(StandinFault::Damage, 413, 3), 413},
    };
    for (const Case& c : cases) {
        amp.clearFaults();
        amp.resetCounters();
        amp.addFault(c.f);
        QSignalSpy timeouts(&engine, &DataTransfer::reloadTimeOut);
        // Eight filler bytes past the image let the check below show that a failed load writes
        // nothing, not even past the end.
        QByteArray buf(kImage + 8, '\x3c');
        EXPECT_FALSE(engine.readBlock(CmdReadParams, kImage, buf.data(), true, 100000)) << c.name;
        // Chunks before the faulty one take one send each, so chunk 100 fails after 100 + 3 = 103
        // sends.
        EXPECT_EQ(amp.requestCount(CmdReadParams), c.chunk + 3) << c.name;  // sent three times, no more
        EXPECT_EQ(buf, QByteArray(kImage + 8, '\x3c')) << c.name;           // nothing copied
        EXPECT_EQ(engine.pendingCount(), 0) << c.name;
        EXPECT_EQ(timeouts.count(), 0) << c.name;
    }

    // Without a waiting caller the load is dropped: no data, nothing pending.
    amp.clearFaults();
    amp.resetCounters();
    amp.addFault(fault(StandinFault::Damage, 30, 3));
    QSignalSpy data(&engine, &DataTransfer::dataRecieved);
    // With no buffer the call returns true and the load runs on, so its end is awaited through
    // pendingCount. Chunk 30 fails after 30 + 3 = 33 sends.
    ASSERT_TRUE(engine.readBlock(CmdReadParams, kImage, nullptr, true, 100000));
    ASSERT_TRUE(TestEnv::waitFor([&] { return engine.pendingCount() == 0; }));
    EXPECT_EQ(amp.requestCount(CmdReadParams), 33);
    // Gives any queued dataRecieved signal time to arrive before checking that none came.
    QTest::qWait(20);
    EXPECT_EQ(data.count(), 0);
}

TEST_F(Damage, TimeOutsKeepTheirRuleForTheWholeRequest)
{
    // Three lost replies on different chunks: the third time-out fails the load, whatever
    // progress came in between.
    amp.addFault(fault(StandinFault::Drop, 10));
    amp.addFault(fault(StandinFault::Drop, 100));
    amp.addFault(fault(StandinFault::Drop, 300));
    QSignalSpy timeouts(&engine, &DataTransfer::reloadTimeOut);
    QByteArray buf(kImage, '\0');
    EXPECT_FALSE(engine.readBlock(CmdReadParams, kImage, buf.data(), true, 20000));
    // Each drop costs one resend, so the third drop, at index 300, is the 301st send. With both
    // resends spent, no send follows it.
    EXPECT_EQ(amp.requestCount(CmdReadParams), 301);  // reply 301 was the third lost one
    // One reloadTimeOut is expected for the failed load, not one per lost reply.
    EXPECT_EQ(timeouts.count(), 1);
    EXPECT_EQ(engine.pendingCount(), 0);
}

// One-packet requests, without threads: the same budget for damaged replies.
TEST(DamageOnePacket, ThreeDamagedRepliesInARowFail)
{
    for (int damagedFirst : {2, 3}) {
        DataTransfer engine;
        int sends = 0;
        // The sink answers every request with seven words, 1 to 7, and posts the reply through the
        // queued event loop so that it arrives while readBlock is waiting.
        engine.setPacketSink([&](const UCharBuffer& pk) {
            const quint32 words[7] = {1, 2, 3, 4, 5, 6, 7};
            UCharBuffer reply;
            Packet::build(Packet::command(pk), words, 28, reply);
            // The first damagedFirst replies are flagged bad and have one byte altered. With 2,
            // the third reply succeeds; with 3, the request fails.
            const bool bad = sends++ < damagedFirst;
            if (bad)
                reply[9] = static_cast<char>(reply[9] + 1);
            QMetaObject::invokeMethod(&engine, [&engine, reply, bad] { engine.doDataRecieved(reply, bad, 0x0103); },
                                      Qt::QueuedConnection);
            return true;
        });
        char buf[28] = {};
        const bool ok = engine.readBlock(CmdReadDevInfo, 28, buf, false, 100000);
        EXPECT_EQ(ok, damagedFirst < 3) << damagedFirst;
        EXPECT_EQ(sends, 3) << damagedFirst;
        // The first word is 1 when a good reply was copied, or the buffer's initial zero when
        // nothing was.
        EXPECT_EQ(Packet::getWord(reinterpret_cast<const uchar*>(buf)), ok ? 1u : 0u);
        EXPECT_EQ(engine.pendingCount(), 0);
    }
}

#include "common/testenv.h"
#include "scriptedpeer.h"
#include "core/timing.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QByteArray pattern(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return b;
}

// Runs fn from the event loop after ms (real) milliseconds, inside whatever wait runs then.
void later(int ms, std::function<void()> fn) { QTimer::singleShot(ms, qApp, std::move(fn)); }

class Engine : public ::testing::Test
{
protected:
    void TearDown() override
    {
        engine.cancelAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void lateAnswerOfAResentCommand(bool repeatedAnswer);

    DataTransfer engine;
    ScriptedPeer peer{engine};
};

} // namespace

TEST_F(Engine, FortyEightBytesIsOnePacketFortyNineIsChunked)
{
    const QByteArray image = pattern(52);
    peer.script = [&](const UCharBuffer& pk, int) -> QList<UCharBuffer> {
        if (Packet::word(pk, 3) == CmdReadDevInfo) {  // one packet: the payload is the data
            QList<quint32> w;
            for (int i = 0; i < 12; ++i)
                w << Packet::word(image, i);
            return {replyPacket(CmdReadDevInfo, w)};
        }
        return {};
    };
    char one[48] = {};
    ASSERT_TRUE(engine.readBlock(CmdReadDevInfo, 48, one, false, 100000));
    EXPECT_EQ(QByteArray(one, 48), image.left(48));
    ASSERT_EQ(peer.sent.size(), 1);
    EXPECT_EQ(peer.sent[0].mid(16), QByteArray(48, '\0'));  // empty read payload

    peer.sent.clear();
    peer.serveImage(image);
    char two[49] = {};
    ASSERT_TRUE(engine.readBlock(CmdReadScene, 49, two, false, 100000));
    EXPECT_EQ(QByteArray(two, 49), image.left(49));
    ASSERT_EQ(peer.sent.size(), 2);  // 13 words: 10 + 3
    EXPECT_EQ(Packet::word(peer.sent[0], 4), 0u);
    EXPECT_EQ(Packet::word(peer.sent[0], 5), 10u);
    EXPECT_EQ(Packet::word(peer.sent[1], 4), 10u);
    EXPECT_EQ(Packet::word(peer.sent[1], 5), 10u);  // a read always asks for a full chunk
}

TEST_F(Engine, WholeImageReadWithoutWaitingCaller)
{
    const QByteArray image = pattern(16556);
    peer.serveImage(image);
    QSignalSpy data(&engine, &DataTransfer::dataRecieved);
    QSignalSpy progress(&engine, &DataTransfer::progressChanged);

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(engine.readBlock(CmdReadParams, 16556, nullptr, true, 100000));
    ASSERT_TRUE(TestEnv::waitFor([&] { return data.count() == 1; }));
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(peer.sent.size(), 414);
    EXPECT_EQ(Packet::word(peer.sent.last(), 4), 4130u);
    const UCharBuffer got = data[0][1].value<UCharBuffer>();
    EXPECT_EQ(got.size(), 16556);
    EXPECT_EQ(got, image);
    EXPECT_EQ(data[0][0].value<CmdCode>(), CmdReadParams);
    // Coalesced: the first chunk and the last, and at most one update per 33 ms between.
    ASSERT_GE(progress.count(), 2);
    EXPECT_LE(progress.count(), 3 + elapsed / 33);
    EXPECT_EQ(progress.first()[1].toInt(), 10);
    EXPECT_EQ(progress.last()[1].toInt(), 4139);
    EXPECT_EQ(progress.last()[2].toInt(), 4139);
    EXPECT_EQ(progress.last()[3].toUInt(), 0x0103u);
    EXPECT_EQ(engine.pendingCount(), 0);
}

TEST_F(Engine, FirmwareImageWriteUsesEightWordChunksAndPadsOddLengths)
{
    peer.serveImage(QByteArray());
    const QByteArray fw = pattern(37);  // 10 words, the last one padded
    ASSERT_TRUE(engine.writeCmd(CmdAppData, fw.constData(), 37, true, 100000));
    ASSERT_EQ(peer.sent.size(), 2);
    EXPECT_EQ(Packet::word(peer.sent[0], 5), 8u);
    EXPECT_EQ(Packet::word(peer.sent[1], 4), 8u);
    EXPECT_EQ(Packet::word(peer.sent[1], 5), 2u);
    for (const UCharBuffer& p : peer.sent) {
        EXPECT_EQ(Packet::word(p, 14), 10u);  // total in payload word 10
        EXPECT_EQ(Packet::word(p, 15), 0u);
    }
    EXPECT_EQ(peer.written, fw + QByteArray(3, '\0'));

    // Other chunked writes carry 10 words per chunk.
    peer.sent.clear();
    peer.written.clear();
    const QByteArray scene = pattern(100);
    ASSERT_TRUE(engine.writeCmd(CmdWriteScene, scene.constData(), 100, false, 100000));
    ASSERT_EQ(peer.sent.size(), 3);
    EXPECT_EQ(Packet::word(peer.sent[2], 5), 5u);
    EXPECT_EQ(peer.written, scene);
}

TEST_F(Engine, ResendsAfterTimeOutAndAtOnceAfterDamage)
{
    const QByteArray image = pattern(80);
    ScriptedPeer::Script serve;
    peer.serveImage(image);
    serve = peer.script;

    // The first request is lost: the same chunk goes again after the time-out.
    peer.script = [&](const UCharBuffer& pk, int i) { return i == 0 ? QList<UCharBuffer>{} : serve(pk, i); };
    char buf[80];
    ASSERT_TRUE(engine.readBlock(CmdReadScene, 80, buf, true, 3000));
    EXPECT_EQ(QByteArray(buf, 80), image);
    EXPECT_EQ(peer.sent.size(), 3);
    EXPECT_EQ(peer.sentWithOffset(0), 2);

    // A damaged reply makes it resend at once, long before a (here 100 s) time-out.
    peer.sent.clear();
    peer.script = [&](const UCharBuffer& pk, int i) {
        QList<UCharBuffer> r = serve(pk, i);
        if (i == 1)
            r[0] = damaged(r[0]);
        return r;
    };
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(engine.readBlock(CmdReadScene, 80, buf, true, 100000));
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(QByteArray(buf, 80), image);
    EXPECT_EQ(peer.sentWithOffset(10), 2);
}

TEST_F(Engine, ThreeSendsWithoutProgressPerRequestNotPerChunk)
{
    QSignalSpy timeouts(&engine, &DataTransfer::reloadTimeOut);
    // Silence: three sends, then the waiting caller gets false.
    char buf[80];
    EXPECT_FALSE(engine.readBlock(CmdReadScene, 80, buf, true, 1000));
    EXPECT_EQ(peer.sent.size(), 3);
    EXPECT_EQ(timeouts.count(), 1);

    // Two time-outs on the first chunk, progress, then one time-out on the second chunk.
    peer.sent.clear();
    peer.serveImage(pattern(80));
    ScriptedPeer::Script serve = peer.script;
    peer.script = [&](const UCharBuffer& pk, int i) { return i == 2 ? serve(pk, i) : QList<UCharBuffer>{}; };
    EXPECT_FALSE(engine.readBlock(CmdReadScene, 80, buf, true, 3000));
    EXPECT_EQ(peer.sent.size(), 4);
    EXPECT_EQ(timeouts.count(), 2);
    EXPECT_EQ(engine.pendingCount(), 0);
}

// Replies from the device are untrusted: none of these may complete a request, write past
// its buffer or keep it alive forever.
TEST_F(Engine, UntrustedChunkRepliesCountAsDamaged)
{
    struct Case { const char* name; bool write; std::function<UCharBuffer(const UCharBuffer&)> reply; };
    const quint32 big = 0x40000000u;
    const Case cases[] = {
        {"zero words", false, [](const UCharBuffer& pk) { return replyPacket(CmdReadScene, {Packet::word(pk, 4), 0}); }},
        {"more than a chunk", false, [](const UCharBuffer& pk) { return replyPacket(CmdReadScene, {Packet::word(pk, 4), 11}); }},
        {"huge count", false, [&](const UCharBuffer& pk) { return replyPacket(CmdReadScene, {Packet::word(pk, 4), big}); }},
        {"wrong offset", false, [](const UCharBuffer&) { return replyPacket(CmdReadScene, {3, 5}); }},
        {"bad checksum", false, [](const UCharBuffer& pk) { return damaged(replyPacket(CmdReadScene, {Packet::word(pk, 4), 5})); }},
        {"ack of more than sent", true, [](const UCharBuffer& pk) { return replyPacket(CmdWriteScene, {Packet::word(pk, 4), 6}); }},
        {"ack of zero words", true, [](const UCharBuffer& pk) { return replyPacket(CmdWriteScene, {Packet::word(pk, 4), 0}); }},
    };
    for (const Case& c : cases) {
        peer.sent.clear();
        peer.script = [&](const UCharBuffer& pk, int) { return QList<UCharBuffer>{c.reply(pk)}; };
        QByteArray buf(20 + 8, '\x77');  // 5 words asked for, guard bytes behind
        const bool ok = c.write ? engine.writeCmd(CmdWriteScene, buf.constData(), 20, true, 1000)
                                : engine.readBlock(CmdReadScene, 20, buf.data(), true, 1000);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(peer.sent.size(), 3) << c.name;
        EXPECT_EQ(buf.mid(20), QByteArray(8, '\x77')) << c.name;
        EXPECT_EQ(engine.pendingCount(), 0) << c.name;
    }
}

TEST_F(Engine, ReadReplyFillingItsChunkPastTheEndStoresWhatRemainsAndEnds)
{
    // An amplifier that answers every read with a full chunk of ten words: the last chunk
    // of 13 words holds 3 that belong to the transfer; only those are stored, nothing
    // behind the caller's buffer is touched, and the read completes.
    const QByteArray image = pattern(80);
    peer.script = [&](const UCharBuffer& pk, int) {
        const quint32 off = Packet::word(pk, 4);
        QList<quint32> w{off, 10};
        for (quint32 i = 0; i < 10; ++i)
            w << Packet::word(image, static_cast<int>(off + i));
        return QList<UCharBuffer>{replyPacket(CmdReadScene, w)};
    };
    QByteArray buf(52 + 8, '\x77');
    ASSERT_TRUE(engine.readBlock(CmdReadScene, 52, buf.data(), true, 100000));
    EXPECT_EQ(buf.left(52), image.left(52));
    EXPECT_EQ(buf.mid(52), QByteArray(8, '\x77'));
    EXPECT_EQ(peer.sent.size(), 2);
    EXPECT_EQ(engine.pendingCount(), 0);

    // Without a waiting caller the data comes through dataRecieved, cut to the length asked.
    QSignalSpy data(&engine, &DataTransfer::dataRecieved);
    ASSERT_TRUE(engine.readBlock(CmdReadScene, 50, nullptr, true, 100000));
    ASSERT_TRUE(TestEnv::waitFor([&] { return data.count() == 1; }));
    EXPECT_EQ(data[0][1].value<UCharBuffer>(), image.left(50));
}

// Acknowledgements carry only the command code. The first send of A is answered late,
// after A's resend; the resend's answer completes A (with repeatedAnswer it comes a second
// time, the device repeating the report, and is handled before B goes out); B (same code)
// is sent next and its packet is lost; then A's late answer arrives. It must not complete
// B: B is sent again and completes only with an answer that cannot be one of A's.
void Engine::lateAnswerOfAResentCommand(bool repeatedAnswer)
{
    int sends = 0;
    QList<QByteArray> applied;  // payloads the amplifier received
    UCharBuffer resendAnswer;
    peer.script = [&](const UCharBuffer& pk, int) -> QList<UCharBuffer> {
        const int n = sends++;
        const UCharBuffer ack = replyPacket(CmdOutputChannel, {});
        if (n == 0) {  // A, first send: answered after the resend went out
            applied << pk.mid(16, 24);
            later(Timing::answerMs(1000) * 3 / 2, [this, ack] { engine.doDataRecieved(ack, false, 0x0103); });
            return {};
        }
        if (n == 2)  // B, first send: lost on the way
            return {};
        if (n == 1)
            resendAnswer = ack;
        applied << pk.mid(16, 24);
        return {ack};
    };
    const quint32 a[6] = {1, 0, 0, 0, 0, 0};
    const quint32 b[6] = {1, 7, 0, 0, 0, 0};
    QSignalSpy ambiguous(&engine, &DataTransfer::ambiguousAck);
    ASSERT_TRUE(engine.writeCmd(CmdOutputChannel, a, 24, false, 1000));  // resent after the time-out
    if (repeatedAnswer)
        engine.doDataRecieved(resendAnswer, false, 0x0103);
    ASSERT_EQ(sends, 2);
    ASSERT_TRUE(engine.writeCmd(CmdOutputChannel, b, 24, false, 1000));
    // B reached the amplifier: it was sent again rather than completed by A's answer.
    ASSERT_FALSE(applied.isEmpty());
    EXPECT_EQ(Packet::word(applied.last(), 1), 7u);
    EXPECT_GE(sends, 4);
    EXPECT_EQ(ambiguous.count(), 1);
    EXPECT_EQ(engine.pendingCount(), 0);
}

TEST_F(Engine, LateAcknowledgementOfAResentCommandDoesNotCompleteTheNextOne)
{
    lateAnswerOfAResentCommand(false);
}

// A repeated report is not the late answer to A's first send, still to come.
TEST_F(Engine, RepeatedAcknowledgementDoesNotSettleTheLateAnswerStillToCome)
{
    lateAnswerOfAResentCommand(true);
}

TEST_F(Engine, AcknowledgementsOfEarlierSendsAreOnlySuspectForAWhile)
{
    // A command that was sent three times without any answer leaves three sends that may
    // still be answered. A late answer to one of them is accounted for while nothing is
    // pending; once the window of three resend times has passed, the next command of the
    // same code is credited at its first answer.
    peer.script = [](const UCharBuffer&, int) { return QList<UCharBuffer>{}; };
    const quint32 rec[6] = {2, 0, 0, 0, 0, 0};
    EXPECT_FALSE(engine.writeCmd(CmdOutputChannel, rec, 24, false, 1000));
    EXPECT_EQ(peer.sent.size(), 3);
    QTest::qWait(Timing::answerMs(3000) + 20);
    peer.sent.clear();
    peer.script = [](const UCharBuffer&, int) { return QList<UCharBuffer>{replyPacket(CmdOutputChannel, {})}; };
    QSignalSpy ambiguous(&engine, &DataTransfer::ambiguousAck);
    EXPECT_TRUE(engine.writeCmd(CmdOutputChannel, rec, 24, false, 1000));
    EXPECT_EQ(peer.sent.size(), 1);
    EXPECT_EQ(ambiguous.count(), 0);

    // Within the window: each answer that may be an earlier send's costs one more send.
    peer.script = [](const UCharBuffer&, int) { return QList<UCharBuffer>{}; };
    EXPECT_FALSE(engine.writeCmd(CmdOutputChannel, rec, 24, false, 1000));
    peer.sent.clear();
    peer.script = [](const UCharBuffer&, int) { return QList<UCharBuffer>{replyPacket(CmdOutputChannel, {})}; };
    EXPECT_TRUE(engine.writeCmd(CmdOutputChannel, rec, 24, false, 100000));
    EXPECT_EQ(peer.sent.size(), 4);
    EXPECT_EQ(ambiguous.count(), 3);

    // A stray answer while nothing of its code is pending settles one of them. (The window
    // of the sends above passes first: a stray answer settles the oldest send still in it.)
    QTest::qWait(Timing::answerMs(3000) + 20);
    peer.script = [](const UCharBuffer&, int) { return QList<UCharBuffer>{}; };
    EXPECT_FALSE(engine.writeCmd(CmdOutputChannel, rec, 24, false, 1000));
    for (int i = 0; i < 3; ++i)
        engine.doDataRecieved(replyPacket(CmdOutputChannel, {}), false, 0x0103);
    peer.sent.clear();
    peer.script = [](const UCharBuffer&, int) { return QList<UCharBuffer>{replyPacket(CmdOutputChannel, {})}; };
    EXPECT_TRUE(engine.writeCmd(CmdOutputChannel, rec, 24, false, 100000));
    EXPECT_EQ(peer.sent.size(), 1);
}

// A credited command settles the sends that got an answer. Only sends that timed out
// without one stay suspect (their answer may still come), and each suspect costs the
// next command of the code one send at most, never every command after it.
TEST_F(Engine, ACreditedCommandLeavesNoPhantomSendsBehind)
{
    const quint32 rec[6] = {2, 0, 0, 0, 0, 0};
    const auto silent = [](const UCharBuffer&, int) { return QList<UCharBuffer>{}; };
    // The sends each of three commands costs when every send is answered.
    auto sendsOfThreeAnswered = [&] {
        peer.script = [](const UCharBuffer&, int) { return QList<UCharBuffer>{replyPacket(CmdOutputChannel, {})}; };
        QList<int> sends;
        for (int i = 0; i < 3; ++i) {
            peer.sent.clear();
            EXPECT_TRUE(engine.writeCmd(CmdOutputChannel, rec, 24, false, 100000));
            sends << int(peer.sent.size());
        }
        return sends;
    };
    {
        SCOPED_TRACE("after a command that failed its three sends");
        peer.script = silent;
        EXPECT_FALSE(engine.writeCmd(CmdOutputChannel, rec, 24, false, 1000));
        EXPECT_EQ(sendsOfThreeAnswered(), (QList<int>{4, 1, 1}));
    }
    {
        SCOPED_TRACE("after a command answered at its second send");
        int n = 0;
        peer.script = [&](const UCharBuffer&, int) {
            return n++ == 0 ? QList<UCharBuffer>{} : QList<UCharBuffer>{replyPacket(CmdOutputChannel, {})};
        };
        peer.sent.clear();
        EXPECT_TRUE(engine.writeCmd(CmdOutputChannel, rec, 24, false, 1000));
        EXPECT_EQ(peer.sent.size(), 2);
        EXPECT_EQ(sendsOfThreeAnswered(), (QList<int>{2, 1, 1}));
    }
}

TEST_F(Engine, AlternativeReplyCodeCompletesTheRequest)
{
    peer.script = [](const UCharBuffer&, int) { return QList<UCharBuffer>{replyPacket(CmdAppFinish, {})}; };
    CmdCode reply = CmdReadDevInfo;
    const quint32 payload[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_TRUE(engine.writeBlock({CmdAppVerify, CmdAppFinish}, payload, 28, &reply, false, 100000));
    EXPECT_EQ(reply, CmdAppFinish);
    EXPECT_EQ(Packet::word(peer.sent[0], 3), static_cast<quint32>(CmdAppVerify));
    EXPECT_EQ(Packet::word(peer.sent[0], 10), 7u);
}

TEST_F(Engine, ExchangeSendsOnePacketAndCopiesTheReply)
{
    peer.script = [](const UCharBuffer& pk, int) {
        return QList<UCharBuffer>{replyPacket(CmdAppVerify, {Packet::word(pk, 4), 0, 0, 0xC0FFEEu})};
    };
    const quint32 req[7] = {9, 8, 7, 6, 5, 4, 3};
    quint32 out[7] = {};
    ASSERT_TRUE(engine.exchange(CmdAppVerify, req, 28, 28, out, false, 100000));
    EXPECT_EQ(out[0], 9u);
    EXPECT_EQ(out[3], 0xC0FFEEu);
    EXPECT_EQ(Packet::word(peer.sent[0], 10), 3u);
}

TEST_F(Engine, TimeOutMinusOneNeverResendsAndEndsOnlyByCancel)
{
    bool ended = false;
    later(100, [&] {
        EXPECT_EQ(peer.sent.size(), 1);  // 100 ms real is 10 s of protocol time
        EXPECT_FALSE(ended);
        engine.cancel(CmdUpgradeReady);
    });
    char buf[6];
    const bool ok = engine.readBlock(CmdUpgradeReady, 6, buf, false, -1);
    ended = true;
    EXPECT_FALSE(ok);
    EXPECT_EQ(peer.sent.size(), 1);
    EXPECT_EQ(engine.pendingCount(), 0);
}

TEST_F(Engine, CancelAllEndsNestedWaits)
{
    bool inner = true;
    later(5, [&] {
        char b[28];
        later(5, [&] { engine.cancelAll(); });
        inner = engine.readBlock(CmdReadDevInfo, 28, b, false, -1);
    });
    char outer[32];
    EXPECT_FALSE(engine.readBlock(CmdReadProductModel, 32, outer, false, -1));
    EXPECT_FALSE(inner);
    EXPECT_EQ(engine.pendingCount(), 0);
}

TEST_F(Engine, OuterWaitSeesItsSuccessAfterAnInnerWaitEnds)
{
    // The outer request is answered while an inner wait runs; once the inner wait is
    // cancelled, the outer caller still gets true.
    bool inner = true;
    later(5, [&] {
        later(5, [&] { engine.doDataRecieved(replyPacket(CmdLoadScene, {}), false, 0x0103); });
        later(30, [&] { engine.cancel(CmdReadDevInfo); });
        char b[28];
        inner = engine.readBlock(CmdReadDevInfo, 28, b, false, -1);
    });
    const quint32 pos = 3;
    EXPECT_TRUE(engine.writeCmd(CmdLoadScene, &pos, 4, false, -1));
    EXPECT_FALSE(inner);
    EXPECT_EQ(engine.pendingCount(), 0);
}

TEST_F(Engine, PollingKeepsOneRequestAndSecondWaiterFails)
{
    ASSERT_TRUE(engine.readBlock(CmdUpgradeReady, 6, nullptr, false, 1000));
    ReqInfo* first = engine.pending(CmdUpgradeReady);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(engine.readBlock(CmdUpgradeReady, 6, nullptr, false, 1000));
    EXPECT_EQ(engine.pending(CmdUpgradeReady), first);
    EXPECT_EQ(engine.pendingCount(), 1);
    EXPECT_EQ(peer.sent.size(), 2);

    // A waiting caller on the pending code is refused at once instead of a false success.
    char buf[6];
    EXPECT_FALSE(engine.readBlock(CmdUpgradeReady, 6, buf, false, 1000));
    EXPECT_EQ(peer.sent.size(), 2);
    EXPECT_EQ(engine.pending(CmdUpgradeReady), first);

    QSignalSpy data(&engine, &DataTransfer::dataRecieved);
    engine.doDataRecieved(replyPacket(CmdUpgradeReady, {0x01020304u, 0x0506u}), false, 0x0103);
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(data[0][1].value<UCharBuffer>(), QByteArray::fromHex("040302010605"));
    EXPECT_EQ(engine.pendingCount(), 0);
}

TEST_F(Engine, ListenerMayStartTheSameReadAgain)
{
    // The sub-mix word-count reply leads to a second read of the same code from the slot.
    int replies = 0;
    QObject ctx;
    QObject::connect(&engine, &DataTransfer::dataRecieved, &ctx, [&](CmdCode cmd, UCharBuffer dat, quint32) {
        ++replies;
        if (cmd == CmdReadSubMix && dat.size() == 4)
            engine.readBlock(CmdReadSubMix, 8, nullptr, true, -1);
    });
    peer.script = [](const UCharBuffer&, int i) {
        return QList<UCharBuffer>{i == 0 ? replyPacket(CmdReadSubMix, {0, 1, 2}) : replyPacket(CmdReadSubMix, {0, 2, 2, 9})};
    };
    ASSERT_TRUE(engine.readBlock(CmdReadSubMix, 4, nullptr, true, -1));
    ASSERT_TRUE(TestEnv::waitFor([&] { return replies == 2; }));
    EXPECT_EQ(peer.sent.size(), 2);
    EXPECT_EQ(engine.pendingCount(), 0);
}

TEST_F(Engine, FinishedRequestRemovesOnlyItsOwnEntries)
{
    // X answers to A and B; Y, created later, takes over B. X finishing must leave Y's entry.
    ASSERT_TRUE(engine.transact({CmdReadScene, CmdReadScenePart}, UCharBuffer(), false, 4, nullptr, nullptr, false, -1));
    ReqInfo* x = engine.pending(CmdReadScene);
    ASSERT_TRUE(engine.transact({CmdReadDeviceBlock, CmdReadScenePart}, UCharBuffer(), false, 4, nullptr, nullptr, false, -1));
    ReqInfo* y = engine.pending(CmdReadDeviceBlock);
    ASSERT_NE(x, y);
    EXPECT_EQ(engine.pending(CmdReadScenePart), y);

    engine.doDataRecieved(replyPacket(CmdReadScene, {1}), false, 0x0103);
    EXPECT_EQ(engine.pending(CmdReadScene), nullptr);
    EXPECT_EQ(engine.pending(CmdReadScenePart), y);

    QSignalSpy data(&engine, &DataTransfer::dataRecieved);
    engine.doDataRecieved(replyPacket(CmdReadScenePart, {2}), false, 0x0103);
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(data[0][0].value<CmdCode>(), CmdReadScenePart);
    EXPECT_EQ(engine.pendingCount(), 0);
}

TEST_F(Engine, RefusedSends)
{
    QSignalSpy errors(&engine, &DataTransfer::cmdSendError);
    const QByteArray big(49, 'x');
    char buf[4];
    // Too long for one packet: a waiting caller gets false, a non-waiting one cmdSendError.
    EXPECT_FALSE(engine.exchange(CmdAppVerify, big.constData(), 49, 4, buf, false, 1000));
    EXPECT_EQ(errors.count(), 0);
    EXPECT_FALSE(engine.exchange(CmdAppVerify, big.constData(), 49, 4, nullptr, false, 1000));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].value<CmdCode>(), CmdAppVerify);
    EXPECT_TRUE(peer.sent.isEmpty());

    // A writer that refuses ends a chunked write with false.
    peer.refuseSend = true;
    const QByteArray scene(100, 'y');
    EXPECT_FALSE(engine.writeCmd(CmdWriteScene, scene.constData(), 100, true, 1000));
    EXPECT_FALSE(engine.transact({}, UCharBuffer(), false, 4, nullptr, nullptr, false, 1000));
    EXPECT_EQ(engine.pendingCount(), 0);
}

TEST_F(Engine, RepliesForNothingPendingAreIgnored)
{
    QSignalSpy data(&engine, &DataTransfer::dataRecieved);
    ASSERT_TRUE(engine.readBlock(CmdReadDevInfo, 28, nullptr, false, -1));
    engine.doDataRecieved(replyPacket(CmdReadProductModel, {1, 2}), false, 0x0103);
    engine.doDataRecieved(UCharBuffer("short"), true, 0x0103);
    engine.doDataRecieved(replyPacket(CmdReadDevInfo, {5}).left(40), false, 0x0103);  // too short: damaged
    EXPECT_EQ(data.count(), 0);
    EXPECT_NE(engine.pending(CmdReadDevInfo), nullptr);
    EXPECT_EQ(peer.sent.size(), 2);  // the damaged one was resent

    // A chunked request meets a report that ends right after the command word.
    ASSERT_TRUE(engine.readBlock(CmdReadScene, 100, nullptr, true, -1));
    engine.doDataRecieved(replyPacket(CmdReadScene, {0, 10}).left(17), true, 0x0103);
    EXPECT_EQ(peer.sent.size(), 4);
    EXPECT_EQ(engine.pending(CmdReadScene)->done, 0);
}

TEST_F(Engine, DeviceGoingAwayEndsEveryWait)
{
    later(20, [&] { engine.setDevice(HidDevicePtr()); });
    char buf[32];
    EXPECT_FALSE(engine.readBlock(CmdReadProductModel, 32, buf, false, -1));
    EXPECT_EQ(engine.pendingCount(), 0);
}

#include "standinclient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace StandinPacket;
namespace Cmd = StandinCmd;
using Clock = std::chrono::steady_clock;

namespace {

// Builds a four-byte payload holding a single word, as the Source command takes it.
QByteArray one(quint32 w)
{
    QByteArray b(4, '\0');
    setWord(b, 0, w);
    return b;
}

} // namespace

TEST(StandinFaults, LatencyHoldsTheReplyBack)
{
    StandinAmp amp;
    // 30000 microseconds, so the reply is due 30 ms after the request.
    amp.setLatencyUs(30000);
    StandinClient cl(amp.connect());
    const auto start = Clock::now();
    cl.send(Cmd::ReadDevInfo);
    int rc = 1;
    // A zero timeout only polls; rc 0 means no packet was waiting yet.
    cl.read(0, &rc);
    EXPECT_EQ(rc, 0);   // not yet
    const QByteArray p = cl.read(1000);
    EXPECT_TRUE(isValid(p));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
}

TEST(StandinFaults, ZeroLatencyAnswersAtOnce)
{
    StandinAmp amp;
    StandinClient cl(amp.connect());
    cl.send(Cmd::ReadDevInfo);
    int rc = 0;
    // Without latency the reply is already queued when send returns, so even a zero-timeout poll
    // gets all 64 bytes.
    const QByteArray p = cl.read(0, &rc);
    EXPECT_EQ(rc, 64);
    EXPECT_TRUE(isValid(p));
}

// Reply faults on the chunked image read: what the program's engine gets to see.
struct ReplyFaultCase {
    const char* name;
    StandinFault fault;
    // Receives the raw reply of the faulted request together with the read's return code.
    std::function<void(const QByteArray& raw, int rc)> check;
};

class StandinReplyFaults : public ::testing::TestWithParam<ReplyFaultCase> {};

TEST_P(StandinReplyFaults, AffectsExactlyTheChosenReply)
{
    const ReplyFaultCase c = GetParam();
    StandinAmp amp;
    amp.addFault(c.fault);
    StandinClient cl(amp.connect());
    // two requests pass untouched (the fault skips them), the third is hit
    for (int i = 0; i < 2; ++i) {
        // Reads 10 words at offsets 0 and 10; the first word of each answer echoes the requested
        // offset.
        const QByteArray ok = cl.ask(Cmd::ReadParams, chunk(quint32(10 * i), 10));
        EXPECT_EQ(word(ok, 0), quint32(10 * i)) << c.name;
    }
    // other commands are not affected
    EXPECT_FALSE(cl.ask(Cmd::ReadDevInfo).isEmpty()) << c.name;

    cl.send(Cmd::ReadParams, chunk(20, 10));
    int rc = 0;
    // 50 ms is enough for an intact reply, so a dropped or silenced one ends with rc 0.
    const QByteArray raw = cl.read(50, &rc);
    c.check(raw, rc);
    // The fault is used once and is spent after its hit.
    EXPECT_EQ(amp.pendingFaults(), 0) << c.name;

    // and the next one is whole again
    EXPECT_EQ(word(cl.ask(Cmd::ReadParams, chunk(30, 10)), 1), 10u) << c.name;
}

static StandinFault onImage(StandinFault::Kind k, qint64 value = 0)
{
    StandinFault f;
    f.kind = k;
    f.command = Cmd::ReadParams;
    // Skip 2 lets the first two ReadParams requests through; the ReadDevInfo in between does not
    // count, because the fault is bound to ReadParams.
    f.skip = 2;
    f.value = value;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StandinReplyFaults,
    ::testing::Values(
        ReplyFaultCase { "drop", onImage(StandinFault::Drop),
                         [](const QByteArray&, int rc) { EXPECT_EQ(rc, 0); } },
        ReplyFaultCase { "damage", onImage(StandinFault::Damage),
                         [](const QByteArray& raw, int rc) {
                             // Damage keeps the length and the command word but no longer passes
                             // the checksum test.
                             EXPECT_EQ(rc, 64);
                             EXPECT_FALSE(isValid(raw));
                             EXPECT_EQ(command(raw), Cmd::ReadParams);
                         } },
        ReplyFaultCase { "truncate", onImage(StandinFault::Truncate, 40),
                         [](const QByteArray& raw, int rc) {
                             // Truncate's value is the number of bytes delivered.
                             EXPECT_EQ(rc, 40);
                             EXPECT_EQ(raw.size(), 40);
                         } },
        ReplyFaultCase { "wrong offset", onImage(StandinFault::WrongOffset, -3),
                         [](const QByteArray& raw, int) {
                             EXPECT_TRUE(isValid(raw));   // well-formed, only wrong
                             // The requested offset 20 moved by the value -3 gives 17.
                             EXPECT_EQ(word(payload(raw), 0), 17u);
                         } },
        ReplyFaultCase { "impossible count", onImage(StandinFault::BadCount, 1000),
                         [](const QByteArray& raw, int) {
                             EXPECT_TRUE(isValid(raw));
                             // BadCount writes its value into the count word, here 1000 words,
                             // which cannot fit in one packet.
                             EXPECT_EQ(word(payload(raw), 1), 1000u);
                         } },
        ReplyFaultCase { "zero count", onImage(StandinFault::BadCount, 0),
                         [](const QByteArray& raw, int) { EXPECT_EQ(word(payload(raw), 1), 0u); } },
        ReplyFaultCase { "silence", onImage(StandinFault::Silence),
                         [](const QByteArray&, int rc) { EXPECT_EQ(rc, 0); } }),
    [](const ::testing::TestParamInfo<ReplyFaultCase>& i) {
        // Test names may not contain spaces, so each becomes an underscore, e.g. "wrong offset"
        // becomes wrong_offset.
        std::string n = i.param.name;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST(StandinFaults, DroppedReplyIsAppliedSilencedRequestIsNot)
{
    StandinAmp amp;
    StandinClient cl(amp.connect());
    const int src = amp.layout().deviceField(amp.layout().dbSource);

    // Drop carries out the request but discards its reply: the source field becomes 3 although
    // transact gets nothing within 20 ms.
    amp.addFault({ StandinFault::Drop, Cmd::Source, 0, 1, 0 });
    EXPECT_TRUE(cl.transact(Cmd::Source, one(3), 20).isEmpty());
    EXPECT_EQ(amp.u32At(src), 3u);

    // Use count -1 keeps this fault for ever; Silence ignores the request itself, so the field
    // stays 3.
    amp.addFault({ StandinFault::Silence, Cmd::Source, 0, -1, 0 });
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(cl.transact(Cmd::Source, one(1), 5).isEmpty());
    EXPECT_EQ(amp.u32At(src), 3u);
    // One dropped request plus three silenced ones.
    EXPECT_EQ(amp.requestCount(Cmd::Source), 4);   // received all the same
    EXPECT_EQ(amp.pendingFaults(), 1);             // for ever
    amp.clearFaults();
    EXPECT_FALSE(cl.transact(Cmd::Source, one(1)).isEmpty());
    EXPECT_EQ(amp.u32At(src), 1u);
}

TEST(StandinFaults, OutOfOrderAndDelay)
{
    StandinAmp amp;
    StandinClient cl(amp.connect());
    amp.addFault({ StandinFault::OutOfOrder, Cmd::ReadDevInfo, 0, 1, 0 });
    cl.send(Cmd::ReadDevInfo);
    cl.send(Cmd::ReadProductModel);
    // OutOfOrder holds the ReadDevInfo reply back behind the next one.
    EXPECT_EQ(command(cl.read()), Cmd::ReadProductModel);
    EXPECT_EQ(command(cl.read()), Cmd::ReadDevInfo);

    // a delayed reply holds back the ones behind it, as on a real pipe
    amp.addFault({ StandinFault::Delay, Cmd::ReadDevInfo, 0, 1, 40000 });
    cl.send(Cmd::ReadDevInfo);
    cl.send(Cmd::ReadProductModel);
    int rc = 1;
    cl.read(10, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(command(cl.read()), Cmd::ReadDevInfo);
    EXPECT_EQ(command(cl.read()), Cmd::ReadProductModel);
}

TEST(StandinFaults, UnplugMidTransferAndComeBack)
{
    StandinAmp amp;
    // Skips 100 ReadParams requests and unplugs on the 101st; the amp later returns by itself, as
    // the polling below shows.
    amp.addFault({ StandinFault::Unplug, Cmd::ReadParams, 100, 1, 20 });
    StandinClient cl(amp.connect());
    EXPECT_TRUE(cl.readChunked(Cmd::ReadParams, 16556).isEmpty());
    EXPECT_EQ(amp.requestCount(Cmd::ReadParams), 101);
    int rc = 0;
    cl.read(100, &rc);
    // -1 tells the pending read that the device is gone.
    EXPECT_EQ(rc, -1);
    EXPECT_FALSE(amp.isPlugged());
    EXPECT_EQ(amp.connect(), nullptr);

    const auto end = Clock::now() + std::chrono::seconds(5);
    while (!amp.isPlugged() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(amp.isPlugged());
    StandinClient again(amp.connect());
    // After the replug, a full read returns the whole 16556-byte image unchanged.
    EXPECT_EQ(again.readChunked(Cmd::ReadParams, 16556), amp.image());
}

TEST(StandinFaults, UnplugAndCloseWakeABlockedRead)
{
    StandinAmp amp;
    // Pass 0 closes the handle and pass 1 unplugs the amp; either must end a read that waits with
    // no timeout, returning -1.
    for (int which = 0; which < 2; ++which) {
        StandinClient cl(amp.connect());
        ASSERT_TRUE(cl.isOpen());
        std::atomic<int> rc { 1 };
        std::thread reader([&] {
            unsigned char buf[64];
            rc = cl.connection()->readTimeout(buf, sizeof buf, -1);
        });
        // Gives the reader time to block before it is woken.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (which == 0)
            cl.connection()->close();
        else
            amp.unplug();
        reader.join();
        EXPECT_EQ(rc.load(), -1) << which;
    }
    // The unplug from the second pass is still in force.
    EXPECT_FALSE(amp.isPlugged());
    amp.plug();
    EXPECT_TRUE(amp.isPlugged());
    StandinClient cl(amp.connect());
    EXPECT_FALSE(cl.ask(Cmd::ReadDevInfo).isEmpty());

    // replug later: gone now, back by itself
    amp.replugAfter(10);
    EXPECT_FALSE(amp.isPlugged());
    EXPECT_EQ(cl.send(Cmd::ReadDevInfo), -1);
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (!amp.isPlugged() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(amp.isPlugged());
}

TEST(StandinFaults, ReaderAndWriterThreadsAtOnce)
{
    StandinAmp amp;
    StandinClient cl(amp.connect());
    // 3000 requests alternate between two commands; the reader checks that each reply is valid and
    // answers its request in turn while both threads share the handle.
    constexpr int kRequests = 3000;
    std::atomic<int> valid { 0 };
    std::atomic<bool> inOrder { true };
    std::thread reader([&] {
        for (int i = 0; i < kRequests; ++i) {
            // A 2 s timeout; an empty or invalid packet ends the loop, so valid falls short of
            // kRequests.
            const QByteArray p = cl.read(2000);
            if (!isValid(p))
                break;
            // replies alternate as the requests did
            const quint32 expect = i % 2 ? Cmd::ReadProductModel : Cmd::ReadDevInfo;
            if (command(p) != expect)
                inOrder = false;
            ++valid;
        }
    });
    std::thread writer([&] {
        for (int i = 0; i < kRequests; ++i)
            cl.send(i % 2 ? Cmd::ReadProductModel : Cmd::ReadDevInfo);
    });
    // a test pokes at the image meanwhile
    for (int i = 0; i < 200; ++i)
        amp.setF32At(0, float(i));
    writer.join();
    reader.join();
    EXPECT_EQ(valid.load(), kRequests);
    EXPECT_TRUE(inOrder.load());
}

/*
 * Pins down the 64-byte command packet: its word layout, the wrap-around checksum that skips the
 * sequence word, the 48-byte payload limit, the 65-byte report behind a zero report ID, and the
 * chunk headers for block transfers. Packets are built with Packet::build and read back word by
 * word. One test shows that DataTransfer::sendCmd shares the sequence counter.
 */
#include "usb/datatransfer.h"
#include "protocol/packet.h"

#include <QMetaType>
#include <gtest/gtest.h>

namespace {
// Raw byte pointer into a buffer, for functions that take one.
const uchar* bytes(const UCharBuffer& b) { return reinterpret_cast<const uchar*>(b.constData()); }
}

TEST(Packet, LayoutOfAnEmptyCommand)
{
    UCharBuffer p;
    ASSERT_TRUE(Packet::build(CmdFactoryReset, nullptr, 0, p));
    ASSERT_EQ(p.size(), 64);
    // Word 1 is a fixed constant and word 2 the checksum, here just words 1 and 3 added, since an
    // empty payload leaves words 4 to 15 at zero.
    EXPECT_EQ(p.mid(4, 4), QByteArray::fromHex("e3feefbe"));
    EXPECT_EQ(Packet::word(p, 3), 0x18000001u);
    EXPECT_EQ(Packet::word(p, 2), static_cast<quint32>(0xBEEFFEE3u + 0x18000001u));
    EXPECT_EQ(p.mid(16), QByteArray(48, '\0'));
    EXPECT_TRUE(Packet::checksumOk(p));
}

TEST(Packet, PayloadIsCopiedAndSummedWithWrapAround)
{
    const quint32 words[3] = {0xFFFFFFFFu, 2u, 0x80000000u};
    UCharBuffer p;
    ASSERT_TRUE(Packet::build(CmdSpeakerType, words, 12, p));
    EXPECT_EQ(Packet::word(p, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Packet::word(p, 6), 0x80000000u);
    EXPECT_EQ(Packet::word(p, 7), 0u);
    // Summed modulo 2^32: 0xFFFFFFFF + 2 wraps to 1 before the other words are added.
    const quint32 sum = 0xBEEFFEE3u + 0x2000001Bu + 0xFFFFFFFFu + 2u + 0x80000000u;
    EXPECT_EQ(Packet::word(p, 2), sum);
}

TEST(Packet, SequenceCountsEveryPacketButIsNotSummed)
{
    const quint32 v = 7;
    UCharBuffer a, b;
    ASSERT_TRUE(Packet::build(CmdSource, &v, 4, a));
    ASSERT_TRUE(Packet::build(CmdSource, &v, 4, b));
    // Word 0 is a sequence number, one higher for each packet built; it is outside the checksum,
    // so two otherwise equal packets differ only there.
    EXPECT_EQ(Packet::word(b, 0), Packet::word(a, 0) + 1);
    EXPECT_EQ(Packet::word(a, 2), Packet::word(b, 2));
    EXPECT_EQ(a.mid(4), b.mid(4));

    // A refused payload does not use a number; other engines share the same counter.
    UCharBuffer c;
    const QByteArray big(49, 'x');
    // 49 bytes exceed the limit, so the build fails without taking a number; the engine's packet
    // is therefore b's number plus one.
    EXPECT_FALSE(Packet::build(CmdSource, big.constData(), 49, c));
    DataTransfer other;
    UCharBuffer viaEngine;
    other.setPacketSink([&](const UCharBuffer& pk) { viaEngine = pk; return true; });
    ASSERT_TRUE(other.sendCmd(CmdSource, &v, 4));
    EXPECT_EQ(Packet::word(viaEngine, 0), Packet::word(b, 0) + 1);
}

TEST(Packet, PayloadLimitIs48Bytes)
{
    const QByteArray d(49, '\x5a');
    UCharBuffer p;
    EXPECT_TRUE(Packet::build(CmdEQBand, d.constData(), 48, p));
    EXPECT_EQ(p.mid(16), d.left(48));
    // 48 bytes fill words 4 to 15 exactly; one more byte has nowhere to go.
    EXPECT_FALSE(Packet::build(CmdEQBand, d.constData(), 49, p));
}

TEST(Packet, ReceiveCheck)
{
    UCharBuffer good;
    ASSERT_TRUE(Packet::build(CmdReadDevInfo, "abc", 3, good));

    UCharBuffer flipped = good;
    flipped[20] = static_cast<char>(flipped[20] ^ 0x01);
    UCharBuffer seqChanged = good;
    seqChanged[0] = static_cast<char>(seqChanged[0] + 1);
    // Words that sum to 0 with a stored 0: still damaged.
    UCharBuffer zeroSum(64, '\0');
    Packet::putWord(reinterpret_cast<uchar*>(zeroSum.data()) + 4, 0xBEEFFEE3u);
    Packet::putWord(reinterpret_cast<uchar*>(zeroSum.data()) + 12, 0u - 0xBEEFFEE3u);
    ASSERT_EQ(Packet::checksum(bytes(zeroSum)), 0u);

    struct Case { const char* name; UCharBuffer packet; bool ok; };
    const Case cases[] = {
        {"good", good, true},
        {"sequence not summed", seqChanged, true},
        {"payload bit flipped", flipped, false},
        {"63 bytes", good.left(63), false},
        {"65 bytes", good + '\0', false},
        {"sum is zero", zeroSum, false},
        {"empty", UCharBuffer(), false},
    };
    // Only exactly 64 bytes can pass; a changed sequence word keeps the packet valid because it is
    // not summed.
    for (const Case& c : cases)
        EXPECT_EQ(Packet::checksumOk(c.packet), c.ok) << c.name;
}

TEST(Packet, ReportAndWriteData)
{
    const UCharBuffer r = Packet::report("\x01\x02", 2);
    ASSERT_EQ(r.size(), 65);
    EXPECT_EQ(r[0], '\0');
    EXPECT_EQ(r[1], '\x01');
    // Bytes past the given data are zero; 65 bytes cannot fit behind the report ID and give an
    // empty report.
    EXPECT_EQ(r.mid(3), QByteArray(62, '\0'));
    EXPECT_TRUE(Packet::report(QByteArray(65, 'a').constData(), 65).isEmpty());

    DataTransfer t;
    const QByteArray d(65, 'a');
    // Null data or zero length is nothing to send and succeeds; more than 64 bytes fails.
    EXPECT_TRUE(t.writeData(nullptr, 10));
    EXPECT_TRUE(t.writeData(d.constData(), 0));
    EXPECT_TRUE(t.writeData(d.constData(), 64));
    EXPECT_FALSE(t.writeData(d.constData(), 65));
}

TEST(Packet, WordsAndChunkHeaders)
{
    // Byte counts round up to whole 4-byte words, at least one: 5 give 2, 49 give 13, 16556 give
    // 4139, zero or negative give 1.
    const std::pair<int, int> words[] = {{0, 1}, {-5, 1}, {1, 1}, {4, 1}, {5, 2}, {48, 12}, {49, 13}, {16556, 4139}};
    for (auto [bytes, w] : words)
        EXPECT_EQ(Packet::wordCount(bytes), w) << bytes;

    EXPECT_EQ(Packet::chunkWords(CmdAppData), 8);
    EXPECT_EQ(Packet::chunkWords(CmdRemoteAppData), 8);
    EXPECT_EQ(Packet::chunkWords(CmdWriteScene), 10);

    quint32 data[10];
    for (quint32 i = 0; i < 10; ++i)
        data[i] = 100 + i;
    // Header words are offset and count, the count clamped to chunkWords, so only 100 to 107 go
    // into words 2 to 9 and the last argument lands in word 10.
    const UCharBuffer fw = Packet::chunkPayload(CmdAppData, 16, 10, reinterpret_cast<uchar*>(data), 1234);
    ASSERT_EQ(fw.size(), 48);
    EXPECT_EQ(Packet::word(fw, 0), 16u);
    EXPECT_EQ(Packet::word(fw, 1), 8u);  // clamped to the firmware chunk size
    EXPECT_EQ(Packet::word(fw, 9), 107u);
    EXPECT_EQ(Packet::word(fw, 10), 1234u);
    EXPECT_EQ(Packet::word(fw, 11), 0u);

    const UCharBuffer sc = Packet::chunkPayload(CmdWriteScene, 3, 10, reinterpret_cast<uchar*>(data), 1234);
    // With ten words per chunk the data fills words 2 to 11, putting 109 in word 11.
    EXPECT_EQ(Packet::word(sc, 11), 109u);
}

TEST(Packet, MetaTypesAreRegisteredByName)
{
    registerUsbMetaTypes();
    EXPECT_TRUE(QMetaType::fromName("UCharBuffer").isValid());
    // UCharBuffer is registered as another name for QByteArray's type, not as a type of its own.
    EXPECT_EQ(QMetaType::fromName("UCharBuffer").id(), QMetaType::fromType<QByteArray>().id());
    EXPECT_TRUE(QMetaType::fromName("CmdCode").isValid());
}

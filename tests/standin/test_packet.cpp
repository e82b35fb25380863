/*
 * Tests the packet helpers on a 64-byte packet made of a sequence word, a marker word, a checksum
 * word and a command word, followed by up to 48 payload bytes. The checksum is the wrapping 32-bit
 * sum of the marker, the command and the payload words, with the sequence number left out. isValid
 * demands exactly 64 bytes, the marker, and a matching sum that is not zero.
 */
#include "standin/standinprotocol.h"

#include <gtest/gtest.h>

using namespace StandinPacket;

TEST(StandinPacket, EmptyPayloadChecksumIsMarkerPlusCommand)
{
    const QByteArray p = build(7, 0x60000300);
    ASSERT_EQ(p.size(), 64);
    EXPECT_EQ(word(p, 0), 7u);
    // marker bytes on the wire
    EXPECT_EQ(p.mid(4, 4), QByteArray("\xE3\xFE\xEF\xBE", 4));
    // With an empty payload, only the marker and the command add up.
    EXPECT_EQ(word(p, 2), quint32(0xBEEFFEE3u + 0x60000300u));
    EXPECT_TRUE(isValid(p));
}

TEST(StandinPacket, SequenceNumberIsNotSummed)
{
    const QByteArray payload("\x01\x02\x03\x04\xFF\xFF\xFF\xFF", 8);
    const QByteArray a = build(1, 0x20000019, payload);
    const QByteArray b = build(0xFFFFFFFF, 0x20000019, payload);
    // Sequences 1 and 0xFFFFFFFF give the same checksum, since word 0 is not summed.
    EXPECT_EQ(word(a, 2), word(b, 2));
    // wrap-around: marker + command + 0x04030201 + 0xFFFFFFFF
    EXPECT_EQ(word(a, 2), quint32(0xBEEFFEE3u + 0x20000019u + 0x04030201u + 0xFFFFFFFFu));
}

TEST(StandinPacket, RejectsDamagedPackets)
{
    QByteArray p = build(1, 0x17120053, chunk(0, 10));
    ASSERT_TRUE(isValid(p));

    QByteArray flipped = p;
    // Flips one bit of a payload byte.
    flipped[20] = char(flipped[20] ^ 1);
    EXPECT_FALSE(isValid(flipped));
    EXPECT_FALSE(isValid(p.left(63)));
    EXPECT_FALSE(isValid(p + QByteArray(1, '\0')));

    QByteArray noMarker = p;
    // The checksum is recomputed, so only the missing marker makes this packet invalid.
    setWord(noMarker, 1, 0);
    setWord(noMarker, 2, checksum(noMarker));
    EXPECT_FALSE(isValid(noMarker));

    // A packet whose computed sum is 0 is damaged even when it stores 0.
    QByteArray zero(64, '\0');
    setWord(zero, 1, kMarker);
    // The command word is set to the negation of the marker, so the 32-bit sum wraps to 0.
    setWord(zero, 3, 0u - kMarker);
    ASSERT_EQ(checksum(zero), 0u);
    EXPECT_FALSE(isValid(zero));
}

TEST(StandinPacket, PayloadBeyond48BytesIsCut)
{
    const QByteArray p = build(1, 0x20000005, QByteArray(60, '\x11'));
    // 60 payload bytes are cut to the 48 that fit after the 16 header bytes.
    EXPECT_EQ(payload(p), QByteArray(48, '\x11'));
    EXPECT_EQ(report(1, 5).size(), 65);
    EXPECT_EQ(report(1, 5).at(0), '\0');
}

TEST(StandinPacket, WordSumIgnoresTrailingBytes)
{
    QByteArray ten(10, '\0');
    setWord(ten, 0, 0xFFFFFFFF);
    setWord(ten, 1, 2);
    ten[8] = 0x7F;
    ten[9] = 0x7F;
    // 0xFFFFFFFF + 2 wraps to 1, and the two bytes after the last whole word are ignored; three
    // bytes make no word, so their sum is 0.
    EXPECT_EQ(wordSum(ten), 1u);
    EXPECT_EQ(wordSum(QByteArray(3, '\x7F')), 0u);
}

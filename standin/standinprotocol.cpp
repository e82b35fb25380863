/*
 * Encodes and checks 64-byte packets laid out as 16 little-endian words: word 0 is the sequence, 1
 * the marker, 2 the checksum, 3 the command and 4..15 the payload. The word accessors ignore
 * indices outside the array, so reads give 0 and writes do nothing. build sets the checksum last,
 * and isValid recomputes it to compare.
 */
#include "standin/standinprotocol.h"

#include <cstring>

namespace StandinPacket {

quint32 word(const QByteArray& bytes, int i)
{
    // The whole word must fit. For a 6-byte array, word 1 needs 8 bytes, so it reads as 0.
    if (i < 0 || (i + 1) * 4 > bytes.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + 4 * i;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

void setWord(QByteArray& bytes, int i, quint32 value)
{
    if (i < 0 || (i + 1) * 4 > bytes.size())
        return;
    char* p = bytes.data() + 4 * i;
    p[0] = char(value & 0xFF);
    p[1] = char((value >> 8) & 0xFF);
    p[2] = char((value >> 16) & 0xFF);
    p[3] = char((value >> 24) & 0xFF);
}

float wordF(const QByteArray& bytes, int i)
{
    const quint32 w = word(bytes, i);
    float f;
    // memcpy reinterprets the bits without breaking aliasing rules.
    std::memcpy(&f, &w, 4);
    return f;
}

void setWordF(QByteArray& bytes, int i, float value)
{
    quint32 w;
    std::memcpy(&w, &value, 4);
    setWord(bytes, i, w);
}

quint32 checksum(const QByteArray& packet)
{
    // Word 2 is left out because it holds the checksum, and the sequence in word 0 is not summed.
    quint32 sum = word(packet, 1);
    for (int i = 3; i < 16; ++i)
        sum += word(packet, i);
    return sum;
}

QByteArray build(quint32 sequence, quint32 command, const QByteArray& payload)
{
    QByteArray p(kPacketSize, '\0');
    setWord(p, 0, sequence);
    setWord(p, 1, kMarker);
    setWord(p, 3, command);
    std::memcpy(p.data() + 16, payload.constData(), size_t(qMin<qsizetype>(payload.size(), kPayloadSize)));
    // The checksum is stored only after the marker, command and payload are in place.
    setWord(p, 2, checksum(p));
    return p;
}

QByteArray report(quint32 sequence, quint32 command, const QByteArray& payload)
{
    // A zero report-ID byte goes first, making 65 bytes.
    return QByteArray(1, '\0') + build(sequence, command, payload);
}

bool isValid(const QByteArray& packet)
{
    if (packet.size() != kPacketSize || word(packet, 1) != kMarker)
        return false;
    const quint32 sum = checksum(packet);
    // A packet whose computed sum is 0 is refused even when the stored word matches.
    return sum != 0 && sum == word(packet, 2);
}

quint32 command(const QByteArray& packet)
{
    return word(packet, 3);
}

QByteArray payload(const QByteArray& packet)
{
    QByteArray p = packet.mid(16, kPayloadSize);
    // A short packet is padded with zeros, so the result is always 48 bytes.
    p.resize(kPayloadSize, '\0');
    return p;
}

QByteArray chunk(quint32 offset, quint32 count, const QByteArray& data)
{
    QByteArray p(kPayloadSize, '\0');
    setWord(p, 0, offset);
    setWord(p, 1, count);
    // Data beyond 40 bytes, ten words, is dropped after the 8-byte header.
    std::memcpy(p.data() + 8, data.constData(), size_t(qMin<qsizetype>(data.size(), kPayloadSize - 8)));
    return p;
}

quint32 wordSum(const QByteArray& bytes)
{
    quint32 sum = 0;
    // Trailing bytes that do not fill a word are ignored.
    const int n = int(bytes.size() / 4);
    for (int i = 0; i < n; ++i)
        sum += word(bytes, i);
    return sum;
}

} // namespace StandinPacket

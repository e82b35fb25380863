/*
 * Builds and checks the 64-byte packets of the amplifier protocol. build and buildInto stamp a
 * sequence number, the marker, the command and the payload, then store the checksum; checksumOk
 * repeats that sum on received packets. report puts the HID report ID byte in front, and the chunk
 * payload functions lay out the offset/count header and data words of one chunk, with shorter
 * chunks and a total word for the firmware-image codes.
 */
#include "protocol/packet.h"

#include "core/logging.h"

#include <QDebug>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cstring>

void registerUsbMetaTypes()
{
    // Registered so these types can travel through queued signal connections.
    qRegisterMetaType<UCharBuffer>("UCharBuffer");
    qRegisterMetaType<CmdCode>("CmdCode");
}

namespace Packet {

namespace {
// Atomic, so devices on different threads never draw the same number.
std::atomic<quint32> g_sequence{1};
}

quint32 getWord(const uchar* p) { return qFromLittleEndian<quint32>(p); }

void putWord(uchar* p, quint32 v) { qToLittleEndian<quint32>(v, p); }

quint32 word(const UCharBuffer& buf, int index)
{
    if (index < 0 || buf.size() < (index + 1) * 4)
        return 0;
    return getWord(reinterpret_cast<const uchar*>(buf.constData()) + index * 4);
}

quint32 nextSequence() { return g_sequence.fetch_add(1, std::memory_order_relaxed); }

quint32 checksum(const uchar* packet)
{
    // Words 0 (sequence) and 2 (the checksum itself) are left out, so the sum is the same before
    // and after the checksum is stored.
    quint32 sum = getWord(packet + 4);
    for (int w = 3; w < kPacketSize / 4; ++w)
        sum += getWord(packet + w * 4);
    return sum;
}

bool build(quint32 cmd, const void* data, int size, UCharBuffer& out)
{
    // Checked before building, so a refused payload uses no sequence number.
    if (size > kMaxPayload) {
        qCDebug(lcUsb, "sendCmd(): data size(%d) too long, max bytes:%d !!!", size, kMaxPayload);
        return false;
    }
    out = UCharBuffer(kPacketSize, '\0');
    buildInto(cmd, data, size, reinterpret_cast<uchar*>(out.data()));
    return true;
}

void buildInto(quint32 cmd, const void* data, int size, uchar* p)
{
    std::memset(p, 0, kPacketSize);
    putWord(p, nextSequence());
    putWord(p + 4, kMarker);
    putWord(p + 12, cmd);
    if (size > 0 && data)
        std::memcpy(p + 16, data, static_cast<size_t>(std::min(size, kMaxPayload)));
    // Stored last, once every summed word holds its final value.
    putWord(p + 8, checksum(p));
}

UCharBuffer report(const void* data, int size)
{
    if (size > kPacketSize)
        return UCharBuffer();
    // Byte 0 holds report ID 0; the packet data starts at byte 1.
    UCharBuffer r(kReportSize, '\0');
    if (data && size > 0)
        std::memcpy(r.data() + 1, data, static_cast<size_t>(size));
    return r;
}

bool checksumOk(const UCharBuffer& packet)
{
    if (packet.size() != kPacketSize)
        return false;
    const uchar* p = reinterpret_cast<const uchar*>(packet.constData());
    const quint32 sum = checksum(p);
    // An all-zero packet sums to 0 and would match its zero checksum word; a nonzero sum is
    // required to reject it.
    return sum != 0 && sum == getWord(p + 8);
}

quint32 command(const UCharBuffer& packet) { return word(packet, 3); }

quint32 command(const uchar* data, int length) { return data && length >= 16 ? getWord(data + 12) : 0; }

int wordCount(int bytes)
{
    // Rounds up in 64 bits: 5 bytes give (5 + 3) / 4 = 2 words; 0 or negative gives 1.
    const int w = bytes > 0 ? static_cast<int>((static_cast<qint64>(bytes) + 3) / 4) : 0;
    return w < 1 ? 1 : w;
}

bool isFirmwareImage(quint32 cmd) { return cmd == CmdAppData || cmd == CmdRemoteAppData; }

int chunkWords(quint32 cmd) { return isFirmwareImage(cmd) ? kAppChunkWords : kChunkWords; }

UCharBuffer chunkPayload(quint32 cmd, int offset, int count, const uchar* words, int total)
{
    UCharBuffer pl(kMaxPayload, '\0');
    chunkPayloadInto(cmd, offset, count, words, total, reinterpret_cast<uchar*>(pl.data()));
    return pl;
}

void chunkPayloadInto(quint32 cmd, int offset, int count, const uchar* words, int total, uchar* p)
{
    std::memset(p, 0, kMaxPayload);
    const int max = chunkWords(cmd);
    if (count > max)
        count = max;
    if (count < 0)
        count = 0;
    putWord(p, static_cast<quint32>(offset));
    putWord(p + 4, static_cast<quint32>(count));
    if (words && count > 0)
        std::memcpy(p + 8, words, static_cast<size_t>(count) * 4);
    if (isFirmwareImage(cmd))
        putWord(p + 40, static_cast<quint32>(total));
}

} // namespace Packet

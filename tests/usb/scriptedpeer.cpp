/*
 * Builds checksummed reply packets and a fake peer for DataTransfer. The constructor installs the
 * engine's packet sink: each accepted packet is recorded in sent, the script yields replies, and
 * each reply is posted as a queued doDataRecieved call, so it arrives only once an event loop
 * runs, after the sink has returned. serveImage swaps in a script that emulates chunked reads and
 * writes.
 */
#include "scriptedpeer.h"

#include <QMetaObject>
#include <algorithm>

UCharBuffer replyPacket(quint32 cmd, const QList<quint32>& words)
{
    QByteArray payload(static_cast<int>(words.size()) * 4, '\0');
    for (int i = 0; i < words.size(); ++i)
        Packet::putWord(reinterpret_cast<uchar*>(payload.data()) + i * 4, words[i]);
    UCharBuffer p;
    Packet::build(cmd, payload.constData(), static_cast<int>(payload.size()), p);
    return p;
}

UCharBuffer replyPacket(quint32 cmd, std::initializer_list<quint32> words)
{
    return replyPacket(cmd, QList<quint32>(words));
}

UCharBuffer damaged(UCharBuffer packet)
{
    // Flips one bit in place, keeping the packet's length.
    packet[8] = static_cast<char>(packet[8] ^ 0x40);
    return packet;
}

ScriptedPeer::ScriptedPeer(DataTransfer& engine, quint32 pid)
    : m_engine(engine)
    , m_pid(pid)
{
    engine.setPacketSink([this](const UCharBuffer& pk) {
        // Refused packets are not recorded in sent.
        if (refuseSend)
            return false;
        sent << pk;
        if (!script)
            return true;
        // The index is taken after appending, so the first packet is 0.
        const QList<UCharBuffer> replies = script(pk, static_cast<int>(sent.size()) - 1);
        for (const UCharBuffer& r : replies) {
            DataTransfer* e = &m_engine;
            const quint32 pid = m_pid;
            QMetaObject::invokeMethod(
                e, [e, r, pid] { e->doDataRecieved(r, !Packet::checksumOk(r), pid); }, Qt::QueuedConnection);
        }
        return true;
    });
}

void ScriptedPeer::serveImage(const QByteArray& image)
{
    script = [this, image](const UCharBuffer& pk, int) -> QList<UCharBuffer> {
        const quint32 cmd = Packet::command(pk);
        const quint32 off = Packet::word(pk, 4);
        const quint32 cnt = Packet::word(pk, 5);
        const int maxWords = Packet::chunkWords(cmd);
        const bool isWrite = cmd == CmdWriteScene || cmd == CmdWriteScenePart || Packet::isFirmwareImage(cmd);
        if (isWrite) {
            // Only up to one chunk is stored; offset 10 with 5 words grows written to 60 bytes and
            // replaces bytes 40 to 59 from packet byte 24 on.
            const int n = static_cast<int>(std::min<quint32>(cnt, static_cast<quint32>(maxWords)));
            const int need = static_cast<int>(off + static_cast<quint32>(n)) * 4;
            if (written.size() < need)
                written.resize(need, '\0');
            written.replace(static_cast<int>(off) * 4, n * 4, pk.mid(24, n * 4));
            return {replyPacket(cmd, {off, static_cast<quint32>(n)})};
        }
        const int totalWords = static_cast<int>(image.size()) / 4;
        // Clipped to the image's remaining words and never negative: 13 words, offset 10, count 10
        // give 3.
        const int n = std::max(0, std::min(static_cast<int>(cnt), totalWords - static_cast<int>(off)));
        QList<quint32> words{off, static_cast<quint32>(n)};
        for (int i = 0; i < n; ++i)
            words << Packet::word(image, static_cast<int>(off) + i);
        return {replyPacket(cmd, words)};
    };
}

int ScriptedPeer::sentWithOffset(quint32 offset) const
{
    return static_cast<int>(std::count_if(sent.begin(), sent.end(),
                                          [offset](const UCharBuffer& p) { return Packet::word(p, 4) == offset; }));
}

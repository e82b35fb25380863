#pragma once

#include "usb/datatransfer.h"
#include "protocol/packet.h"

#include <QList>
#include <functional>
#include <initializer_list>

// A packet with the given command and payload words, checksummed.
UCharBuffer replyPacket(quint32 cmd, std::initializer_list<quint32> words);
UCharBuffer replyPacket(quint32 cmd, const QList<quint32>& words);
// The same packet with its checksum broken.
UCharBuffer damaged(UCharBuffer packet);

// Stands in for the amplifier behind a DataTransfer without any thread: it takes every
// packet the engine sends (through the packet sink) and, following its script, hands
// replies back as queued calls of doDataRecieved, as the reader thread would.
class ScriptedPeer
{
public:
    // Returns the replies to one sent packet (index counts every packet sent so far).
    using Script = std::function<QList<UCharBuffer>(const UCharBuffer& sent, int index)>;

    explicit ScriptedPeer(DataTransfer& engine, quint32 pid = 0x0103);

    Script script;
    QList<UCharBuffer> sent;
    bool refuseSend = false;

    // A script that serves chunked reads from image and acknowledges chunked writes into
    // written (growing it as needed); one-packet requests are answered with reply.
    void serveImage(const QByteArray& image);
    QByteArray written;

    int sentWithOffset(quint32 offset) const;

private:
    DataTransfer& m_engine;
    quint32 m_pid;
};

// Feeds arbitrary packet sequences into the transfer engine's receive path while chunked
// reads, one-packet reads and a waiting chunked write are pending. No threads take part:
// packets the engine sends go to a sink, replies are handed to doDataRecieved directly,
// time-outs are fired by hand, so every run is deterministic.
//
// Input: byte 0 selects the requests, bytes 1-4 their lengths; then a stream of
// operations, each an opcode byte followed by its operands (missing bytes read as 0).
#include "usb/datatransfer.h"
#include "protocol/packet.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QTimer>
#include <cstdint>
#include <cstring>

namespace {

class Input
{
public:
    Input(const uint8_t* d, size_t n) : m_d(d), m_n(n) {}
    bool atEnd() const { return m_i >= m_n; }
    uint8_t u8() { return m_i < m_n ? m_d[m_i++] : 0; }
    quint16 u16() { return static_cast<quint16>(u8() | (u8() << 8)); }
    quint32 u32() { return static_cast<quint32>(u16()) | (static_cast<quint32>(u16()) << 16); }
    QByteArray bytes(int n)
    {
        QByteArray b(n, '\0');
        for (int k = 0; k < n; ++k)
            b[k] = static_cast<char>(u8());
        return b;
    }

private:
    const uint8_t* m_d;
    size_t m_n;
    size_t m_i = 0;
};

const CmdCode kCodes[] = {CmdReadParams, CmdReadScene, CmdReadDevInfo, CmdReadSubMix,
                          CmdWriteScene, CmdAppData, CmdAppVerify, CmdUpgradeReady};

QCoreApplication* g_app = nullptr;
DataTransfer* g_engine = nullptr;
bool g_refuse = false;
int g_sent = 0;
bool g_reissue = false;

void runOps(Input& in)
{
    DataTransfer& e = *g_engine;
    int steps = 0;
    while (!in.atEnd() && ++steps < 4000) {
        const uint8_t op = in.u8();
        const CmdCode code = kCodes[in.u8() % (sizeof kCodes / sizeof kCodes[0])];
        ReqInfo* req = e.pending(code);
        switch (op % 9) {
        case 0:  // raw report of any length
            e.doDataRecieved(in.bytes(in.u8() % 80), in.u8() & 1, 0x0103);
            break;
        case 1:
        case 2:
        case 3: {  // a well-formed reply: offset at done or anywhere, any count and words
            const quint32 off = (op & 0x10) || !req ? in.u32() : static_cast<quint32>(req->done);
            const quint32 count = (op & 0x20) ? in.u32() : in.u8() % 12;
            QByteArray payload(48, '\0');
            Packet::putWord(reinterpret_cast<uchar*>(payload.data()), off);
            Packet::putWord(reinterpret_cast<uchar*>(payload.data()) + 4, count);
            payload.replace(8, 40, in.bytes(40));
            UCharBuffer pk;
            Packet::build(code, payload.constData(), 48, pk);
            const bool flag = (op & 0x40) != 0;
            e.doDataRecieved(pk, flag ? !Packet::checksumOk(pk) : false, 0x0103);
            break;
        }
        case 4:  // a time-out
            if (req)
                emit req->reload();
            break;
        case 5:  // polling the same code again
            e.readBlock(code, in.u16() % 300, nullptr, (op & 0x10) != 0, 1000);
            break;
        case 6:
            e.cancel(code);
            break;
        case 7:
            g_refuse = (op & 0x10) != 0;
            g_reissue = (op & 0x20) != 0;
            break;
        case 8: {  // a new non-waiting exchange or read
            const int n = in.u8() % 56;
            const QByteArray d = in.bytes(n);
            e.exchange(code, d.constData(), n, in.u8() % 64, nullptr, (op & 0x10) != 0, (op & 0x20) ? -1 : 1000);
            break;
        }
        }
    }
    e.cancelAll();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_app = new QCoreApplication(*argc, *argv);
    // Every time-out and damaged reply would be logged; at thousands of runs a second that
    // buries what the fuzzer itself prints.
    QLoggingCategory::setFilterRules(QStringLiteral("tavo.*=false"));
    g_engine = new DataTransfer;
    g_engine->setPacketSink([](const UCharBuffer& pk) {
        if (pk.size() != Packet::kPacketSize || !Packet::checksumOk(pk))
            abort();  // the engine only ever sends well-formed packets
        ++g_sent;
        return !g_refuse;
    });
    QObject::connect(g_engine, &DataTransfer::dataRecieved, g_engine, [](CmdCode cmd, UCharBuffer dat, quint32) {
        if (g_reissue)
            g_engine->readBlock(cmd, static_cast<int>(dat.size()), nullptr, true, 1000);
    });
    QObject::connect(g_engine, &DataTransfer::progressChanged, g_engine, [](CmdCode, int cur, int total, quint32) {
        if (cur < 0 || cur > total)
            abort();  // progress never passes the total
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    g_refuse = false;
    g_reissue = false;
    const uint8_t sel = in.u8();
    const int readLen = in.u16() % 17000;
    const int writeLen = in.u16() % 2000;

    if (sel & 1)
        g_engine->readBlock(CmdReadParams, readLen, nullptr, true, 5000);
    if (sel & 2)
        g_engine->readBlock(CmdReadDevInfo, 28, nullptr, false, -1);
    if (sel & 4)
        g_engine->readBlock(CmdReadSubMix, 208, nullptr, true, -1);

    if (sel & 8) {
        // A waiting chunked write: the operations run inside its wait.
        QMetaObject::invokeMethod(g_engine, [&in] { runOps(in); }, Qt::QueuedConnection);
        const QByteArray fw(writeLen, '\x42');
        const CmdCode code = (sel & 16) ? CmdAppData : CmdWriteScene;
        g_engine->writeCmd(code, fw.constData(), writeLen, true, 3000);
    } else {
        runOps(in);
    }
    g_engine->cancelAll();
    QCoreApplication::sendPostedEvents(nullptr, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (g_engine->pendingCount() != 0)
        abort();
    return 0;
}

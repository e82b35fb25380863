#pragma once

#include "protocol/cmdcode.h"
#include "usb/hiddevice.h"
#include "protocol/ucharbuffer.h"

#include <QEvent>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QEventLoop;
class QTimer;

// Custom events of the writer thread. Their types are registered with Qt
// (QEvent::registerEventType), asking for these values.
enum class WriterEvent { DspPack = 1000, HidChange = 1001 };
QEvent::Type writerEventType(WriterEvent e);

// One 65-byte output report for the writer.
class DspPackEvent : public QEvent
{
public:
    explicit DspPackEvent(const UCharBuffer& report)
        : QEvent(writerEventType(WriterEvent::DspPack)), m_report(report) {}
    UCharBuffer report() const { return m_report; }

private:
    UCharBuffer m_report;
};

// A new device for the writer, possibly none.
class HidChangeEvent : public QEvent
{
public:
    explicit HidChangeEvent(const HidDevicePtr& dev)
        : QEvent(writerEventType(WriterEvent::HidChange)), m_dev(dev) {}
    HidDevicePtr device() const { return m_dev; }

private:
    HidDevicePtr m_dev;
};

// One pending request of a DataTransfer. Owned by the engine; lives on the GUI thread.
class ReqInfo : public QObject
{
    Q_OBJECT
public:
    explicit ReqInfo(int timeout, QObject* parent = nullptr);

    QList<CmdCode> cmds;       // first: the code sent; others: alternative reply codes
    UCharBuffer sendData;      // payload of a one-packet request that is not a write
    UCharBuffer buffer;        // data to send or received, padded to whole words
    int length = 0;            // bytes of buffer that belong to the caller
    QEventLoop* waitLoop = nullptr;
    QTimer* reloadTimer = nullptr;
    int timeout = 0;           // ms; <= 0 means no timer
    int total = 1;             // data length in words
    int done = 0;              // words moved so far
    CmdCode replyCode{};       // code of the last reply
    bool isWrite = false;
    bool chunked = false;
    int reloadCount = 0;       // resends after time-outs, for the whole request
    int damagedInRow = 0;      // damaged replies since the last progress
    int lastSent = 0;          // words carried by the last write chunk
    qint64 lastSendMs = 0;     // when the last packet went out (monotonic ms)
    qint64 lastProgressMs = -1;  // when progress was last reported; -1: never
    bool progressPosted = false; // the reader asked the GUI thread to report progress
    bool waited = false;       // a caller waits for it in a nested loop
    // Send times (monotonic ms) of this request's packets not yet matched by an
    // acknowledgement; kept for one-packet requests answered by a bare acknowledgement.
    QList<qint64> unansweredSends;
    // How many of them went unanswered past their time-out (the oldest ones). When the
    // request is credited only these may still be answered late; a send that was followed
    // by an answer (one taken for an earlier send's, or a damaged one) is settled with it.
    int timedOutSends = 0;
    // Reports of its command code written to the device before this request was entered
    // (HidDevice::writesOf): a reply of that code read while no more had been written was
    // read before this request's first report went out, and cannot answer it.
    quint32 writesBefore = 0;
    enum State { Sending, Complete, Failed } state = Sending;

signals:
    void reload();
};

// The reader's share of one chunked transfer. While a chunked request is in the lane, the
// reader takes its in-order, undamaged replies itself and writes the next chunk's request
// at once, on its own thread and to the device the reply came from; the GUI thread hears
// of it only through coalesced progress. The reply that completes the request, damaged or
// stray replies and every other packet still go to the GUI thread, as do time-outs,
// cancelling and completion. The fields of the request in the lane (done, buffer,
// lastSent, lastSendMs, replyCode, damagedInRow and the progress marks) are touched under
// the mutex by both threads.
struct ChunkLane
{
    QMutex mutex;
    ReqInfo* req = nullptr;

    // Reader thread. True when the packet (64 bytes, already read) was taken; then
    // *progressDue tells whether the GUI thread should report progress now.
    bool take(const uchar* packet, HidDevice& dev, bool* progressDue);
};

// The reader thread: blocking reads of 64-byte input reports, handed to the GUI thread by
// queued signal (or taken by the chunk lane). Stops by its running flag (stop() + a
// bounded wait), never by termination.
class DataReader : public QThread
{
    Q_OBJECT
public:
    explicit DataReader(QObject* parent = nullptr);
    ~DataReader() override;

    void setDevice(const HidDevicePtr& dev);
    HidDevicePtr device() const;
    // Clears the running flag and wakes an idle reader; then wait() on the thread.
    void stop();
    // The lane whose replies this reader may take (set before the thread starts).
    void setLane(std::shared_ptr<ChunkLane> lane) { m_lane = std::move(lane); }

    // Changes with every setDevice(): tells which handle a read error came from.
    quint64 generation() const;
    // Packets handed to the GUI thread through dataRecieved() so far (counted before each
    // is emitted).
    quint64 handedOver() const { return m_handedOver.load(); }
    // For the index-th packet handed over (1, 2, ...; one of the last 256): the device's
    // writes of its command code when it was read. False when no longer known.
    bool writesAtRead(quint64 index, quint32* writes) const;

signals:
    void dataRecieved(UCharBuffer dat, bool bError, quint32 PID);
    // A read on the handle of that generation failed.
    void readError(quint64 generation);
    void progressDue();

protected:
    void run() override;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    HidDeviceWeak m_dev;
    quint64 m_generation = 0;
    std::atomic<bool> m_running{true};
    std::atomic<quint64> m_handedOver{0};
    struct Stamp { quint64 index = 0; quint32 writes = 0; };
    mutable QMutex m_stampMutex;
    std::array<Stamp, 256> m_stamps{};
    std::shared_ptr<ChunkLane> m_lane;
};

// Performs HID writes on its own thread; receives reports and device changes as posted
// events, in order.
class DataWriter : public QObject
{
    Q_OBJECT
public:
    DataWriter() = default;

signals:
    void writeDataError();

protected:
    void customEvent(QEvent* event) override;

private:
    HidDeviceWeak m_dev;
};

// The request/response engine of one device object. All operations are called on the GUI
// thread. Waiting operations run a nested event loop (the GUI keeps running) that ends
// when the request completes, fails, is cancelled, or the device goes away (device change,
// read error, or the engine itself being destroyed: the caller then gets false).
// A request fails after three sends without a reply (time-outs, counted for the whole
// request) or after three damaged replies in a row for the same chunk (progress starts
// that count again). Progress of a chunked transfer is reported at most about 30 times a
// second, and always when it completes.
class DataTransfer : public QObject
{
    Q_OBJECT
public:
    explicit DataTransfer(QObject* parent = nullptr);
    ~DataTransfer() override;

    // The core step. New request for cmds[0]: create, send the first packet and, when a
    // caller waits (writes always; reads when buffer is given), wait; on success store the
    // reply code in *replyCode and copy length bytes into buffer (reads). For a code that is
    // already pending: a non-waiting call sends that request's next packet again and
    // restarts its timer (polling keeps one request); a waiting call fails at once.
    // timeout <= 0: never resends, never fails by time-out.
    bool transact(const QList<CmdCode>& cmds, const UCharBuffer& sendData, bool isWrite, int length,
                  void* buffer, CmdCode* replyCode, bool chunked, int timeout);

    // Writes length bytes and waits for the acknowledgement(s).
    bool writeBlock(const QList<CmdCode>& cmds, const void* data, int length,
                    CmdCode* replyCode = nullptr, bool chunked = false, int timeout = 1000);
    bool writeCmd(CmdCode cmd, const void* data, int length, bool chunked = false, int timeout = 1000);
    // Reads length bytes. With a buffer: waits and copies. Without: returns at once and the
    // data comes through dataRecieved().
    bool readBlock(CmdCode cmd, int length, void* buffer = nullptr, bool chunked = false,
                   int timeout = 1000);
    // Sends dataSize bytes in one packet and waits for the reply; its first length bytes go
    // to buffer.
    bool exchange(CmdCode cmd, const void* data, int dataSize, int length, void* buffer,
                  bool chunked = false, int timeout = 1000);

    // Drops the request entered under cmd (a waiting caller gets false).
    void cancel(CmdCode cmd);
    // Drops every pending request (waiting callers get false).
    void cancelAll();

    // Hands a device (or none) to the reader and the writer; starts the reader the first
    // time it gets an open device. Pending requests of the previous device are dropped.
    void setDevice(const HidDevicePtr& dev);
    // Product ID of the reader's current device, 0 when none or closed.
    quint32 productId() const;
    // Read errors in a row on the current device (0 after any packet).
    int consecutiveReadErrors() const { return m_readErrors; }
    // A single failed read is retried (hidapi also fails a read whose poll a signal
    // interrupted); this many in a row are a lost device: everything pending is dropped.
    static constexpr int kReadErrorsLost = 3;

    // Builds one packet (Packet::build) and hands it to writeData. False when size > 48.
    bool sendCmd(CmdCode cmd, const void* data, int size);
    // Posts a report of size (<= 64) bytes to the writer as a DspPackEvent. Null data or
    // size <= 0: nothing, true. size > 64: debug message, false. This is what the device
    // object's writeData forwards to.
    bool writeData(const void* data, int size);

    // Number of distinct live requests (for diagnostics and tests).
    int pendingCount() const;
    // The request entered under cmd, or null (for diagnostics, tests and fuzzing).
    ReqInfo* pending(CmdCode cmd) const;

    // Packet sink used instead of the writer thread, for driving the engine without
    // threads (fuzzing, unit tests). Receives each 64-byte packet built by sendCmd.
    // Returning false counts as a failed send.
    void setPacketSink(std::function<bool(const UCharBuffer& packet)> sink);

signals:
    void dataRecieved(CmdCode cmd, UCharBuffer dat, quint32 PID);
    void progressChanged(CmdCode cmd, int cur, int total, quint32 PID);
    void cmdSendError(CmdCode cmd);
    void reloadTimeOut();
    // A request nobody waits for has failed: out of resends, not sendable, or dropped
    // because the handle stopped reading. Never emitted for cancel()/cancelAll().
    void requestFailed(CmdCode cmd);
    // The reader's reads have failed `consecutive` times in a row (reset by any packet and
    // by a device change).
    void readFailing(int consecutive);
    // An acknowledgement that may belong to an earlier send of the same code arrived for a
    // request; the request was sent again instead of being completed by it.
    void ambiguousAck(CmdCode cmd);

public slots:
    void doDataRecieved(UCharBuffer dat, bool bError, quint32 PID);
    void reloadData();

private slots:
    void doLaneProgress();

private:
    void reportProgress(ReqInfo* req, quint32 PID);
    void enterLane(ReqInfo* req);
    void leaveLane(ReqInfo* req);
    void reloadRequest(ReqInfo* req);
    bool advance(ReqInfo* req);
    bool sendNext(ReqInfo* req);
    void timedOut(ReqInfo* req);
    void damagedReply(ReqInfo* req);
    void finish(ReqInfo* req, bool ok);
    void drop(ReqInfo* req);
    void unlink(ReqInfo* req);
    void retire(ReqInfo* req);
    void doReadError(quint64 generation);
    bool answersWithAck(const ReqInfo* req) const;
    bool takeEarlierUnanswered(quint32 code);

    QMap<quint32, ReqInfo*> m_table;
    QList<ReqInfo*> m_live;
    DataReader* m_reader = nullptr;
    DataWriter* m_writer = nullptr;
    QThread* m_writerThread = nullptr;
    HidDeviceWeak m_device;  // the engine never keeps a device open itself
    std::function<bool(const UCharBuffer&)> m_sink;
    std::shared_ptr<ChunkLane> m_lane;
    int m_readErrors = 0;  // consecutive read errors of the current device
    // Number of the reader's packet being handled (1, 2, ... as handed over); 0 while
    // handling one that did not come from the reader.
    quint64 m_readerPacket = 0;
    quint64 m_readerPackets = 0;
    // Per command code: one entry (the time until which it may still be answered) for each
    // packet of a finished request whose acknowledgement has not come (yet). Acknowledgements
    // carry only the code, so one arriving while such a send is recent may be the late answer
    // to it rather than to the request now pending.
    QHash<quint32, QList<qint64>> m_unanswered;
    // The last undamaged packet handled, to tell a repeated report from a second answer.
    UCharBuffer m_lastReply;
};

#include "usb/datatransfer.h"

#include "core/logging.h"
#include "core/timing.h"
#include "protocol/packet.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {
// How long the engine's destructor waits for each of its threads to stop.
int threadStopMs() { return Timing::ms(HidDevice::kReadTimeoutMs) + 2000; }
// Pause of the reader after a read error, so a dead handle does not spin.
constexpr int kReadErrorBackoffMs = 100;
constexpr int kMaxResends = 2;       // three sends without a reply per request
constexpr int kMaxDamagedInRow = 3;  // damaged replies in a row for one chunk
// How long after its request ended an unanswered send may still be answered: three resend
// times. Later than that it counts as lost (its request or its answer).
constexpr int kLateAckWindowMs = 3000;
// Progress of a chunked transfer is reported at most this often (and when it completes):
// about 30 updates a second are plenty for a progress notice.
constexpr qint64 kProgressIntervalMs = 33;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

QEvent::Type writerEventType(WriterEvent e)
{
    // Both types are registered together, in this order, the first time either is asked for.
    static const QEvent::Type dspPack = QEvent::Type(QEvent::registerEventType(int(WriterEvent::DspPack)));
    static const QEvent::Type hidChange = QEvent::Type(QEvent::registerEventType(int(WriterEvent::HidChange)));
    return e == WriterEvent::DspPack ? dspPack : hidChange;
}

// ---------------------------------------------------------------- ChunkLane

bool ChunkLane::take(const uchar* pk, HidDevice& dev, bool* progressDue)
{
    *progressDue = false;
    uchar report[Packet::kReportSize];
    {
        QMutexLocker lock(&mutex);
        // Membership of the lane is what counts here: every way out of Sending leaves it.
        ReqInfo* r = req;
        if (!r || !r->chunked)
            return false;
        const quint32 code = Packet::getWord(pk + 12);
        if (!r->cmds.contains(static_cast<CmdCode>(code)))
            return false;
        const quint32 sum = Packet::checksum(pk);
        if (sum == 0 || sum != Packet::getWord(pk + 8))
            return false;
        const quint32 offset = Packet::getWord(pk + 16);
        const quint32 count = Packet::getWord(pk + 20);
        // Read only: the list was detached when the request was made, and a non-const
        // access here could detach it again under the GUI thread's feet.
        const CmdCode cmd = r->cmds.constFirst();
        const int maxWords = Packet::chunkWords(cmd);
        int max = std::min(maxWords, r->total - r->done);
        if (r->isWrite)
            max = std::min(max, r->lastSent);
        // Anything but the next in-order chunk, and the reply that completes the request,
        // are for the GUI thread.
        if (offset != static_cast<quint32>(r->done) || count < 1 || count > static_cast<quint32>(max)
            || r->done + static_cast<int>(count) >= r->total)
            return false;

        const int n = static_cast<int>(count);
        if (!r->isWrite)
            std::memcpy(r->buffer.data() + r->done * 4, pk + 24, static_cast<size_t>(n) * 4);
        r->done += n;
        r->replyCode = static_cast<CmdCode>(code);
        r->damagedInRow = 0;

        uchar payload[Packet::kMaxPayload];
        if (r->isWrite) {
            const int next = std::min(r->total - r->done, maxWords);
            r->lastSent = next;
            Packet::chunkPayloadInto(cmd, r->done, next,
                                     reinterpret_cast<const uchar*>(r->buffer.constData()) + r->done * 4, r->total,
                                     payload);
        } else {
            Packet::chunkPayloadInto(cmd, r->done, maxWords, nullptr, r->total, payload);
        }
        report[0] = 0;
        Packet::buildInto(cmd, payload, Packet::kMaxPayload, report + 1);
        r->lastSendMs = nowMs();
        if (!r->progressPosted
            && (r->lastProgressMs < 0 || r->lastSendMs - r->lastProgressMs >= kProgressIntervalMs)) {
            r->progressPosted = true;
            *progressDue = true;
        }
    }
    // Outside the lock: the GUI thread is never held up by a write. A short write is
    // handled as on the writer thread: the request times out and is sent again.
    if (dev.write(QByteArray::fromRawData(reinterpret_cast<const char*>(report), Packet::kReportSize))
        != Packet::kReportSize)
        qCDebug(lcUsb, "hid_write(): write data failed !!!");
    return true;
}

// ---------------------------------------------------------------- ReqInfo

ReqInfo::ReqInfo(int timeout, QObject* parent)
    : QObject(parent)
    , reloadTimer(new QTimer(this))
    , timeout(timeout)
{
    reloadTimer->setSingleShot(true);
    connect(reloadTimer, &QTimer::timeout, this, &ReqInfo::reload);
}

// ---------------------------------------------------------------- DataReader

DataReader::DataReader(QObject* parent)
    : QThread(parent)
{
}

DataReader::~DataReader()
{
    stop();
    wait();
}

void DataReader::setDevice(const HidDevicePtr& dev)
{
    QMutexLocker lock(&m_mutex);
    m_dev = dev;
    ++m_generation;
    m_wake.wakeAll();
}

quint64 DataReader::generation() const
{
    QMutexLocker lock(&m_mutex);
    return m_generation;
}

HidDevicePtr DataReader::device() const
{
    QMutexLocker lock(&m_mutex);
    return m_dev.toStrongRef();
}

bool DataReader::writesAtRead(quint64 index, quint32* writes) const
{
    QMutexLocker lock(&m_stampMutex);
    const Stamp& s = m_stamps[index % m_stamps.size()];
    if (s.index != index)
        return false;
    *writes = s.writes;
    return true;
}

void DataReader::stop()
{
    m_running = false;
    QMutexLocker lock(&m_mutex);
    m_wake.wakeAll();
}

void DataReader::run()
{
#ifdef Q_OS_LINUX
    // Timed waits of this thread end when asked, not up to 50 us later: replies that are
    // due at a set time (a device's latency) are taken up at once.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    while (m_running) {
        HidDevicePtr dev;
        quint64 generation = 0;
        {
            QMutexLocker lock(&m_mutex);
            dev = m_dev.toStrongRef();
            generation = m_generation;
            if (!dev || !dev->isOpen()) {
                dev.clear();
                if (m_running)
                    m_wake.wait(&m_mutex, 1000);
                continue;
            }
        }
        // One byte more than a packet, so that an overlong report is recognised.
        uchar raw[Packet::kPacketSize + 1] = {};
        const int n = dev->read(raw, sizeof raw);
        // How far the writes of the packet's code had got when it was read: taken at once,
        // before a write that follows could count.
        const quint32 writesNow = n > 0 ? dev->writesOfAtRead(Packet::command(raw, n)) : 0;
        bool progressDue = false;
        if (n == Packet::kPacketSize && m_lane && m_lane->take(raw, *dev, &progressDue)) {
            if (progressDue)
                emit this->progressDue();
        } else if (n > 0) {
            const UCharBuffer buf(reinterpret_cast<const char*>(raw), Packet::kPacketSize);
            const bool bError = n != Packet::kPacketSize || !Packet::checksumOk(buf);
            {
                QMutexLocker lock(&m_stampMutex);
                const quint64 index = ++m_handedOver;
                m_stamps[index % m_stamps.size()] = {index, writesNow};
            }
            emit dataRecieved(buf, bError, static_cast<quint32>(dev->productId()));
        } else if (n < 0) {
            emit readError(generation);
            dev.clear();
            QMutexLocker lock(&m_mutex);
            if (m_running)
                m_wake.wait(&m_mutex, static_cast<unsigned long>(Timing::ms(kReadErrorBackoffMs)));
        }
        // Dropping the last strong reference closes the handle here, on this thread.
        dev.clear();
    }
}

// ---------------------------------------------------------------- DataWriter

void DataWriter::customEvent(QEvent* event)
{
    if (event->type() == writerEventType(WriterEvent::HidChange)) {
        m_dev = static_cast<HidChangeEvent*>(event)->device();
    } else if (event->type() == writerEventType(WriterEvent::DspPack)) {
        const UCharBuffer report = static_cast<DspPackEvent*>(event)->report();
        HidDevicePtr dev = m_dev.toStrongRef();
        if (dev && dev->write(report) != report.size()) {
            emit writeDataError();
            qCDebug(lcUsb, "hid_write(): write data failed !!!");
        }
    }
}

// ---------------------------------------------------------------- DataTransfer

DataTransfer::DataTransfer(QObject* parent)
    : QObject(parent)
{
    registerUsbMetaTypes();
    m_lane = std::make_shared<ChunkLane>();
    m_reader = new DataReader(this);
    m_reader->setLane(m_lane);
    m_writer = new DataWriter;
    m_writerThread = new QThread(this);
    m_writer->moveToThread(m_writerThread);
    m_writerThread->start(QThread::InheritPriority);
    // Queued signals arrive in the order they were emitted: the n-th call here is the
    // reader's n-th packet.
    connect(m_reader, &DataReader::dataRecieved, this, [this](UCharBuffer dat, bool bError, quint32 PID) {
        m_readerPacket = ++m_readerPackets;
        doDataRecieved(std::move(dat), bError, PID);
        m_readerPacket = 0;
    });
    connect(m_reader, &DataReader::readError, this, &DataTransfer::doReadError);
    connect(m_reader, &DataReader::progressDue, this, &DataTransfer::doLaneProgress);
}

DataTransfer::~DataTransfer()
{
    {
        QMutexLocker lock(&m_lane->mutex);
        m_lane->req = nullptr;
    }
    // A caller still waiting in a nested loop gets false: its loop ends after this
    // destructor and the waiting call, which sees the engine gone, deletes its request.
    for (ReqInfo* req : std::as_const(m_live)) {
        req->state = ReqInfo::Failed;
        req->reloadTimer->stop();
        if (req->waitLoop)
            req->waitLoop->exit(0);
        else if (!req->waited)
            delete req;
    }
    m_live.clear();
    m_table.clear();

    // Threads stop by their flags within a bounded time; one that does not is left to
    // finish on its own rather than being terminated.
    m_reader->stop();
    if (!m_reader->wait(QDeadlineTimer(threadStopMs()))) {
        qCWarning(lcUsb, "DataTransfer: reader thread did not stop in time");
        disconnect(m_reader, nullptr, this, nullptr);
        m_reader->setParent(nullptr);
        connect(m_reader, &QThread::finished, m_reader, &QObject::deleteLater);
    }
    m_writerThread->quit();
    if (m_writerThread->wait(QDeadlineTimer(threadStopMs()))) {
        delete m_writer;
    } else {
        qCWarning(lcUsb, "DataTransfer: writer thread did not stop in time");
        m_writerThread->setParent(nullptr);
        connect(m_writerThread, &QThread::finished, m_writer, &QObject::deleteLater);
        connect(m_writerThread, &QThread::finished, m_writerThread, &QObject::deleteLater);
    }
}

bool DataTransfer::transact(const QList<CmdCode>& cmds, const UCharBuffer& sendData, bool isWrite, int length,
                            void* buffer, CmdCode* replyCode, bool chunked, int timeout)
{
    if (cmds.isEmpty())
        return false;
    const CmdCode cmd = cmds.first();
    const bool waits = isWrite || buffer != nullptr;

    if (ReqInfo* req = m_table.value(cmd, nullptr)) {
        if (waits) {
            // Nothing would be sent or received for this caller: never report success.
            qCDebug(lcUsb, "transact(): cmd %#x is already pending", static_cast<unsigned>(cmd));
            return false;
        }
        return advance(req);
    }

    if (length < 0)
        length = 0;
    // The buffer holds whole words: its size in bytes must stay an int.
    if (length > std::numeric_limits<int>::max() - 3) {
        qCDebug(lcUsb, "transact(): length %d too large", length);
        return false;
    }
    ReqInfo* req = new ReqInfo(timeout);
    if (const HidDevicePtr dev = m_device.toStrongRef())
        req->writesBefore = dev->writesOf(quint32(cmds.constFirst()));
    req->cmds = cmds;
    req->cmds.detach();  // its own copy: the reader thread reads it (chunk lane)
    req->replyCode = cmd;
    req->isWrite = isWrite;
    req->length = length;
    req->total = Packet::wordCount(length);
    req->done = 0;
    req->chunked = length > Packet::kMaxPayload || chunked;
    req->sendData = sendData;
    // Padded to whole words; only `length` bytes go in and out.
    req->buffer = UCharBuffer(req->total * 4, '\0');
    req->waited = waits;
    if (isWrite && buffer && length > 0)
        std::memcpy(req->buffer.data(), buffer, static_cast<size_t>(length));
    for (CmdCode c : cmds)
        m_table.insert(c, req);
    m_live.append(req);
    connect(req, &ReqInfo::reload, this, &DataTransfer::reloadData);

    if (!waits)
        return advance(req);

    // In the lane before the first send, so that even the first reply is taken by the reader.
    enterLane(req);
    if (!sendNext(req)) {
        req->state = ReqInfo::Failed;
        retire(req);
        return false;
    }
    if (req->timeout > 0)
        req->reloadTimer->start(Timing::answerMs(req->timeout));

    QEventLoop loop;
    const QPointer<DataTransfer> self(this);
    // A reply handed over synchronously (a packet sink) may have finished it already.
    if (req->state == ReqInfo::Sending) {
        req->waitLoop = &loop;
        loop.exec();
        if (!self) {
            // The engine was destroyed while this caller waited.
            delete req;
            return false;
        }
        req->waitLoop = nullptr;
    }
    const bool ok = req->state == ReqInfo::Complete;
    if (ok) {
        if (replyCode)
            *replyCode = req->replyCode;
        if (!isWrite && buffer && length > 0)
            std::memcpy(buffer, req->buffer.constData(), static_cast<size_t>(length));
    }
    retire(req);
    return ok;
}

// Sends the next packet of a request, or completes it when all words have moved.
bool DataTransfer::advance(ReqInfo* req)
{
    if (req->state != ReqInfo::Sending)
        return false;
    bool more;
    {
        QMutexLocker lock(&m_lane->mutex);
        more = req->done < req->total;
    }
    if (more) {
        enterLane(req);
        if (!sendNext(req)) {
            const CmdCode cmd = req->cmds.first();
            if (req->waited) {
                finish(req, false);
            } else {
                drop(req);
                emit cmdSendError(cmd);
                emit requestFailed(cmd);
            }
            return false;
        }
        if (req->timeout > 0)
            req->reloadTimer->start(Timing::answerMs(req->timeout));
        return true;
    }
    if (req->waited) {
        finish(req, true);
        return true;
    }
    // Out of the table before anyone hears of it, so a listener may start the same read again.
    req->state = ReqInfo::Complete;
    req->reloadTimer->stop();
    unlink(req);
    if (!req->isWrite)
        emit dataRecieved(req->replyCode, req->buffer.left(req->length), productId());
    retire(req);
    return true;
}

bool DataTransfer::sendNext(ReqInfo* req)
{
    const CmdCode cmd = req->cmds.first();
    if (req->chunked) {
        uchar payload[Packet::kMaxPayload];
        {
            QMutexLocker lock(&m_lane->mutex);
            const int max = Packet::chunkWords(cmd);
            if (req->isWrite) {
                const int count = std::min(req->total - req->done, max);
                req->lastSent = count;
                Packet::chunkPayloadInto(cmd, req->done, count,
                                         reinterpret_cast<const uchar*>(req->buffer.constData()) + req->done * 4,
                                         req->total, payload);
            } else {
                Packet::chunkPayloadInto(cmd, req->done, max, nullptr, req->total, payload);
            }
            req->lastSendMs = nowMs();
        }
        return sendCmd(cmd, payload, Packet::kMaxPayload);
    }
    req->lastSendMs = nowMs();
    const UCharBuffer payload = req->isWrite ? req->buffer.left(req->length) : req->sendData;
    if (!sendCmd(cmd, payload.constData(), static_cast<int>(payload.size())))
        return false;
    if (answersWithAck(req))
        req->unansweredSends.append(req->lastSendMs);
    return true;
}

// One-packet requests whose answer is a bare acknowledgement (writes and commands without
// reply data): nothing in the answer tells which send it belongs to.
bool DataTransfer::answersWithAck(const ReqInfo* req) const
{
    return !req->chunked && (req->isWrite || req->length == 0);
}

// Takes one recent unanswered send of an earlier request of this code, if there is one:
// an acknowledgement of the code arriving now may be its answer.
bool DataTransfer::takeEarlierUnanswered(quint32 code)
{
    auto it = m_unanswered.find(code);
    if (it == m_unanswered.end())
        return false;
    const qint64 now = nowMs();
    QList<qint64>& sends = it.value();  // deadlines, oldest first
    while (!sends.isEmpty() && sends.constFirst() < now)
        sends.removeFirst();
    if (sends.isEmpty()) {
        m_unanswered.erase(it);
        return false;
    }
    sends.removeFirst();
    if (sends.isEmpty())
        m_unanswered.erase(it);
    return true;
}

void DataTransfer::doDataRecieved(UCharBuffer dat, bool bError, quint32 PID)
{
    m_readErrors = 0;
    if (dat.size() < 16)
        return;
    const quint32 code = Packet::command(dat);
    bool damaged = bError || dat.size() != Packet::kPacketSize;
    ReqInfo* req = m_table.value(code, nullptr);
    // A reply of the request's own code that the reader took before the request's first
    // report was written (a repeated or late answer to an earlier one of the same code) is
    // not its answer, even when it is handled after the request was entered.
    quint32 writesAtRead = 0;
    const bool readBefore = req && m_readerPacket != 0 && code == quint32(req->cmds.constFirst())
                            && m_reader->writesAtRead(m_readerPacket, &writesAtRead)
                            && writesAtRead <= req->writesBefore;
    // A report the device repeated comes right behind the first, byte for byte. Answers
    // that are two different packets are two answers; two alike may be one answer read
    // twice, so the second may not settle a send of a finished request: that send may still
    // be answered late, while the next request of its code waits.
    const bool repeat = !damaged && dat == m_lastReply;
    if (!damaged)
        m_lastReply = dat;
    if (!req || req->state != ReqInfo::Sending || readBefore) {
        // The late answer to a send of a finished request: it is accounted for.
        if (!damaged && !repeat)
            takeEarlierUnanswered(code);
        return;
    }
    const uchar* p = reinterpret_cast<const uchar*>(dat.constData());

    if (req->chunked) {
        bool progressed = false;
        {
            // The reader may be moving this request too (chunk lane).
            QMutexLocker lock(&m_lane->mutex);
            // Bounds-checked: a short (damaged) packet may not even hold the header.
            const quint32 offset = Packet::word(dat, 4);
            const quint32 count = Packet::word(dat, 5);
            if (!damaged && offset != static_cast<quint32>(req->done))
                return;  // a stale or foreign chunk: the timer keeps running
            req->replyCode = static_cast<CmdCode>(code);
            if (!damaged) {
                // Untrusted: a count must move at least one word and no more than a chunk
                // holds (for a write, than the words sent). A read reply may fill its whole
                // chunk although fewer words remain: only those are stored, and the
                // transfer ends.
                int max = Packet::chunkWords(req->cmds.constFirst());
                if (req->isWrite)
                    max = std::min(max, req->lastSent);
                damaged = count < 1 || count > static_cast<quint32>(max);
            }
            req->reloadTimer->stop();
            if (!damaged) {
                const int n = std::min(static_cast<int>(count), req->total - req->done);
                if (!req->isWrite)
                    std::memcpy(req->buffer.data() + req->done * 4, p + 24, static_cast<size_t>(n) * 4);
                req->done += n;
                req->damagedInRow = 0;
                progressed = true;
            }
        }
        if (progressed) {
            QPointer<ReqInfo> guard(req);
            reportProgress(req, PID);
            if (!guard || !m_live.contains(req) || req->state != ReqInfo::Sending)
                return;  // a listener dropped it
        }
    } else {
        if (!damaged && answersWithAck(req) && takeEarlierUnanswered(code)) {
            // It may answer an earlier send of the same code (a resent command whose first
            // answer already completed it) rather than this request's send, which may have
            // been lost: send this one again (a repeat of the same record is harmless) and
            // credit it only with an answer that cannot be the earlier one's.
            qCDebug(lcUsb, "ambiguous acknowledgement, cmd %#x: sent again", static_cast<unsigned>(code));
            req->reloadTimer->stop();
            const CmdCode cmd = req->cmds.constFirst();
            if (advance(req))
                emit ambiguousAck(cmd);
            return;
        }
        req->replyCode = static_cast<CmdCode>(code);
        req->reloadTimer->stop();
        if (!damaged) {
            // Credited: every send of the request is settled, except those that timed out
            // without any answer; their answers may still come late, and must not be taken
            // for the next request of the code.
            const int suspects = std::min<int>(req->timedOutSends, int(req->unansweredSends.size()) - 1);
            req->unansweredSends.resize(std::max(0, suspects));
            if (!req->isWrite)
                std::memcpy(req->buffer.data(), p + 16, static_cast<size_t>(std::min(req->length, Packet::kMaxPayload)));
            req->done = req->total;
        }
    }
    if (damaged)
        damagedReply(req);
    else
        advance(req);
}

// Reports a chunked request's progress, at most every kProgressIntervalMs and always
// when it completes.
void DataTransfer::reportProgress(ReqInfo* req, quint32 PID)
{
    int done = 0;
    int total = 0;
    {
        QMutexLocker lock(&m_lane->mutex);
        const qint64 now = nowMs();
        if (req->done < req->total && req->lastProgressMs >= 0 && now - req->lastProgressMs < kProgressIntervalMs)
            return;
        req->lastProgressMs = now;
        done = req->done;
        total = req->total;
    }
    emit progressChanged(req->cmds.first(), done, total, PID);
}

// The reader moved the request in the lane on and asks for its progress to be shown.
void DataTransfer::doLaneProgress()
{
    CmdCode cmd{};
    int done = 0;
    int total = 0;
    {
        QMutexLocker lock(&m_lane->mutex);
        ReqInfo* req = m_lane->req;
        if (!req)
            return;
        req->progressPosted = false;
        req->lastProgressMs = nowMs();
        cmd = req->cmds.first();
        done = req->done;
        total = req->total;
    }
    emit progressChanged(cmd, done, total, productId());
}

void DataTransfer::enterLane(ReqInfo* req)
{
    // Only with the reader thread: a packet sink answers on the GUI thread.
    if (m_sink || !req->chunked || req->state != ReqInfo::Sending)
        return;
    QMutexLocker lock(&m_lane->mutex);
    if (!m_lane->req)
        m_lane->req = req;
}

void DataTransfer::leaveLane(ReqInfo* req)
{
    QMutexLocker lock(&m_lane->mutex);
    if (m_lane->req == req)
        m_lane->req = nullptr;
}

void DataTransfer::reloadData()
{
    if (ReqInfo* req = qobject_cast<ReqInfo*>(sender()))
        reloadRequest(req);
}

void DataTransfer::reloadRequest(ReqInfo* req)
{
    if (!m_live.contains(req) || req->state != ReqInfo::Sending)
        return;
    {
        // The reader sends the chunks of the request in the lane: the time-out counts from
        // its last send.
        QMutexLocker lock(&m_lane->mutex);
        if (m_lane->req == req && req->timeout > 0) {
            const qint64 left = Timing::answerMs(req->timeout) - (nowMs() - req->lastSendMs);
            if (left > 0) {
                req->reloadTimer->start(static_cast<int>(left));
                return;
            }
        }
        // Timed out: out of the lane while still under the lock, so the reader cannot move
        // it on between this decision and the resend (the resend would then duplicate the
        // reader's chunk and be counted against the request). A reply that comes meanwhile
        // goes to this thread; sending again puts the request back in the lane.
        if (m_lane->req == req)
            m_lane->req = nullptr;
    }
    qCDebug(lcUsb).noquote() << QString::asprintf("recive data timeout, pReq->Cmd:%#x  !!!!", static_cast<unsigned>(req->cmds.first()))
                       << QString::asprintf("timeOut: %d", req->timeout);
    timedOut(req);
}

// No reply within the time-out: send the pending packet again, unless the request has
// already been sent three times without a reply (counted for the whole request).
void DataTransfer::timedOut(ReqInfo* req)
{
    if (req->reloadCount >= kMaxResends) {
        const CmdCode cmd = req->cmds.first();
        const bool waited = req->waited;
        if (waited)
            finish(req, false);
        else
            drop(req);
        emit reloadTimeOut();
        if (!waited)
            emit requestFailed(cmd);
        return;
    }
    ++req->reloadCount;
    req->timedOutSends = int(req->unansweredSends.size());
    advance(req);
}

// A damaged reply (bad length or checksum, impossible chunk header): send the pending
// packet again at once, unless it is the third damaged reply in a row for this chunk.
void DataTransfer::damagedReply(ReqInfo* req)
{
    int inRow;
    {
        QMutexLocker lock(&m_lane->mutex);
        inRow = ++req->damagedInRow;
    }
    if (inRow >= kMaxDamagedInRow) {
        qCDebug(lcUsb, "damaged replies, pReq->Cmd:%#x, %d in a row !!!!", static_cast<unsigned>(req->cmds.first()), inRow);
        const CmdCode cmd = req->cmds.first();
        if (req->waited) {
            finish(req, false);
        } else {
            drop(req);
            emit requestFailed(cmd);
        }
        return;
    }
    advance(req);
}

// Ends a waiting caller's wait; the caller retires the request.
void DataTransfer::finish(ReqInfo* req, bool ok)
{
    if (req->state != ReqInfo::Sending)
        return;
    req->state = ok ? ReqInfo::Complete : ReqInfo::Failed;
    req->reloadTimer->stop();
    unlink(req);
    if (req->waitLoop)
        req->waitLoop->exit(ok ? 1 : 0);
}

// Fails a request nobody waits for and deletes it.
void DataTransfer::drop(ReqInfo* req)
{
    req->state = ReqInfo::Failed;
    req->reloadTimer->stop();
    retire(req);
}

void DataTransfer::unlink(ReqInfo* req)
{
    leaveLane(req);
    for (CmdCode c : std::as_const(req->cmds)) {
        auto it = m_table.find(c);
        if (it != m_table.end() && it.value() == req)
            m_table.erase(it);
    }
}

void DataTransfer::retire(ReqInfo* req)
{
    unlink(req);
    if (m_live.removeAll(req) == 0)
        return;
    if (!req->unansweredSends.isEmpty()) {
        QList<qint64>& sends = m_unanswered[static_cast<quint32>(req->cmds.constFirst())];
        const qint64 deadline = nowMs() + Timing::answerMs(kLateAckWindowMs);
        for (int i = 0; i < req->unansweredSends.size(); ++i)
            sends.append(deadline);
        req->unansweredSends.clear();
    }
    req->reloadTimer->stop();
    req->deleteLater();
}

void DataTransfer::cancel(CmdCode cmd)
{
    ReqInfo* req = m_table.value(cmd, nullptr);
    if (!req)
        return;
    unlink(req);
    if (req->waited)
        finish(req, false);
    else
        drop(req);
}

void DataTransfer::cancelAll()
{
    const QList<ReqInfo*> live = m_live;
    for (ReqInfo* req : live) {
        if (req->state != ReqInfo::Sending)
            continue;
        if (req->waited)
            finish(req, false);
        else
            drop(req);
    }
    m_table.clear();
}

void DataTransfer::doReadError(quint64 generation)
{
    // Only errors of the handle now in use count: a previous handle's last failing read
    // says nothing about this one.
    if (generation != m_reader->generation())
        return;
    ++m_readErrors;
    if (m_readErrors >= kReadErrorsLost) {
        // The handle no longer reads: nothing pending on it can be answered. Waiting
        // callers get false; requests nobody waits for are reported as failed. A single
        // error is only retried: what is pending goes on (and is resent on time-out).
        QList<CmdCode> unattended;
        for (ReqInfo* req : std::as_const(m_live))
            if (req->state == ReqInfo::Sending && !req->waited)
                unattended.append(req->cmds.first());
        if (!m_live.isEmpty())
            cancelAll();
        for (CmdCode cmd : std::as_const(unattended))
            emit requestFailed(cmd);
    }
    emit readFailing(m_readErrors);
}

void DataTransfer::setDevice(const HidDevicePtr& dev)
{
    const HidDevicePtr old = m_device.toStrongRef();
    if (!dev || !dev->isOpen() || dev != old) {
        cancelAll();  // requests of the previous device can no longer be answered
        m_readErrors = 0;
        m_unanswered.clear();
        m_lastReply.clear();
    }
    m_device = dev;
    m_reader->setDevice(dev);
    if (dev && dev->isOpen() && !m_reader->isRunning())
        m_reader->start();
    QCoreApplication::postEvent(m_writer, new HidChangeEvent(dev));
}

quint32 DataTransfer::productId() const
{
    const HidDevicePtr dev = m_reader->device();
    return dev && dev->isOpen() ? static_cast<quint32>(dev->productId()) : 0u;
}

bool DataTransfer::sendCmd(CmdCode cmd, const void* data, int size)
{
    UCharBuffer packet;
    if (!Packet::build(cmd, data, size, packet))
        return false;
    if (m_sink)
        return m_sink(packet);
    return writeData(packet.constData(), static_cast<int>(packet.size()));
}

bool DataTransfer::writeData(const void* data, int size)
{
    if (!data || size <= 0)
        return true;
    if (size > Packet::kPacketSize) {
        qCDebug(lcUsb, "DSPDevice::writeData(): size(%d) > 64 !!!", size);
        return false;
    }
    QCoreApplication::postEvent(m_writer, new DspPackEvent(Packet::report(data, size)));
    return true;
}

int DataTransfer::pendingCount() const { return static_cast<int>(m_live.size()); }

ReqInfo* DataTransfer::pending(CmdCode cmd) const { return m_table.value(cmd, nullptr); }

void DataTransfer::setPacketSink(std::function<bool(const UCharBuffer&)> sink) { m_sink = std::move(sink); }

bool DataTransfer::writeBlock(const QList<CmdCode>& cmds, const void* data, int length, CmdCode* replyCode,
                              bool chunked, int timeout)
{
    return transact(cmds, UCharBuffer(), true, length, const_cast<void*>(data), replyCode, chunked, timeout);
}

bool DataTransfer::writeCmd(CmdCode cmd, const void* data, int length, bool chunked, int timeout)
{
    return writeBlock(QList<CmdCode>{cmd}, data, length, nullptr, chunked, timeout);
}

bool DataTransfer::readBlock(CmdCode cmd, int length, void* buffer, bool chunked, int timeout)
{
    return transact(QList<CmdCode>{cmd}, UCharBuffer(), false, length, buffer, nullptr, chunked, timeout);
}

bool DataTransfer::exchange(CmdCode cmd, const void* data, int dataSize, int length, void* buffer, bool chunked,
                            int timeout)
{
    const UCharBuffer sendData = (data && dataSize > 0)
        ? UCharBuffer(static_cast<const char*>(data), dataSize)
        : UCharBuffer();
    return transact(QList<CmdCode>{cmd}, sendData, false, length, buffer, nullptr, chunked, timeout);
}

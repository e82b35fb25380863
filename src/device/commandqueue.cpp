#include "device/commandqueue_p.h"

#include "core/logging.h"
#include "core/timing.h"
#include "protocol/cmdrecord.h"
#include "usb/datatransfer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <utility>

using namespace QueueSupport;

namespace {

constexpr int kQueueReloadMs = 1000;
// How often a live parameter write that was never acknowledged is queued again while the
// amplifier stays open (each time with the engine's three sends).
constexpr int kLiveWriteRequeues = 2;

} // namespace

QEvent::Type QueueSupport::queueEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType(1002));
    return type;
}

QueuedCmdPtr CommandQueue::enqueue(DSPDevice* dev, CmdCode cmd, const void* data, int size)
{
    auto c = QueuedCmdPtr::create();
    c->cmd = cmd;
    if (data && size > 0)
        c->payload = QByteArray(static_cast<const char*>(data), size);
    c->id = ++s_counter;
    c->dev = dev;
    ++s_enqueued;
    s_queue.append(c);
    QCoreApplication::postEvent(dev, new QEvent(queueEventType()));
    return c;
}

void CommandQueue::drain()
{
    while (!s_inFlight && !s_queue.isEmpty()) {
        QueuedCmdPtr c = s_queue.first();
        DSPDevice* dev = c->dev;
        if (!dev || !dev->m_handle) {
            complete(c, false);
            continue;
        }
        if (c->fence) {
            const std::function<void()> fence = c->fence;
            complete(c, true);
            fence();
            continue;
        }
        DataTransfer* t = dev->m_transfer;
        // The amplifier's values are being read (a load, a read for a compare): what was
        // queued after it goes out once the read is through, so the read sees the amplifier
        // as the user's earlier actions left it.
        if (t->pending(CmdReadParams) || t->pending(CmdReadDeviceBlock)) {
            QTimer::singleShot(Timing::ms(kQueueWatchMs), dev, [] { drain(); });
            return;
        }
        if (t->pending(c->cmd)) {
            // Another request of the same code is still out (not one of ours): try
            // again shortly rather than piggy-backing on it.
            QTimer::singleShot(Timing::ms(kQueueWatchMs), dev, [] { drain(); });
            return;
        }
        if (c->payload.size() > 48) {
            qCDebug(lcDevice, "sendCmd(): data size(%d) too long, max bytes:%d !!!", int(c->payload.size()), 48);
            complete(c, false);
            continue;
        }
        s_inFlight = c;
        // A one-packet request whose completion comes back through dataRecieved; the
        // caller does not wait inside the engine.
        if (!t->transact(QList<CmdCode>{c->cmd}, c->payload, false, 0, nullptr, nullptr, false,
                         kQueueReloadMs)) {
            complete(c, false);
            continue;
        }
        if (s_inFlight == c)
            dev->m_queueWatch->start(Timing::ms(kQueueWatchMs));
    }
}

void CommandQueue::whenIdle(DSPDevice* dev, std::function<void()> fn)
{
    if (!busy(dev)) {
        fn();
        return;
    }
    auto c = QueuedCmdPtr::create();
    c->id = ++s_counter;
    c->dev = dev;
    c->fence = std::move(fn);
    s_queue.append(c);
}

bool CommandQueue::acknowledge(DSPDevice* dev, CmdCode cmd)
{
    if (!s_inFlight || s_inFlight->dev != dev || s_inFlight->cmd != cmd)
        return false;
    complete(s_inFlight, true);
    return true;
}

void CommandQueue::checkInFlight(DSPDevice* dev)
{
    if (s_inFlight && s_inFlight->dev == dev && !dev->m_transfer->pending(s_inFlight->cmd))
        complete(s_inFlight, false);
}

void CommandQueue::failAll(DSPDevice* dev)
{
    const QList<QueuedCmdPtr> all = s_queue;
    for (const QueuedCmdPtr& c : all)
        if (c->dev == dev || !c->dev)
            complete(c, false);
}

void CommandQueue::deviceGone(DSPDevice* dev)
{
    const QList<QueuedCmdPtr> all = s_queue;
    for (const QueuedCmdPtr& c : all)
        if (c->dev == dev) {
            c->dev = nullptr;
            complete(c, false);
        }
}

bool CommandQueue::changingSubMix(const DSPDevice* dev)
{
    if (s_inFlight && s_inFlight->dev == dev && writesSubMixBlock(s_inFlight->cmd))
        return true;
    for (const QueuedCmdPtr& c : std::as_const(s_queue))
        if (c->dev == dev && writesSubMixBlock(c->cmd))
            return true;
    return false;
}

bool CommandQueue::busy(const DSPDevice* dev)
{
    return (s_inFlight && s_inFlight->dev == dev) || countFor(dev) > 0;
}

int CommandQueue::countFor(const DSPDevice* dev)
{
    int n = 0;
    for (const QueuedCmdPtr& c : std::as_const(s_queue))
        n += c->dev == dev ? 1 : 0;
    return n;
}

bool CommandQueue::requeue(const QueuedCmdPtr& c)
{
    if (s_cancelling || !c->dev || !c->dev->m_handle || c->loop || !isLiveWrite(c->cmd)
        || c->requeues >= kLiveWriteRequeues)
        return false;
    const quint64 record = recordOf(c->cmd, c->payload);
    for (const QueuedCmdPtr& q : std::as_const(s_queue))
        if (q != c && q->dev == c->dev && record && recordOf(q->cmd, q->payload) == record) {
            q->batches += std::exchange(c->batches, {});
            return true;  // superseded: the newer copy goes out anyway
        }
    auto again = QueuedCmdPtr::create();
    again->cmd = c->cmd;
    again->payload = c->payload;
    again->id = ++s_counter;
    again->dev = c->dev;
    again->requeues = c->requeues + 1;
    again->batches = std::exchange(c->batches, {});
    // At the head, where the unanswered one was: a scene operation or a load the user asked
    // for after this edit must not overtake it.
    s_queue.prepend(again);
    qCDebug(lcDevice, "queued command %#x not acknowledged: sent again first (%d)", unsigned(c->cmd), again->requeues);
    return true;
}

void CommandQueue::complete(QueuedCmdPtr c, bool ok)
{
    if (c->finished)
        return;
    c->finished = true;
    c->result = ok;
    s_queue.removeAll(c);
    const bool wasInFlight = s_inFlight == c;
    if (wasInFlight) {
        s_inFlight.reset();
        if (c->dev)
            c->dev->m_queueWatch->stop();
    }
    if (c->loop)
        c->loop->quit();
    if (c->dev && writesSubMixBlock(c->cmd))
        ++c->dev->m_subMixWrites;
    if (ok && c->dev && isLiveWrite(c->cmd))
        c->dev->queuedCommandAcknowledged(c->cmd, c->payload);
    if (!ok && c->dev && !c->fence && !requeue(c)) {
        // Out of sends and re-queues on an amplifier that is still open (not cancelled
        // for a load, not closed): its value is unconfirmed.
        const bool unanswered = !s_cancelling && c->dev->m_handle && isLiveWrite(c->cmd);
        c->dev->queuedCommandFailed(c->cmd, c->payload, unanswered);
    }
    for (const auto& [batch, index] : std::as_const(c->batches))
        if (batch)
            batch->complete(index, ok);
    // Continue with the next command from a fresh turn of the event loop.
    if (wasInFlight && !s_queue.isEmpty()) {
        QueuedCmdPtr next = s_queue.first();
        if (next->dev)
            QCoreApplication::postEvent(next->dev, new QEvent(queueEventType()));
        else
            complete(next, false);
    }
}

// ---- command queue ----------------------------------------------------------------------------

bool DSPDevice::sendCmdSync(CmdCode cmd, const void* data, int size)
{
    if (!m_handle || !editsAccepted(cmd)) {
        qCDebug(lcDevice) << Q_FUNC_INFO << "no device open or values not loaded, cmd" << Qt::hex << unsigned(cmd);
        collectForBatches(nullptr, cmd, data, size);
        return false;
    }
    QueuedCmdPtr c = CommandQueue::enqueue(this, cmd, data, size);
    collectForBatches(c.data(), cmd, data, size);
    if (!c->finished) {
        QEventLoop loop;
        c->loop = &loop;
        loop.exec();
        c->loop = nullptr;
    }
    return c->result;
}

bool DSPDevice::postCmd(CmdCode cmd, const void* data, int size)
{
    if (!m_handle || !editsAccepted(cmd)) {
        collectForBatches(nullptr, cmd, data, size);
        return false;
    }
    QueuedCmdPtr c = CommandQueue::enqueue(this, cmd, data, size);
    collectForBatches(c.data(), cmd, data, size);
    return true;
}

bool DSPDevice::editsAccepted(CmdCode cmd) const
{
    // A live write carries a whole record built from the tool's values: while those are not
    // the amplifier's (a load or a scene recall replaces them) it would write stale values
    // over the amplifier's. The surface is held meanwhile.
    return m_paramLoaded || !isLiveWrite(cmd);
}

bool DSPDevice::waitForQueuedCommands()
{
    bool reached = false;
    QEventLoop loop;
    CommandQueue::whenIdle(this, [&] {
        reached = true;
        loop.quit();
    });
    // A close drops the fence (and emits this).
    const QMetaObject::Connection closed = connect(this, &DSPDevice::connectStateChanged, &loop, &QEventLoop::quit);
    while (!reached && m_handle)
        loop.exec();
    disconnect(closed);
    return reached;
}

void DSPDevice::collectForBatches(QueuedCmd* c, CmdCode cmd, const void* data, int size)
{
    m_collecting.removeAll(QPointer<CommandBatch>());
    for (const QPointer<CommandBatch>& batch : std::as_const(m_collecting)) {
        const int index = batch->add(cmd, data, size);
        if (c)
            c->batches.append({batch, index});
        else
            batch->complete(index, false);
    }
}

// ---- command batches --------------------------------------------------------------------------

CommandBatch::CommandBatch(DSPDevice* dev, QObject* parent)
    : QObject(parent)
    , m_dev(dev)
{
    if (dev)
        dev->m_collecting.append(this);
    else
        m_sealed = true;
}

CommandBatch::~CommandBatch()
{
    if (m_dev)
        m_dev->m_collecting.removeAll(this);
}

int CommandBatch::add(CmdCode cmd, const void* data, int size)
{
    Entry e;
    e.cmd = cmd;
    if (data && size > 0)
        e.payload = QByteArray(static_cast<const char*>(data), size);
    m_entries.append(e);
    ++m_outstanding;
    return int(m_entries.size()) - 1;
}

void CommandBatch::complete(int index, bool ok)
{
    if (index < 0 || index >= m_entries.size() || m_entries.at(index).done)
        return;
    Entry& e = m_entries[index];
    e.done = true;
    e.acknowledged = ok;
    --m_outstanding;
    if (!ok)
        ++m_failed;
    finishIfDone();
}

void CommandBatch::seal()
{
    if (!m_sealed) {
        m_sealed = true;
        if (m_dev)
            m_dev->m_collecting.removeAll(this);
    }
    finishIfDone();
}

void CommandBatch::finishIfDone()
{
    if (!isFinished() || m_emitted)
        return;
    m_emitted = true;
    emit finished(m_failed == 0);
}

QList<int> CommandBatch::failedIndexes() const
{
    QList<int> out;
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).done && !m_entries.at(i).acknowledged)
            out.append(i);
    return out;
}

bool CommandBatch::wait()
{
    seal();
    if (!isFinished()) {
        QEventLoop loop;
        connect(this, &CommandBatch::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return allAcknowledged();
}

void DSPDevice::customEvent(QEvent* event)
{
    if (event->type() == queueEventType())
        CommandQueue::drain();
}

int DSPDevice::queuedCount() const { return CommandQueue::countFor(this); }

/*
 * Opens, reads, writes and closes one amplifier HID interface, with at most one open handle per
 * process, tracked by g_openMutex, g_anyOpen and g_openDevice. tryOpen() lists the present
 * amplifiers, picks the selected one or the first of the asked product IDs, takes its DeviceLock
 * and opens it by path. When the backend cannot enumerate, it instead tries each product ID with a
 * lock keyed on the IDs. The connection sits in an atomically swapped shared_ptr, so read() and
 * write() work on their own copy while closeLocked() resets it. write() counts reports per command
 * code for writesOf() and writesOfAtRead().
 */
#include "usb/hiddevice.h"

#include "core/devicelock.h"
#include "core/logging.h"
#include "core/timing.h"
#include "protocol/packet.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <algorithm>

namespace {
QMutex g_openMutex;
bool g_anyOpen = false;           // guarded by g_openMutex
HidDevice* g_openDevice = nullptr;  // guarded by g_openMutex
QString g_selection;              // set at start-up, before any open

// A backend's reason merged into the outcome over several tries: NoPermission before
// Failed before NotPresent.
HidOpenError worse(HidOpenError outcome, HidOpenError reason)
{
    // Example: outcome NotPresent with reason Failed gives Failed; outcome NoPermission with
    // reason Failed stays NoPermission; reason NotPresent never replaces anything.
    if (reason == HidOpenError::NoPermission
        || (reason == HidOpenError::Failed && outcome != HidOpenError::NoPermission))
        return reason;
    return outcome;
}

} // namespace

// The handle is closed before the process ends, even when its owner is never destroyed.
// The device is taken and closed under the open mutex, which its destructor (run where the
// last reference goes, possibly on a reader thread) also takes: it cannot be freed under us.
void closeOpenDeviceAtExit()
{
    // Registered as a Qt post routine on the first successful open, so it runs during
    // QCoreApplication teardown.
    QMutexLocker lock(&g_openMutex);
    if (g_openDevice)
        g_openDevice->closeLocked();
}

HidDevice::~HidDevice() { close(); }

bool HidDevice::tryOpen(int vendorId, const QList<int>& productIds, HidOpenError* why)
{
    HidOpenError outcome = HidOpenError::None;
    // A device that is already open returns None (true) without touching the lock or the backend.
    if (!isOpen()) {
        QMutexLocker lock(&g_openMutex);
        // Cleared so that heldBy() reflects only this attempt.
        m_heldBy.clear();
        {
            // The amplifier's lock is asked first: one held by another program is reported
            // as such even while this process has another amplifier open.
            outcome = HidOpenError::NotPresent;
            HidBackend* backend = HidBackend::current();
            std::unique_ptr<HidConnection> c;
            bool listed = false;
            // The list covers every family's product IDs, so a numeric selection counts the same
            // amplifiers for every caller; productIds only filters the pick.
            const QList<HidAmplifier> all = present(vendorId, amplifierProductIds(), &listed);
            if (listed) {
                // The selected amplifier, or the first of these product IDs.
                const int i = g_selection.isEmpty()
                    ? int(std::find_if(all.begin(), all.end(), [&](const HidAmplifier& a) { return productIds.contains(a.productId); }) - all.begin())
                    : find(all, g_selection);
                // A selection naming an amplifier of another product ID leaves NotPresent rather
                // than opening a different amplifier.
                if (i >= 0 && i < all.size() && productIds.contains(all[i].productId)) {
                    const HidAmplifier& amp = all[i];
                    const QString key = DeviceLock::keyFor(amp.path);
                    // m_adopted is moved out by this attempt; it is reused only when its key
                    // matches this path's key.
                    std::unique_ptr<DeviceLock> held = std::move(m_adopted);
                    if (!held || held->key() != key)
                        held = std::make_unique<DeviceLock>(key);
                    // On every path that does not open, held is destroyed at scope end, so a lock
                    // is kept only together with a handle.
                    if (!held->tryLock()) {
                        outcome = HidOpenError::Held;
                        m_heldBy = held->holder();
                    } else if (g_anyOpen) {
                        outcome = HidOpenError::Busy;
                    } else {
                        // openPath() writes its reason straight into outcome.
                        c = backend->openPath(amp.path.toStdString(), &outcome);
                        if (c) {
                            m_lock = std::move(held);
                            m_path = amp.path;
                            m_serial = amp.serial;
                            m_productId = amp.productId;
                        }
                    }
                }
            } else {
                // Opens by IDs only: the lock is the product's.
                for (int pid : productIds) {
                    // Example: vendor 0x1234 and pid 0x0101 give the text usb-1234-0101, four
                    // zero-padded hex digits each.
                    auto held = std::make_unique<DeviceLock>(
                        DeviceLock::keyFor(QStringLiteral("usb-%1-%2").arg(vendorId, 4, 16, QLatin1Char('0')).arg(pid, 4, 16, QLatin1Char('0'))));
                    // A held product ID is skipped. Later failures do not replace Held, because
                    // the merge below is skipped; only Busy does.
                    if (!held->tryLock()) {
                        outcome = HidOpenError::Held;
                        m_heldBy = held->holder();
                        continue;
                    }
                    // Stops the loop at once, since no product ID can open while another device
                    // holds the flag.
                    if (g_anyOpen) {
                        outcome = HidOpenError::Busy;
                        break;
                    }
                    HidOpenError reason = HidOpenError::NotPresent;
                    c = backend->openChecked(static_cast<unsigned short>(vendorId), static_cast<unsigned short>(pid), &reason);
                    if (c) {
                        m_lock = std::move(held);
                        m_productId = pid;
                        break;
                    }
                    // Example over two IDs: the first fails NoPermission and the second
                    // NotPresent, giving NoPermission.
                    if (outcome != HidOpenError::Held)
                        outcome = worse(outcome, reason);
                }
            }
            if (c) {
                // Stored atomically because read() and write() load m_conn on other threads
                // without the open mutex.
                std::atomic_store(&m_conn, std::shared_ptr<HidConnection>(std::move(c)));
                m_backend = backend;
                g_anyOpen = true;
                g_openDevice = this;
                // A function-local static, so the post routine is registered once per process.
                static const bool registered = [] { qAddPostRoutine(closeOpenDeviceAtExit); return true; }();
                (void)registered;
                // Replaces any reason left by product IDs tried earlier in the loop.
                outcome = HidOpenError::None;
            }
        }
    }
    if (why)
        *why = outcome;
    return outcome == HidOpenError::None;
}

bool HidDevice::open(int vendorId, const QList<int>& productIds)
{
    // Three attempts sleep only between them: two pauses of 200 ms before Timing's scaling.
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(static_cast<unsigned long>(Timing::ms(kOpenRetryMs)));
        if (tryOpen(vendorId, productIds))
            return true;
    }
    return false;
}

void HidDevice::close()
{
    QMutexLocker lock(&g_openMutex);
    closeLocked();
}

void HidDevice::closeLocked()
{
    // Exchanging hands the connection to exactly one closer, so a second close returns here.
    // Threads that already copied m_conn keep a valid object until their copy drops.
    std::shared_ptr<HidConnection> c = std::atomic_exchange(&m_conn, std::shared_ptr<HidConnection>());
    if (!c)
        return;
    c->close();
    // exit() runs once per closed handle; with one handle per process, this follows the last
    // close.
    if (m_backend)
        m_backend->exit();
    m_backend = nullptr;
    g_anyOpen = false;
    if (g_openDevice == this)
        g_openDevice = nullptr;
    m_productId = 0;
    m_path.clear();
    m_serial.clear();
    // Dropped after the handle is closed, unless releaseLock() has already taken it.
    m_lock.reset();
}

bool HidDevice::isOpen() const { return std::atomic_load(&m_conn) != nullptr; }

int HidDevice::read(uchar* buffer, int length)
{
    std::shared_ptr<HidConnection> c = std::atomic_load(&m_conn);
    // Returns -1 for bad arguments or when not open, the same value as a device error.
    if (!c || !buffer || length <= 0)
        return -1;
    const int n = c->readTimeout(buffer, static_cast<std::size_t>(length), Timing::ms(kReadTimeoutMs));
    // min() keeps the logged bytes within the buffer.
    if (n > 0 && lcPacket().isDebugEnabled())
        qCDebug(lcPacket).noquote() << Logging::packetLine("in ", buffer, std::min(n, length));
    return n;
}

int HidDevice::write(const UCharBuffer& data)
{
    std::shared_ptr<HidConnection> c = std::atomic_load(&m_conn);
    if (!c || data.isEmpty())
        return -1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    // The packet follows the report ID.
    const quint32 code = Packet::command(bytes + 1, int(data.size()) - 1);
    // A zero code is not counted: it gets no entry in m_writing or m_writesOf.
    if (code) {
        std::lock_guard<std::mutex> lock(m_countMutex);
        // Marked as under way before the write starts, so writesOfAtRead() for a reply arriving
        // mid-write waits for it.
        ++m_writing[code];
    }
    int n;
    {
        std::lock_guard<std::mutex> lock(m_writeMutex);
        n = c->write(bytes, static_cast<std::size_t>(data.size()));
    }
    if (code) {
        {
            std::lock_guard<std::mutex> lock(m_countMutex);
            // Two threads writing the same code keep the entry until both end. It is removed at
            // zero so that contains() means a write is in flight.
            if (--m_writing[code] <= 0)
                m_writing.remove(code);
            // Only a complete write counts; a short write or -1 adds nothing.
            if (n == data.size())
                ++m_writesOf[code];
        }
        // Notified after m_countMutex is released; waiters recheck their predicate.
        m_written.notify_all();
    }
    if (lcPacket().isDebugEnabled())
        qCDebug(lcPacket).noquote() << Logging::packetLine("out", bytes, static_cast<int>(data.size()))
                                           + (n == data.size() ? QString() : QStringLiteral(" (write failed)"));
    return n;
}

int HidDevice::productId() const { return m_productId; }

quint32 HidDevice::writesOf(quint32 code) const
{
    std::lock_guard<std::mutex> lock(m_countMutex);
    return m_writesOf.value(code, 0);
}

quint32 HidDevice::writesOfAtRead(quint32 code) const
{
    std::unique_lock<std::mutex> lock(m_countMutex);
    // On time-out the count is returned without the write still under way.
    m_written.wait_for(lock, std::chrono::milliseconds(kWriteWaitMs), [&] { return !m_writing.contains(code); });
    return m_writesOf.value(code, 0);
}

bool HidDevice::anyOpen()
{
    QMutexLocker lock(&g_openMutex);
    return g_anyOpen;
}

QString HidDevice::path() const { return m_path; }

QString HidDevice::serial() const { return m_serial; }

QString HidDevice::heldBy() const { return m_heldBy; }

std::unique_ptr<DeviceLock> HidDevice::releaseLock()
{
    QMutexLocker lock(&g_openMutex);
    // closeLocked() then finds m_lock null, so the lock outlives the handle in the caller's hands.
    return std::move(m_lock);
}

void HidDevice::adoptLock(std::unique_ptr<DeviceLock> lock)
{
    QMutexLocker locker(&g_openMutex);
    // Kept until the next tryOpen() that gets past the process-wide open check, which moves it
    // out.
    m_adopted = std::move(lock);
}

const QList<int>& HidDevice::amplifierProductIds()
{
    static const QList<int> ids{0x0101, 0x0102, 0x0103};
    return ids;
}

QList<HidAmplifier> HidDevice::present(int vendorId, const QList<int>& productIds, bool* ok)
{
    std::vector<HidDeviceInfo> found;
    // When this returns false, found may stay empty; ok tells the caller the list cannot be
    // trusted.
    const bool listed = HidBackend::current()->enumerateDevices(static_cast<unsigned short>(vendorId), found);
    if (ok)
        *ok = listed;
    QList<HidAmplifier> list;
    for (const HidDeviceInfo& d : found) {
        const QString path = QString::fromStdString(d.path);
        // Entries of another vendor, of another product ID or without a path are dropped.
        if (d.vendorId != vendorId || !productIds.contains(d.productId) || path.isEmpty())
            continue;
        // An amplifier with several interfaces is listed once.
        if (std::any_of(list.cbegin(), list.cend(), [&](const HidAmplifier& a) { return a.path == path; }))
            continue;
        list.append({path, d.productId, QString::fromStdString(d.serial)});
    }
    // Sorting by path keeps find()'s numbers stable between calls; each path keeps the serial of
    // its first listed interface.
    std::sort(list.begin(), list.end(), [](const HidAmplifier& a, const HidAmplifier& b) { return a.path < b.path; });
    return list;
}

int HidDevice::find(const QList<HidAmplifier>& list, const QString& text)
{
    // Empty text never matches, even though an amplifier may have an empty serial.
    if (text.isEmpty())
        return -1;
    // Matching order is path, then serial, then a 1-based number. Example: text "2" with three
    // amplifiers gives index 1, unless a path or serial equals "2".
    for (int i = 0; i < list.size(); ++i)
        if (list[i].path == text)
            return i;
    for (int i = 0; i < list.size(); ++i)
        if (!list[i].serial.isEmpty() && list[i].serial == text)
            return i;
    bool isNumber = false;
    const int n = text.toInt(&isNumber);
    // Out-of-range numbers, such as 0 or 4 with three amplifiers, give -1.
    return isNumber && n >= 1 && n <= list.size() ? n - 1 : -1;
}

void HidDevice::setSelection(const QString& text)
{
    QMutexLocker lock(&g_openMutex);
    // Taken under the open mutex, which tryOpen() also holds while it reads g_selection.
    g_selection = text;
}

QString HidDevice::selection()
{
    QMutexLocker lock(&g_openMutex);
    return g_selection;
}

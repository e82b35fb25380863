#include "usb/hiddevice.h"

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

} // namespace

// The handle is closed before the process ends, even when its owner is never destroyed.
// The device is taken and closed under the open mutex, which its destructor (run where the
// last reference goes, possibly on a reader thread) also takes: it cannot be freed under us.
void closeOpenDeviceAtExit()
{
    QMutexLocker lock(&g_openMutex);
    if (g_openDevice)
        g_openDevice->closeLocked();
}

HidDevice::~HidDevice() { close(); }

bool HidDevice::tryOpen(int vendorId, const QList<int>& productIds, HidOpenError* why)
{
    HidOpenError outcome = HidOpenError::None;
    if (!isOpen()) {
        QMutexLocker lock(&g_openMutex);
        if (g_anyOpen) {
            outcome = HidOpenError::Busy;
        } else {
            outcome = HidOpenError::NotPresent;
            HidBackend* backend = HidBackend::current();
            for (int pid : productIds) {
                HidOpenError reason = HidOpenError::NotPresent;
                std::unique_ptr<HidConnection> c = backend->openChecked(static_cast<unsigned short>(vendorId),
                                                                        static_cast<unsigned short>(pid), &reason);
                if (c) {
                    std::atomic_store(&m_conn, std::shared_ptr<HidConnection>(std::move(c)));
                    m_backend = backend;
                    m_productId = pid;
                    g_anyOpen = true;
                    g_openDevice = this;
                    static const bool registered = [] { qAddPostRoutine(closeOpenDeviceAtExit); return true; }();
                    (void)registered;
                    outcome = HidOpenError::None;
                    break;
                }
                if (reason == HidOpenError::NoPermission
                    || (reason == HidOpenError::Failed && outcome != HidOpenError::NoPermission))
                    outcome = reason;
            }
        }
    }
    if (why)
        *why = outcome;
    return outcome == HidOpenError::None;
}

bool HidDevice::open(int vendorId, const QList<int>& productIds)
{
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
    std::shared_ptr<HidConnection> c = std::atomic_exchange(&m_conn, std::shared_ptr<HidConnection>());
    if (!c)
        return;
    c->close();
    if (m_backend)
        m_backend->exit();
    m_backend = nullptr;
    g_anyOpen = false;
    if (g_openDevice == this)
        g_openDevice = nullptr;
    m_productId = 0;
}

bool HidDevice::isOpen() const { return std::atomic_load(&m_conn) != nullptr; }

int HidDevice::read(uchar* buffer, int length)
{
    std::shared_ptr<HidConnection> c = std::atomic_load(&m_conn);
    if (!c || !buffer || length <= 0)
        return -1;
    const int n = c->readTimeout(buffer, static_cast<std::size_t>(length), Timing::ms(kReadTimeoutMs));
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
    if (code) {
        std::lock_guard<std::mutex> lock(m_countMutex);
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
            if (--m_writing[code] <= 0)
                m_writing.remove(code);
            if (n == data.size())
                ++m_writesOf[code];
        }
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
    m_written.wait_for(lock, std::chrono::milliseconds(kWriteWaitMs), [&] { return !m_writing.contains(code); });
    return m_writesOf.value(code, 0);
}

bool HidDevice::anyOpen()
{
    QMutexLocker lock(&g_openMutex);
    return g_anyOpen;
}

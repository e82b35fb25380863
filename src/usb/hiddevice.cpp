#include "usb/hiddevice.h"

#include "core/timing.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

namespace {
QMutex g_openMutex;
bool g_anyOpen = false;           // guarded by g_openMutex
HidDevice* g_openDevice = nullptr;  // guarded by g_openMutex
constexpr int kOpenAttempts = 3;
constexpr int kOpenRetryMs = 200;

// The handle is closed before the process ends, even when its owner is never destroyed.
void closeAtExit()
{
    HidDevice* dev = nullptr;
    {
        QMutexLocker lock(&g_openMutex);
        dev = g_openDevice;
    }
    if (dev)
        dev->close();
}
} // namespace

HidDevice::~HidDevice() { close(); }

bool HidDevice::open(int vendorId, const QList<int>& productIds)
{
    if (isOpen())
        return true;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        {
            QMutexLocker lock(&g_openMutex);
            if (!g_anyOpen) {
                HidBackend* backend = HidBackend::current();
                for (int pid : productIds) {
                    std::unique_ptr<HidConnection> c = backend->open(static_cast<unsigned short>(vendorId),
                                                                     static_cast<unsigned short>(pid));
                    if (c) {
                        std::atomic_store(&m_conn, std::shared_ptr<HidConnection>(std::move(c)));
                        m_backend = backend;
                        m_productId = pid;
                        g_anyOpen = true;
                        g_openDevice = this;
                        static const bool registered = [] { qAddPostRoutine(closeAtExit); return true; }();
                        (void)registered;
                        break;
                    }
                }
            }
        }
        if (isOpen())
            return true;
        QThread::msleep(static_cast<unsigned long>(Timing::ms(kOpenRetryMs)));
    }
    return false;
}

void HidDevice::close()
{
    QMutexLocker lock(&g_openMutex);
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
    return c->readTimeout(buffer, static_cast<std::size_t>(length), Timing::ms(kReadTimeoutMs));
}

int HidDevice::write(const UCharBuffer& data)
{
    std::shared_ptr<HidConnection> c = std::atomic_load(&m_conn);
    if (!c || data.isEmpty())
        return -1;
    return c->write(reinterpret_cast<const unsigned char*>(data.constData()), static_cast<std::size_t>(data.size()));
}

int HidDevice::productId() const { return m_productId; }

bool HidDevice::anyOpen()
{
    QMutexLocker lock(&g_openMutex);
    return g_anyOpen;
}

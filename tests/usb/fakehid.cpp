/*
 * An in-memory HID link for tests. FakeBackend::open hands out a FakeConnection that forwards
 * write, readTimeout and close to a shared FakeLink, which the test reaches through the backend's
 * link member to push input reports, unplug it or read its counters. The queue and the closed and
 * unplugged flags are guarded by one mutex, and the condition variable wakes blocked readers on
 * push, unplug and close.
 */
#include "fakehid.h"

#include <chrono>
#include <cstring>

void FakeLink::push(const QByteArray& inputReport)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_in.push_back(inputReport);
    m_cv.notify_all();
}

void FakeLink::unplug()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unplugged = true;
    m_cv.notify_all();
}

bool FakeLink::closed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

int FakeLink::write(const unsigned char* data, std::size_t length)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Once closed or unplugged, writes fail with -1 without being counted or reaching onWrite.
        if (m_closed || m_unplugged)
            return -1;
    }
    ++writes;
    // The hook runs outside the lock, so it may push replies into this same link without
    // deadlocking on the non-recursive mutex.
    if (onWrite)
        onWrite(*this, QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(length)));
    return static_cast<int>(length);
}

int FakeLink::read(unsigned char* data, std::size_t length, int ms)
{
    ++readsStarted;
    ++readsInFlight;
    // Decrements readsInFlight on every return path, the early failReads one included.
    struct Leave {
        std::atomic<int>& n;
        ~Leave() { --n; }
    } leave{readsInFlight};
    // Consumes one failure atomically; with failReads at 2, the next two reads return -1 at once.
    for (int n = failReads.load(); n > 0; n = failReads.load())
        if (failReads.compare_exchange_weak(n, n - 1))
            return -1;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_closed || m_unplugged || !m_in.empty(); });
    // Closing or unplugging wins over queued reports; a timeout with nothing queued returns 0.
    if (m_closed || m_unplugged)
        return -1;
    if (m_in.empty())
        return 0;
    const QByteArray r = m_in.front();
    m_in.pop_front();
    // A report longer than the buffer is cut, and its rest is lost.
    const std::size_t n = std::min(length, static_cast<std::size_t>(r.size()));
    std::memcpy(data, r.constData(), n);
    return static_cast<int>(n);
}

void FakeLink::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    m_cv.notify_all();
}

namespace {
class FakeConnection : public HidConnection
{
public:
    explicit FakeConnection(std::shared_ptr<FakeLink> l) : m_link(std::move(l)) {}
    int write(const unsigned char* d, std::size_t n) override { return m_link->write(d, n); }
    int readTimeout(unsigned char* d, std::size_t n, int ms) override { return m_link->read(d, n, ms); }
    void close() override { m_link->close(); }

private:
    std::shared_ptr<FakeLink> m_link;
};
} // namespace

std::unique_ptr<HidConnection> FakeBackend::open(unsigned short vendorId, unsigned short productId)
{
    ++opens;
    // A refused open still counts in opens.
    if (vendorId != 0x2018 || !present.count(productId))
        return nullptr;
    // Each open replaces link, and the hook is copied now, so later changes to onWrite miss this
    // link.
    link = std::make_shared<FakeLink>();
    link->onWrite = onWrite;
    return std::make_unique<FakeConnection>(link);
}

void FakeBackend::setHotplugCallback(HotplugCallback cb)
{
    std::lock_guard<std::mutex> lock(m_cbMutex);
    m_cb = std::move(cb);
}

void FakeBackend::announce(bool arrived, unsigned short vid, unsigned short pid)
{
    // The callback runs under the lock, so it must not call back into this backend.
    std::lock_guard<std::mutex> lock(m_cbMutex);
    if (m_cb)
        m_cb(arrived, vid, pid);
}

bool FakeBackend::hasCallback()
{
    std::lock_guard<std::mutex> lock(m_cbMutex);
    return static_cast<bool>(m_cb);
}

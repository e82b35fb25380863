#include "standin/standinbackend.h"

#include "standin/standinamp.h"
#include "standin/standincore_p.h"

// Shared with the amplifiers' listeners, which may run a moment after the backend is gone:
// the callback is called and replaced under this mutex only.
struct StandinBackend::Hub
{
    std::mutex mutex;
    HotplugCallback callback;

    void deliver(bool arrived, unsigned short vid, unsigned short pid)
    {
        std::lock_guard<std::mutex> lk(mutex);
        if (callback)
            callback(arrived, vid, pid);
    }
};

// The Hub lives in a shared_ptr so that listeners can hold it weakly.
StandinBackend::StandinBackend() : m_hub(std::make_shared<Hub>()) {}

StandinBackend::~StandinBackend()
{
    {
        // The callback is cleared first. Because deliver holds this same mutex, any delivery
        // already running has finished by the time the assignment is made.
        std::lock_guard<std::mutex> lk(m_hub->mutex);
        m_hub->callback = nullptr;
    }
    std::lock_guard<std::mutex> lk(m_mutex);
    // A destroyed amplifier makes lock() yield null here.
    for (Entry& e : m_amps)
        standinRemoveListener(e.core.lock(), e.listenerId);
}

void StandinBackend::addAmp(StandinAmp* amp)
{
    if (!amp)
        return;
    // The listener captures the Hub weakly, because the amplifier may call it after this backend
    // is gone.
    std::weak_ptr<Hub> hub = m_hub;
    const int id = amp->addPlugListener([hub](bool arrived, unsigned short vid, unsigned short pid) {
        if (std::shared_ptr<Hub> h = hub.lock())
            h->deliver(arrived, vid, pid);
    });
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        const StandinConfig& cfg = amp->config();
        // m_added counts every add, including amplifiers removed later, so generated names are not
        // reused. For example, the third add with an empty path is listed as "standin-3".
        ++m_added;
        const std::string path = cfg.path.isEmpty() ? "standin-" + std::to_string(m_added) : cfg.path.toStdString();
        m_amps.push_back({ amp->core(), id, path, cfg.serial.toStdString() });
    }
    // Delivery happens after m_mutex is released. setHotplugCallback takes the hub mutex and then
    // m_mutex, so delivering while holding m_mutex would reverse that order. deliver does nothing
    // when no callback is set.
    if (amp->isPlugged())
        m_hub->deliver(true, amp->vendorId(), amp->productId());
}

void StandinBackend::removeAmp(StandinAmp* amp)
{
    if (!amp)
        return;
    std::lock_guard<std::mutex> lk(m_mutex);
    const std::shared_ptr<StandinCore> core = amp->core();
    for (auto it = m_amps.begin(); it != m_amps.end();) {
        const std::shared_ptr<StandinCore> c = it->core.lock();
        // Each pass also drops entries whose amplifier is gone, and removes every entry of the
        // same core, not only the first.
        if (!c || c == core) {
            standinRemoveListener(c, it->listenerId);
            it = m_amps.erase(it);
        } else {
            ++it;
        }
    }
}

std::unique_ptr<HidConnection> StandinBackend::open(unsigned short vendorId, unsigned short productId)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    for (Entry& e : m_amps) {
        // The first entry in registration order whose amplifier is plugged with these IDs wins.
        if (std::unique_ptr<HidConnection> c = standinOpen(e.core.lock(), vendorId, productId)) {
            ++m_opens;
            return c;
        }
    }
    return nullptr;
}

void StandinBackend::setHotplugCallback(HotplugCallback cb)
{
    std::lock_guard<std::mutex> hubLock(m_hub->mutex);
    m_hub->callback = std::move(cb);
    // Clearing the callback announces nothing.
    if (!m_hub->callback)
        return;
    // Amplifiers already on the bus are announced to a new listener, so that it counts
    // them before their first removal.
    std::lock_guard<std::mutex> lk(m_mutex);
    // This runs with the hub mutex held, so concurrent deliveries wait until the announcements are
    // done. A callback that calls setHotplugCallback would block on the non-recursive mutex.
    for (Entry& e : m_amps) {
        unsigned short vid = 0, pid = 0;
        if (standinPlugged(e.core.lock(), &vid, &pid))
            m_hub->callback(true, vid, pid);
    }
}

bool StandinBackend::enumerate(unsigned short vendorId, std::vector<unsigned short>& productIds)
{
    // The result is always true. The list stays empty when no plugged amplifier has this vendor.
    productIds.clear();
    std::lock_guard<std::mutex> lk(m_mutex);
    for (Entry& e : m_amps) {
        unsigned short vid = 0, pid = 0;
        if (standinPlugged(e.core.lock(), &vid, &pid) && vid == vendorId)
            productIds.push_back(pid);
    }
    return true;
}

bool StandinBackend::enumerateDevices(unsigned short vendorId, std::vector<HidDeviceInfo>& devices)
{
    devices.clear();
    std::lock_guard<std::mutex> lk(m_mutex);
    for (Entry& e : m_amps) {
        HidDeviceInfo info;
        if (standinPlugged(e.core.lock(), &info.vendorId, &info.productId) && info.vendorId == vendorId) {
            info.path = e.path;
            info.serial = e.serial;
            devices.push_back(std::move(info));
        }
    }
    return true;
}

std::unique_ptr<HidConnection> StandinBackend::openPath(const std::string& path, HidOpenError* why)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    for (Entry& e : m_amps) {
        // Paths can repeat when configs share one, so an entry that is not plugged lets the search
        // continue to a later entry with the same path.
        if (e.path != path)
            continue;
        const std::shared_ptr<StandinCore> core = e.core.lock();
        unsigned short vid = 0, pid = 0;
        if (!standinPlugged(core, &vid, &pid))
            continue;
        if (std::unique_ptr<HidConnection> c = standinOpen(core, vid, pid)) {
            ++m_opens;
            if (why)
                *why = HidOpenError::None;
            return c;
        }
    }
    // NotPresent is also reported when a matching amplifier is plugged but standinOpen gives no
    // connection.
    if (why)
        *why = HidOpenError::NotPresent;
    return nullptr;
}

std::string StandinBackend::pathOf(const StandinAmp* amp) const
{
    if (!amp)
        return std::string();
    std::lock_guard<std::mutex> lk(m_mutex);
    const std::shared_ptr<StandinCore> core = amp->core();
    for (const Entry& e : m_amps)
        if (e.core.lock() == core)
            return e.path;
    return std::string();
}

int StandinBackend::openCount() const
{
    std::lock_guard<std::mutex> lk(m_mutex);
    // This counts successful opens from both open and openPath.
    return m_opens;
}

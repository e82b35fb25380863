#include "usb/hidwatcher.h"

#include "core/timing.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <mutex>

#include "usb/hiddevice.h"

// The udev monitor and the sysfs scan exist only in builds with libudev (Linux). Builds
// without it find amplifiers as Windows and macOS builds do: by asking the HID backend for
// the present devices about once a second.
#if defined(Q_OS_LINUX) && defined(TAVO_WITH_UDEV)
#define TAVO_UDEV_MONITOR 1
#include <libudev.h>
#endif

namespace {
constexpr unsigned short kProducts[3] = {0x0101, 0x0102, 0x0103};

int productIndex(unsigned short pid)
{
    for (int i = 0; i < 3; ++i)
        if (kProducts[i] == pid)
            return i;
    return -1;
}

// Bit of a product's family: 0x0101 and 0x0102 the 8x12 family (bit 0), 0x0103 the
// 16x16 family (bit 1).
int familyBit(unsigned short pid)
{
    return pid == 0x0103 ? 2 : (pid == 0x0101 || pid == 0x0102) ? 1 : 0;
}

#ifdef TAVO_UDEV_MONITOR
int scanSystem(unsigned short vendorId);
#endif
} // namespace

// Backend callbacks arrive on any thread; they reach the watcher only through this relay,
// which the watcher disconnects under its mutex before it goes away.
struct HidWatcher::Relay
{
    std::mutex mutex;
    HidWatcher* watcher = nullptr;
};

HidWatcher::HidWatcher(unsigned short vendorId, HidWatcherBase* parent)
    : HidWatcherBase(parent)
    , m_vendorId(vendorId)
    , m_relay(std::make_shared<Relay>())
{
    const QString fmt = QStringLiteral("VID_%1&PID_%2");
    auto name = [&](unsigned short pid) {
        return fmt.arg(vendorId, 4, 16, QLatin1Char('0')).arg(pid, 4, 16, QLatin1Char('0'));
    };
    m_listA << name(0x0101) << name(0x0102);
    m_listB << name(0x0103);
    m_relay->watcher = this;
#ifdef Q_OS_WIN
    setAttribute(Qt::WA_DontShowOnScreen);
    // The device-interface notification registration of the native window belongs here
    // (HID interface class {4D1E55B2-F16F-11CF-88CB-001111000030}); its message handler
    // passes each interface name to processInterfaceName().
#endif
    attachBackend(HidBackend::current());
    startMonitor();
    // Notices may never come although a monitor exists (containers, sandboxed desktops):
    // whatever the sources above, the present devices are looked at about once a second.
    setPolling(true);
}

HidWatcher::~HidWatcher()
{
    {
        std::lock_guard<std::mutex> lock(m_relay->mutex);
        m_relay->watcher = nullptr;
    }
    if (m_backend)
        m_backend->setHotplugCallback(nullptr);
    stopMonitor();
}

void HidWatcher::attachBackend(HidBackend* backend)
{
    if (m_backend == backend)
        return;
    if (m_backend)
        m_backend->setHotplugCallback(nullptr);
    m_backend = backend;
    ++m_backendGeneration;
    for (int& c : m_backendCount)
        c = 0;
    if (!backend)
        return;
    std::shared_ptr<Relay> relay = m_relay;
    const int generation = m_backendGeneration;
    backend->setHotplugCallback([relay, generation](bool arrived, unsigned short vid, unsigned short pid) {
        std::lock_guard<std::mutex> lock(relay->mutex);
        HidWatcher* w = relay->watcher;
        if (!w)
            return;
        // Posted while the relay is locked: the watcher cannot be destroyed meanwhile,
        // and a posted call dies with its target.
        QMetaObject::invokeMethod(
            w,
            [w, arrived, vid, pid, generation] {
                // Still queued when its backend was detached: not ours any more.
                if (vid != w->m_vendorId || generation != w->m_backendGeneration)
                    return;
                const int i = productIndex(pid);
                if (i < 0)
                    return;
                int& count = w->m_backendCount[i];
                if (arrived) {
                    if (count++ == 0)
                        w->emitFor(true, pid);
                } else if (count > 0) {
                    if (--count == 0)
                        w->emitFor(false, pid);
                }
            },
            Qt::QueuedConnection);
    });
}

void HidWatcher::processInterfaceName(bool arrival, const QString& interfaceName)
{
    for (const QString& m : std::as_const(m_listA)) {
        if (interfaceName.contains(m, Qt::CaseSensitive)) {
            if (arrival)
                emit i8o12DevConnected();
            else
                emit i8o12DevRemoved();
            break;
        }
    }
    for (const QString& m : std::as_const(m_listB)) {
        if (interfaceName.contains(m, Qt::CaseSensitive)) {
            if (arrival)
                emit i16o16DevConnected();
            else
                emit i16o16DevRemoved();
            break;
        }
    }
}

void HidWatcher::processInterface(bool arrival, const QString& node, const QString& parent,
                                  unsigned short vendorId, unsigned short productId)
{
    if (arrival) {
        if (vendorId != m_vendorId || productIndex(productId) < 0 || m_nodes.contains(node))
            return;
        m_nodes.insert(node, qMakePair(parent, productId));
        QSet<QString>& set = m_parents[parent];
        set.insert(node);
        if (set.size() == 1)
            emitFor(true, productId);
    } else {
        // Removal events carry no IDs any more: they are known from the arrival.
        auto it = m_nodes.find(node);
        if (it == m_nodes.end())
            return;
        const QString par = it->first;
        const unsigned short pid = it->second;
        m_nodes.erase(it);
        auto pit = m_parents.find(par);
        if (pit == m_parents.end())
            return;
        pit->remove(node);
        if (pit->isEmpty()) {
            m_parents.erase(pit);
            emitFor(false, pid);
        }
    }
}

int HidWatcher::presentFamilies() const
{
    std::vector<unsigned short> pids;
    if (HidBackend* backend = HidBackend::current(); backend && backend->enumerate(m_vendorId, pids)) {
        int mask = 0;
        for (unsigned short pid : pids)
            mask |= familyBit(pid);
        return mask;
    }
#ifdef TAVO_UDEV_MONITOR
    return scanSystem(m_vendorId);
#else
    return -1;
#endif
}

void HidWatcher::verifyPresence(bool family16x16)
{
    const int bit = family16x16 ? 2 : 1;
    const int present = presentFamilies();
    if (present < 0 || (present & bit))
        return;
    qDebug("HidWatcher: the %s amplifier no longer enumerates: removed", family16x16 ? "16x16" : "8x12");
    forgetFamily(family16x16);
    emitFor(false, family16x16 ? 0x0103 : 0x0101);
}

// A family found gone without a notice: whatever is remembered of it goes, so that its next
// arrival is announced and a late removal notice finds nothing to remove.
void HidWatcher::forgetFamily(bool family16x16)
{
    const int bit = family16x16 ? 2 : 1;
    for (auto it = m_nodes.begin(); it != m_nodes.end();) {
        if (familyBit(it->second) == bit) {
            auto pit = m_parents.find(it->first);
            if (pit != m_parents.end()) {
                pit->remove(it.key());
                if (pit->isEmpty())
                    m_parents.erase(pit);
            }
            it = m_nodes.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < 3; ++i)
        if (familyBit(kProducts[i]) == bit)
            m_backendCount[i] = 0;
    m_polledFamilies &= ~bit;
}

void HidWatcher::setPolling(bool on)
{
    if (on == polling())
        return;
    if (!on) {
        delete m_pollTimer;
        m_pollTimer = nullptr;
        return;
    }
    const int present = presentFamilies();
    m_polledFamilies = present < 0 ? 0 : present;
    m_pollTimer = new QTimer(this);
    connect(m_pollTimer, &QTimer::timeout, this, &HidWatcher::pollOnce);
    m_pollTimer->start(Timing::ms(kPollMs));
}

bool HidWatcher::polling() const { return m_pollTimer != nullptr; }

void HidWatcher::pollOnce()
{
    const int present = presentFamilies();
    if (present < 0)
        return;
    int arrived = present & ~m_polledFamilies;
    m_polledFamilies = present;
    if (!HidDevice::anyOpen()) {
        // No amplifier is open: every family present is announced again, whether or not
        // an arrival was heard (or missed) before; an open attempt that finds one already
        // opening or open does nothing.
        arrived = present;
    } else if (m_monitor || (m_backend && m_backend->reportsHotplug())) {
        arrived = 0;  // while one is open, arrivals come as notices
    }
    if (arrived & 1)
        emitFor(true, 0x0101);
    if (arrived & 2)
        emitFor(true, 0x0103);
}

void HidWatcher::emitFor(bool arrival, unsigned short productId)
{
    if (productId == 0x0103) {
        if (arrival)
            emit i16o16DevConnected();
        else
            emit i16o16DevRemoved();
    } else if (productId == 0x0101 || productId == 0x0102) {
        if (arrival)
            emit i8o12DevConnected();
        else
            emit i8o12DevRemoved();
    }
}

#ifdef TAVO_UDEV_MONITOR
namespace {
bool hexAttr(udev_device* dev, const char* name, unsigned short& out)
{
    const char* v = udev_device_get_sysattr_value(dev, name);
    if (!v)
        return false;
    bool ok = false;
    const uint n = QByteArray(v).trimmed().toUInt(&ok, 16);
    if (!ok || n > 0xFFFF)
        return false;
    out = static_cast<unsigned short>(n);
    return true;
}

// Vendor, product and the identity of the physical device for one hidraw node: the parent
// USB device when there is one, otherwise the HID device's HID_ID ("bus:vendor:product").
bool identify(udev_device* hidraw, QString& parent, unsigned short& vid, unsigned short& pid)
{
    if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_device")) {
        if (hexAttr(usb, "idVendor", vid) && hexAttr(usb, "idProduct", pid)) {
            parent = QString::fromLocal8Bit(udev_device_get_syspath(usb));
            return true;
        }
    }
    if (udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr)) {
        const QList<QByteArray> parts = QByteArray(udev_device_get_property_value(hid, "HID_ID")).split(':');
        if (parts.size() == 3) {
            bool ok1 = false, ok2 = false;
            const uint v = parts[1].toUInt(&ok1, 16);
            const uint p = parts[2].toUInt(&ok2, 16);
            if (ok1 && ok2 && v <= 0xFFFF && p <= 0xFFFF) {
                vid = static_cast<unsigned short>(v);
                pid = static_cast<unsigned short>(p);
                parent = QString::fromLocal8Bit(udev_device_get_syspath(hid));
                return true;
            }
        }
    }
    return false;
}

// Calls f(device, parent, vid, pid) for every hidraw interface present now whose USB parent
// could be identified; false when the list could not be made.
template <typename F>
bool forEachHidraw(udev* u, F f)
{
    udev_enumerate* en = udev_enumerate_new(u);
    if (!en)
        return false;
    udev_enumerate_add_match_subsystem(en, "hidraw");
    udev_enumerate_scan_devices(en);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(en))
    {
        udev_device* dev = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
        if (!dev)
            continue;
        QString parent;
        unsigned short vid = 0, pid = 0;
        if (identify(dev, parent, vid, pid))
            f(dev, parent, vid, pid);
        udev_device_unref(dev);
    }
    udev_enumerate_unref(en);
    return true;
}

// The families of this vendor whose hidraw interfaces exist now (sysfs, no daemon needed).
int scanSystem(unsigned short vendorId)
{
    udev* u = udev_new();
    if (!u)
        return -1;
    int mask = 0;
    const bool listed = forEachHidraw(u, [&](udev_device*, const QString&, unsigned short vid, unsigned short pid) {
        if (vid == vendorId)
            mask |= familyBit(pid);
    });
    udev_unref(u);
    return listed ? mask : -1;
}
} // namespace

void HidWatcher::startMonitor()
{
    m_udev = udev_new();
    if (!m_udev) {
        qDebug("HidWatcher: udev unavailable, no hot-plug notices");
        return;
    }
    // Events processed by udev (permissions applied) when its daemon runs; the kernel's own
    // events otherwise (containers, minimal systems).
    const bool daemon = QFileInfo::exists(QStringLiteral("/run/udev/control"));
    m_monitor = udev_monitor_new_from_netlink(m_udev, daemon ? "udev" : "kernel");
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) < 0
        || udev_monitor_enable_receiving(m_monitor) < 0) {
        qDebug("HidWatcher: cannot monitor hidraw devices");
        stopMonitor();
        return;
    }
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readMonitor(); });
    enumerateExisting();
}

void HidWatcher::stopMonitor()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    m_monitor = nullptr;
    if (m_udev)
        udev_unref(m_udev);
    m_udev = nullptr;
}

// Interfaces present at start-up are remembered silently (the device objects open those
// themselves), so that their removal is recognised later.
void HidWatcher::enumerateExisting()
{
    forEachHidraw(m_udev, [this](udev_device* dev, const QString& parent, unsigned short vid, unsigned short pid) {
        if (vid != m_vendorId || productIndex(pid) < 0)
            return;
        const QString node = QString::fromLocal8Bit(udev_device_get_syspath(dev));
        m_nodes.insert(node, qMakePair(parent, pid));
        m_parents[parent].insert(node);
    });
}

void HidWatcher::readMonitor()
{
    while (m_monitor) {
        udev_device* dev = udev_monitor_receive_device(m_monitor);
        if (!dev)
            return;
        const QByteArray action(udev_device_get_action(dev));
        const QString node = QString::fromLocal8Bit(udev_device_get_syspath(dev));
        if (action == "add") {
            QString parent;
            unsigned short vid = 0, pid = 0;
            if (identify(dev, parent, vid, pid))
                processInterface(true, node, parent, vid, pid);
        } else if (action == "remove") {
            processInterface(false, node, QString(), 0, 0);
        }
        udev_device_unref(dev);
    }
}
#else
void HidWatcher::startMonitor() {}
void HidWatcher::stopMonitor() {}
void HidWatcher::enumerateExisting() {}
void HidWatcher::readMonitor() {}
#endif

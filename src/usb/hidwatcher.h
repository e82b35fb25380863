#pragma once

#include "usb/hidbackend.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#ifdef Q_OS_WIN
#include <QWidget>
using HidWatcherBase = QWidget;
#else
using HidWatcherBase = QObject;
#endif

class QSocketNotifier;
class QTimer;
struct udev;
struct udev_monitor;

// Hears amplifiers of one vendor arrive and go and turns them into exactly four signals:
// product IDs 0x0101 and 0x0102 are the 8x12 family, 0x0103 the 16x16 family. One signal
// per arrival or removal of an amplifier, however many HID interfaces it has.
//
// Sources of events:
// - Linux: a libudev monitor on the "hidraw" subsystem read through a QSocketNotifier;
//   vendor and product are taken numerically from the parent USB (or HID) device.
// - Windows: device-interface notifications on a hidden native window (the watcher is a
//   never-shown QWidget there); interface names are matched by processInterfaceName().
// - A backend that knows of arrivals itself (the stand-in amplifier) through
//   HidBackend::setHotplugCallback; its callbacks may come from any thread and are queued
//   to the watcher's thread.
// Elsewhere the watcher is a plain QObject: no native window is needed.
class HidWatcher : public HidWatcherBase
{
    Q_OBJECT
public:
    // Attaches to HidBackend::current()'s hot-plug callback and, on Linux, starts the udev
    // monitor.
    explicit HidWatcher(unsigned short vendorId = 0x2018, HidWatcherBase* parent = nullptr);
    ~HidWatcher() override;

    // Listens to another backend's hot-plug callback instead (null: none).
    void attachBackend(HidBackend* backend);

    // The interface-name rule of the Windows notification path: walk "VID_%04x&PID_%04x"
    // for 0x0101, 0x0102 (first case-sensitive substring hit emits the 8x12 signal), then
    // independently for 0x0103 (the 16x16 signal).
    void processInterfaceName(bool arrival, const QString& interfaceName);

    // One HID interface (node) of a USB device (parent) came or went, with the IDs of the
    // parent. Emits when the first interface of a matching device arrives or its last one
    // goes. The udev path feeds this; tests may too.
    void processInterface(bool arrival, const QString& node, const QString& parent,
                          unsigned short vendorId, unsigned short productId);

    // Whether the udev monitor is running (Linux).
    bool monitoring() const { return m_monitor != nullptr; }

    // Called when the open amplifier of a family keeps failing to read. When none of the
    // family's devices is present any more, the family's removal signal is emitted, as a
    // removal notice would (for systems whose notices never arrive); while it is still
    // present nothing happens.
    void verifyPresence(bool family16x16);

    // Arrivals found by asking for the present devices every kPollMs (Timing-scaled)
    // instead of being told. Switched on by the constructor whatever other sources exist.
    // While no amplifier is open in the process, each poll announces every family present;
    // while one is open, only families that appeared since the last poll, and only when
    // no monitor or backend reports arrivals.
    void setPolling(bool on);
    bool polling() const;
    static constexpr int kPollMs = 1000;

    // Families present now: bit 0 the 8x12 family, bit 1 the 16x16 family. -1 when the
    // system cannot tell.
    int presentFamilies() const;

signals:
    void i8o12DevConnected();
    void i16o16DevConnected();
    void i8o12DevRemoved();
    void i16o16DevRemoved();

private:
    void emitFor(bool arrival, unsigned short productId);
    void startMonitor();
    void stopMonitor();
    void readMonitor();
    void enumerateExisting();
    void pollOnce();
    void forgetFamily(bool family16x16);

    unsigned short m_vendorId;
    QStringList m_listA;  // 8x12 match strings
    QStringList m_listB;  // 16x16 match strings
    struct Relay;
    std::shared_ptr<Relay> m_relay;   // guards backend callbacks against our destruction
    HidBackend* m_backend = nullptr;
    // node -> (parent, product ID); parent -> interface nodes present
    QHash<QString, QPair<QString, unsigned short>> m_nodes;
    QHash<QString, QSet<QString>> m_parents;
    int m_backendCount[3] = {0, 0, 0};
    int m_backendGeneration = 0;        // counts attachBackend() calls  // interfaces per product 0x0101..0x0103 from the backend

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;

    QTimer* m_pollTimer = nullptr;
    int m_polledFamilies = 0;  // families present at the last poll
};

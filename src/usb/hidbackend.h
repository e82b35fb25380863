#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The transport seam under HidDevice. Real amplifiers are reached through hidapi; the
// stand-in amplifier implements the same two interfaces in-process. Semantics follow
// hidapi's plain C API exactly, so HidDevice behaves the same over both.

// Why an open attempt returned no handle.
enum class HidOpenError {
    None,          // opened
    NotPresent,    // no interface with these IDs exists
    NoPermission,  // one exists, but the system refuses this user access to it
    Busy,          // another amplifier is open in this process (not even tried)
    Failed,        // present and accessible, but the open failed anyway
    Held,          // present, but another program holds it (its lock, see DeviceLock)
};

// One HID interface present on the system, as an enumeration reports it.
struct HidDeviceInfo
{
    std::string path;          // what openPath() takes; on Linux the hidraw node
    unsigned short vendorId = 0;
    unsigned short productId = 0;
    std::string serial;        // UTF-8; empty when the device reports no serial string
};

// One opened HID interface. Reads and writes may run concurrently on different threads
// (the reader and the writer); close() may be called from any thread and makes a blocked
// readTimeout return -1 promptly.
class HidConnection
{
public:
    virtual ~HidConnection() = default;

    // hid_write: data[0] is the report ID (0), followed by the report (64 bytes for the
    // amplifier). Returns the number of bytes written, or -1 on error.
    virtual int write(const unsigned char* data, std::size_t length) = 0;
    // hid_read_timeout: at most length bytes of one input report (without report ID).
    // Returns the bytes read, 0 on time-out, -1 on error (e.g. the device is gone).
    virtual int readTimeout(unsigned char* data, std::size_t length, int milliseconds) = 0;
    // hid_close. Idempotent.
    virtual void close() = 0;
};

class HidBackend
{
public:
    // (arrived, vendor ID, product ID) for each matching interface that comes or goes.
    using HotplugCallback = std::function<void(bool arrived, unsigned short vendorId, unsigned short productId)>;

    virtual ~HidBackend() = default;

    // hid_open(vendor, product, no serial): the first interface with these IDs, or null.
    virtual std::unique_ptr<HidConnection> open(unsigned short vendorId, unsigned short productId) = 0;
    // The same, telling why nothing was opened (why may be null). Backends that cannot tell
    // report every failure as NotPresent.
    virtual std::unique_ptr<HidConnection> openChecked(unsigned short vendorId, unsigned short productId,
                                                       HidOpenError* why)
    {
        std::unique_ptr<HidConnection> c = open(vendorId, productId);
        if (why)
            *why = c ? HidOpenError::None : HidOpenError::NotPresent;
        return c;
    }
    // hid_enumerate: every interface of this vendor present now, with path and serial.
    // False when the backend cannot tell (it then opens by IDs only).
    virtual bool enumerateDevices(unsigned short vendorId, std::vector<HidDeviceInfo>& devices)
    {
        (void)vendorId;
        (void)devices;
        return false;
    }
    // hid_open_path: the interface at a path from enumerateDevices(), telling why nothing
    // was opened (why may be null).
    virtual std::unique_ptr<HidConnection> openPath(const std::string& path, HidOpenError* why)
    {
        (void)path;
        if (why)
            *why = HidOpenError::NotPresent;
        return nullptr;
    }
    // hid_exit: called after the last handle was closed.
    virtual void exit() {}

    // Backends that know of arrivals and removals themselves (the stand-in) report them
    // here; the real system's notifications come through the watcher's own monitor.
    virtual void setHotplugCallback(HotplugCallback cb) { (void)cb; }
    // Whether setHotplugCallback() is served (arrivals and removals are reported).
    virtual bool reportsHotplug() const { return false; }
    // The product IDs of this vendor's devices present now (one entry per interface).
    // False when the backend cannot tell; the system's own device list is asked then.
    virtual bool enumerate(unsigned short vendorId, std::vector<unsigned short>& productIds)
    {
        (void)vendorId;
        (void)productIds;
        return false;
    }

    // The backend HidDevice uses: hidapi unless another one was installed. The caller keeps
    // ownership of an installed backend; installing null goes back to hidapi.
    static HidBackend* current();
    static void install(HidBackend* backend);
};

// The hidapi backend (hidraw on Linux).
HidBackend* hidapiBackend();

/*
 * Adapts hidapi to the HidBackend and HidConnection interfaces: the backend opens, enumerates and
 * explains failed opens, and each opened handle is wrapped in a connection that guards it against
 * being closed during use. Every write and every read slice calls enter() to borrow the handle and
 * count itself as a user, then leave(). close() marks the connection closing, waits until the user
 * count drops to zero, and only then closes the handle. hidapiBackend() hands out one backend
 * object for the whole process.
 */
#include "usb/hidbackend.h"

#include <hidapi.h>

#include <QString>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__unix__)
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// One hidapi handle. hidapi handles must not be closed while another thread reads or
// writes them, so every call registers itself and close() waits for the calls in flight;
// reads are cut into short slices so that a close is noticed promptly.
class HidapiConnection : public HidConnection
{
public:
    explicit HidapiConnection(hid_device* dev) : m_dev(dev) {}
    // close() is a no-op once the handle is gone, so an explicit close() followed by destruction
    // closes the handle only once.
    ~HidapiConnection() override { close(); }

    int write(const unsigned char* data, std::size_t length) override
    {
        hid_device* dev = enter();
        if (!dev)
            return -1;
        const int r = hid_write(dev, data, length);
        leave();
        return r;
    }

    int readTimeout(unsigned char* data, std::size_t length, int milliseconds) override
    {
        using Clock = std::chrono::steady_clock;
        // Negative timeouts are clamped to 0 only for the deadline; the slice choice below still
        // treats them as waiting without end.
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, milliseconds));
        // Each pass re-enters, so a close between slices makes the next enter() fail and the read
        // return -1 within about one slice. Example: 250 ms gives slices of about 100, 100 and 50
        // ms; a negative timeout repeats 100 ms slices until data, an error or a close.
        for (;;) {
            hid_device* dev = enter();
            if (!dev)
                return -1;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // Once the deadline has passed, left is clamped to 0, so the last slice only polls. A
            // timeout of 0 does exactly one such poll.
            const int slice = milliseconds < 0 ? kSliceMs : static_cast<int>(std::clamp<long long>(left, 0, kSliceMs));
            const int r = hid_read_timeout(dev, data, length, slice);
            leave();
            // A positive r is data and a negative r is a hidapi error; both end the loop at once.
            // Only an empty slice (0) is retried.
            if (r != 0 || (milliseconds >= 0 && Clock::now() >= deadline))
                return r;
        }
    }

    void close() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_dev)
            return;
        m_closing = true;
        // The wait releases m_mutex. enter() refuses new users once m_closing is set, so the count
        // can only fall here.
        m_idle.wait(lock, [this] { return m_users == 0; });
        hid_close(m_dev);
        // m_closing stays set, so every later enter() returns null and write/read return -1.
        m_dev = nullptr;
    }

private:
    static constexpr int kSliceMs = 100;

    hid_device* enter()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closing || !m_dev)
            return nullptr;
        ++m_users;
        return m_dev;
    }
    void leave()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_users == 0)
            m_idle.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_idle;
    hid_device* m_dev;
    int m_users = 0;
    bool m_closing = false;
};

class HidapiBackend : public HidBackend
{
public:
    std::unique_ptr<HidConnection> open(unsigned short vendorId, unsigned short productId) override
    {
        hid_device* dev = hid_open(vendorId, productId, nullptr);
        if (!dev)
            return nullptr;
        return std::make_unique<HidapiConnection>(dev);
    }
    std::unique_ptr<HidConnection> openChecked(unsigned short vendorId, unsigned short productId,
                                               HidOpenError* why) override
    {
        std::unique_ptr<HidConnection> c = open(vendorId, productId);
        // diagnose() runs only when the open failed, and only when the caller asked for a reason.
        if (why)
            *why = c ? HidOpenError::None : diagnose(vendorId, productId);
        return c;
    }
    void exit() override { hid_exit(); }
    bool enumerate(unsigned short vendorId, std::vector<unsigned short>& productIds) override
    {
        // Product ID 0 makes hid_enumerate match every product of the vendor. Results are
        // appended, not replacing what productIds held, and the call returns true even when
        // nothing is found.
        hid_device_info* list = hid_enumerate(vendorId, 0);
        for (hid_device_info* d = list; d; d = d->next)
            productIds.push_back(d->product_id);
        hid_free_enumeration(list);
        return true;
    }
    bool enumerateDevices(unsigned short vendorId, std::vector<HidDeviceInfo>& devices) override
    {
        hid_device_info* list = hid_enumerate(vendorId, 0);
        for (hid_device_info* d = list; d; d = d->next) {
            HidDeviceInfo info;
            info.path = d->path ? d->path : "";
            info.vendorId = d->vendor_id;
            info.productId = d->product_id;
            info.serial = utf8(d->serial_number);
            devices.push_back(std::move(info));
        }
        hid_free_enumeration(list);
        return true;
    }
    std::unique_ptr<HidConnection> openPath(const std::string& path, HidOpenError* why) override
    {
        hid_device* dev = hid_open_path(path.c_str());
        if (why)
            *why = dev ? HidOpenError::None : diagnosePath(path);
        return dev ? std::make_unique<HidapiConnection>(dev) : nullptr;
    }

private:
    static std::string utf8(const wchar_t* text)
    {
        return text ? QString::fromWCharArray(text).toStdString() : std::string();
    }
    static HidOpenError diagnosePath(const std::string& path)
    {
#if defined(__unix__)
        if (::access(path.c_str(), F_OK) != 0)
            return HidOpenError::NotPresent;
        // AT_EACCESS checks with the effective IDs. Only EACCES or EPERM count as a permission
        // problem; any other failure stays Failed.
        if (faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM))
            return HidOpenError::NoPermission;
#else
        (void)path;
#endif
        return HidOpenError::Failed;
    }
    // Why hid_open found nothing: no interface with these IDs, or one whose node this user
    // may not open (the usual case of a missing udev rule: the hidraw node belongs to root).
    static HidOpenError diagnose(unsigned short vendorId, unsigned short productId)
    {
        hid_device_info* list = hid_enumerate(vendorId, productId);
        if (!list)
            return HidOpenError::NotPresent;
        HidOpenError result = HidOpenError::Failed;
#if defined(__unix__)
        for (hid_device_info* d = list; d; d = d->next) {
            // The first interface whose node is denied makes the result NoPermission. If none is
            // denied but the device is listed, the result is Failed.
            if (d->path && faccessat(AT_FDCWD, d->path, R_OK | W_OK, AT_EACCESS) != 0
                && (errno == EACCES || errno == EPERM)) {
                result = HidOpenError::NoPermission;
                break;
            }
        }
#endif
        hid_free_enumeration(list);
        return result;
    }
};

} // namespace

HidBackend* hidapiBackend()
{
    static HidapiBackend backend;
    return &backend;
}

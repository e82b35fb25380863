#pragma once

#include "usb/hidbackend.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

// The far end of one fake HID interface: input reports queued for reads, a hook for
// written reports (called on the writing thread), unplugging.
class FakeLink
{
public:
    // Receives each written report (65 bytes, report ID first).
    std::function<void(FakeLink& link, const QByteArray& report)> onWrite;

    void push(const QByteArray& inputReport);
    void unplug();
    bool closed() const;

    int write(const unsigned char* data, std::size_t length);
    int read(unsigned char* data, std::size_t length, int ms);
    void close();

    std::atomic<int> writes{0};
    std::atomic<int> readsStarted{0};   // read() calls entered
    std::atomic<int> readsInFlight{0};  // read() calls entered and not yet returned
    std::atomic<int> failReads{0};      // the next this many read() calls fail (-1) at once

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<QByteArray> m_in;
    bool m_closed = false;
    bool m_unplugged = false;
};

class FakeBackend : public HidBackend
{
public:
    std::unique_ptr<HidConnection> open(unsigned short vendorId, unsigned short productId) override;
    void exit() override { ++exits; }
    void setHotplugCallback(HotplugCallback cb) override;
    void announce(bool arrived, unsigned short vid, unsigned short pid);
    bool hasCallback();

    std::set<unsigned short> present;  // product IDs that can be opened (vendor 0x2018)
    std::shared_ptr<FakeLink> link;    // the last link opened
    std::function<void(FakeLink&, const QByteArray&)> onWrite;
    std::atomic<int> opens{0};
    std::atomic<int> exits{0};

private:
    std::mutex m_cbMutex;
    HotplugCallback m_cb;
};

// Installs a backend for the scope of a test.
struct ScopedBackend
{
    explicit ScopedBackend(HidBackend* b) { HidBackend::install(b); }
    ~ScopedBackend() { HidBackend::install(nullptr); }
};

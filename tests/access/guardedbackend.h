#pragma once

#include "usb/hidbackend.h"

#include <QElapsedTimer>
#include <QList>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>

// A handle that reads and writes nothing.
class NullConnection : public HidConnection
{
public:
    int write(const unsigned char*, std::size_t) override { return -1; }
    int readTimeout(unsigned char*, std::size_t, int) override { return -1; }
    void close() override {}
};

// A transport that knows which amplifiers are present and which of them this user may not
// open. Present amplifiers are served by an inner backend (the stand-in) when one is given,
// otherwise by handles that carry nothing; denied ones are refused with a permission error, as hidapi's backend reports a hidraw node
// that belongs to root.
class GuardedBackend : public HidBackend
{
public:
    explicit GuardedBackend(HidBackend* inner = nullptr) : m_inner(inner) { clock.start(); }

    std::unique_ptr<HidConnection> open(unsigned short vendorId, unsigned short productId) override
    {
        return openChecked(vendorId, productId, nullptr);
    }

    std::unique_ptr<HidConnection> openChecked(unsigned short vendorId, unsigned short productId,
                                               HidOpenError* why) override
    {
        std::unique_ptr<HidConnection> c;
        HidOpenError reason = HidOpenError::NotPresent;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            attempts << qMakePair(int(productId), clock.elapsed());
        }
        if (m_inner) {
            c = m_inner->openChecked(vendorId, productId, &reason);
        } else if (vendorId == 0x2018 && present.count(productId)) {
            c = std::make_unique<NullConnection>();
            reason = HidOpenError::None;
        }
        if (c && deny.count(productId)) {
            c->close();
            c.reset();
            reason = HidOpenError::NoPermission;
        }
        if (why)
            *why = reason;
        return c;
    }

    void exit() override
    {
        if (m_inner)
            m_inner->exit();
    }
    void setHotplugCallback(HotplugCallback cb) override
    {
        if (m_inner)
            m_inner->setHotplugCallback(std::move(cb));
    }

    int attemptsOf(int productId) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const auto& a : attempts)
            n += a.first == productId ? 1 : 0;
        return n;
    }

    std::set<unsigned short> present;  // without an inner backend: what exists
    std::set<unsigned short> deny;     // present, but refused for permissions
    QList<QPair<int, qint64>> attempts;  // (product ID, ms since construction) of every open
    QElapsedTimer clock;

private:
    HidBackend* m_inner;
    mutable std::mutex m_mutex;
};

// Installs a backend for the scope of a test.
struct InstalledBackend
{
    explicit InstalledBackend(HidBackend* b) { HidBackend::install(b); }
    ~InstalledBackend() { HidBackend::install(nullptr); }
};

#pragma once

#include "usb/hidbackend.h"

#include <memory>
#include <mutex>
#include <vector>

class StandinAmp;
struct StandinCore;

// The transport seam served by stand-in amplifiers. open() hands out a connection to the
// first plugged amplifier with the asked IDs. Arrivals and removals of the amplifiers are
// reported to the hot-plug callback from the amplifier's own thread (the receiver must pass
// them on to its own thread); setting a callback, and adding a plugged amplifier while one
// is set, announces the arrival of what is already on the bus, on the caller's thread. The
// callback is never called after setHotplugCallback(nullptr) or the destructor returned;
// it must not set a callback itself. The caller keeps ownership of the amplifiers; one
// destroyed while registered is simply gone (its open handles fail), without a removal.
class StandinBackend : public HidBackend
{
public:
    StandinBackend();
    ~StandinBackend() override;
    StandinBackend(const StandinBackend&) = delete;
    StandinBackend& operator=(const StandinBackend&) = delete;

    // Registers an amplifier; its arrival is announced when it is plugged and a callback is set.
    void addAmp(StandinAmp* amp);
    void removeAmp(StandinAmp* amp);

    std::unique_ptr<HidConnection> open(unsigned short vendorId, unsigned short productId) override;
    void setHotplugCallback(HotplugCallback cb) override;
    bool reportsHotplug() const override { return true; }
    // The plugged amplifiers of this vendor.
    bool enumerate(unsigned short vendorId, std::vector<unsigned short>& productIds) override;
    bool enumerateDevices(unsigned short vendorId, std::vector<HidDeviceInfo>& devices) override;
    std::unique_ptr<HidConnection> openPath(const std::string& path, HidOpenError* why) override;
    // The path an amplifier is listed at; empty when it was not added.
    std::string pathOf(const StandinAmp* amp) const;

    int openCount() const;      // successful opens so far

private:
    struct Hub;
    struct Entry { std::weak_ptr<StandinCore> core; int listenerId; std::string path; std::string serial; };
    std::shared_ptr<Hub> m_hub;
    mutable std::mutex m_mutex;
    std::vector<Entry> m_amps;
    int m_opens = 0;
    int m_added = 0;
};

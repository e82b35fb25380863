// A stand-in amplifier behind the hidapi library: a shared library that defines the hidapi
// calls the program makes (hid_open, hid_write, hid_read_timeout, hid_close, hid_exit) and
// serves them from a 16x16 stand-in amplifier. Loaded with LD_PRELOAD, it lets the real
// program run unchanged, over its hidapi backend, against the stand-in, while this library
// times every round trip of the parameter load at the library boundary:
//
//   written   the request of chunk n enters hid_write
//   readable  its reply can be read: written + the reply latency
//   read      hid_read_timeout returns that reply to the program
//
// The tool's share of a round trip is (written of chunk n+1) - (read of chunk n), and,
// counted from when the reply became readable, (written of chunk n+1) - (readable of n).
//
// Environment: FAKEHID_LATENCY_US (reply latency, default 0), FAKEHID_STATS (file to which
// one line per finished load is appended; see time_real_load.py for its fields).
#include "standin/standinamp.h"
#include "usb/hidbackend.h"

#include <hidapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#define FAKEHID_EXPORT extern "C" __attribute__((visibility("default")))

struct hid_device_
{
    std::unique_ptr<HidConnection> conn;
};

namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned kReadParams = 0x17120053u;
constexpr int kImageWords = 16556 / 4;
constexpr int kChunks = (kImageWords + 9) / 10;

quint32 wordAt(const unsigned char* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }

struct Timeline
{
    std::mutex m;
    qint64 latencyUs = 0;
    std::vector<qint64> written = std::vector<qint64>(kChunks, -1);
    std::vector<qint64> read = std::vector<qint64>(kChunks, -1);
    qint64 t0 = 0;
    int loads = 0;

    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    }

    void reset()
    {
        std::fill(written.begin(), written.end(), -1);
        std::fill(read.begin(), read.end(), -1);
    }

    // Requests of a chunked parameter read: 64-byte packet after the report ID.
    void onWrite(const unsigned char* report, std::size_t n, qint64 t)
    {
        if (n < 1 + 24 || wordAt(report + 1 + 12) != kReadParams)
            return;
        const quint32 off = wordAt(report + 1 + 16);
        if (off % 10 != 0 || off / 10 >= quint32(kChunks))
            return;
        std::lock_guard<std::mutex> lk(m);
        if (off == 0) {
            reset();
            t0 = t;
        }
        if (written[off / 10] < 0)  // the first send counts; a resend is the tool's time too
            written[off / 10] = t;
    }

    void onRead(const unsigned char* packet, int n, qint64 t)
    {
        if (n < 24 || wordAt(packet + 12) != kReadParams)
            return;
        const quint32 off = wordAt(packet + 16);
        if (off % 10 != 0 || off / 10 >= quint32(kChunks))
            return;
        std::lock_guard<std::mutex> lk(m);
        if (read[off / 10] < 0)
            read[off / 10] = t;
        if (int(off / 10) == kChunks - 1)
            report(t);
    }

    // One line: loads latency_us total_us then, per round trip, "share_read,share_readable".
    void report(qint64 end)
    {
        const char* path = std::getenv("FAKEHID_STATS");
        if (!path || !*path)
            return;
        FILE* f = std::fopen(path, "a");
        if (!f)
            return;
        ++loads;
        std::fprintf(f, "load %d latency_us %lld total_us %.1f", loads, static_cast<long long>(latencyUs),
                     double(end - t0) / 1000.0);
        for (int i = 0; i + 1 < kChunks; ++i) {
            if (written[i + 1] < 0 || read[i] < 0 || written[i] < 0)
                continue;
            const double fromRead = double(written[i + 1] - read[i]) / 1000.0;
            const double fromReadable = double(written[i + 1] - (written[i] + latencyUs * 1000)) / 1000.0;
            std::fprintf(f, " %.2f,%.2f", fromRead, fromReadable);
        }
        std::fprintf(f, "\n");
        std::fclose(f);
    }
};

struct Bus
{
    Timeline timeline;
    StandinAmp amp{StandinConfig::for16x16()};
    Bus()
    {
        const char* lat = std::getenv("FAKEHID_LATENCY_US");
        timeline.latencyUs = lat ? std::max(0LL, std::atoll(lat)) : 0;
        amp.setLatencyUs(timeline.latencyUs);
    }
};

Bus& bus()
{
    static Bus* b = new Bus;  // lives until the process ends, after every handle
    return *b;
}

} // namespace

FAKEHID_EXPORT int hid_init(void) { return 0; }
FAKEHID_EXPORT int hid_exit(void) { return 0; }

FAKEHID_EXPORT hid_device* hid_open(unsigned short vendor_id, unsigned short product_id, const wchar_t*)
{
    StandinAmp& amp = bus().amp;
    if (vendor_id != amp.vendorId() || product_id != amp.productId())
        return nullptr;
    std::unique_ptr<HidConnection> c = amp.connect();
    if (!c)
        return nullptr;
    hid_device* d = new hid_device_;
    d->conn = std::move(c);
    return d;
}

FAKEHID_EXPORT void hid_close(hid_device* dev)
{
    if (!dev)
        return;
    dev->conn->close();
    delete dev;
}

FAKEHID_EXPORT int hid_write(hid_device* dev, const unsigned char* data, size_t length)
{
    if (!dev)
        return -1;
    bus().timeline.onWrite(data, length, Timeline::now());
    return dev->conn->write(data, length);
}

FAKEHID_EXPORT int hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds)
{
    if (!dev)
        return -1;
    const int n = dev->conn->readTimeout(data, length, milliseconds);
    if (n > 0)
        bus().timeline.onRead(data, n, Timeline::now());
    return n;
}

FAKEHID_EXPORT int hid_read(hid_device* dev, unsigned char* data, size_t length)
{
    return hid_read_timeout(dev, data, length, -1);
}

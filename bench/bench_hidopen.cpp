// How long the GUI thread is kept from its event loop while an amplifier is being opened.
// The attempts (three, 200 ms apart) run from a timer; what is left on the loop is one
// attempt at a time. Target: no stall above 20 ms.
//
// - BM_OpenAttemptHidapi: one attempt through hidapi for the 8x12 family's two product IDs
//   on this machine (with no amplifier: the enumeration of the hidraw devices and, when one
//   was found but refused, the permission check).
// - BM_OpenSequenceStall/<backend>: a whole sequence that never opens, at the real time
//   scale, with a 1 ms probe timer on the same loop; the counter max_stall_ms is the longest
//   gap between two probe ticks. Backend 0 is hidapi, 1 an amplifier that is present but
//   refused for permissions.
#include "benchmain.h"

#include "core/timing.h"
#include "usb/hidbackend.h"
#include "usb/hidopener.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>

namespace {

class RefusingBackend : public HidBackend
{
public:
    std::unique_ptr<HidConnection> open(unsigned short, unsigned short) override { return nullptr; }
    std::unique_ptr<HidConnection> openChecked(unsigned short, unsigned short, HidOpenError* why) override
    {
        if (why)
            *why = HidOpenError::NoPermission;
        return nullptr;
    }
};

void BM_OpenAttemptHidapi(benchmark::State& state)
{
    HidBackend::install(nullptr);
    HidDevice dev;
    for (auto _ : state) {
        HidOpenError why = HidOpenError::None;
        const bool opened = dev.tryOpen(0x2018, {0x0101, 0x0102}, &why);
        if (opened)
            dev.close();
        benchmark::DoNotOptimize(why);
    }
}

void BM_OpenSequenceStall(benchmark::State& state)
{
    RefusingBackend refusing;
    HidBackend::install(state.range(0) == 1 ? static_cast<HidBackend*>(&refusing) : nullptr);
    Timing::setScale(1.0);
    double worst = 0;
    for (auto _ : state) {
        HidOpener opener;
        QEventLoop loop;
        QObject::connect(&opener, &HidOpener::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        probe.start();
        opener.start(HidDevicePtr::create(), 0x2018, {0x0101, 0x0102});
        // The first attempt ran inside start(): it counts as a stall too.
        longest = std::max(longest, clock.nsecsElapsed());
        last = clock.nsecsElapsed();
        loop.exec();
        probe.stop();
        worst = std::max(worst, longest / 1e6);
    }
    state.counters["max_stall_ms"] = worst;
    HidBackend::install(nullptr);
}

BENCHMARK(BM_OpenAttemptHidapi)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_OpenSequenceStall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

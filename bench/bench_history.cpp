// Whole-tuning moves through the command queue against the stand-in amplifier:
//  - an A/B switch between slots that differ in 40 parameters, the stand-in answering each
//    command after 1 ms (goal: acknowledged in full within 1.2 x commands ms; the tool's own
//    share, the switch call that computes and queues the commands, at most 2 ms);
//  - the memory 1000 undo steps of typical edits hold (goal: at most 1 MB).
#include "benchmain.h"

#include "device/devmanager.h"
#include "device/i16o16param.h"
#include "device/i8o12param.h"
#include "model/datamanager.h"
#include "model/edithistory.h"
#include "model/tuningslots.h"
#include "usb/hidwatcher.h"

#include "standin/standinamp.h"
#include "standin/standinbackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Waits as the program's own event loop does: asleep until an event comes (a reply, a timer),
// not spinning, so the reader, writer and stand-in threads get the cores they need.
bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    QTimer tick;  // wakes the loop to look at the clock and at `done`
    tick.start(5);
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The program's objects over a 16x16 stand-in, loaded.
struct Rig
{
    StandinAmp amp{StandinConfig::for16x16()};
    StandinBackend backend;
    std::unique_ptr<DevManager> manager;
    std::unique_ptr<HidWatcher> watcher;
    std::unique_ptr<I8O12Param> dev8;
    std::unique_ptr<I16O16Param> dev16;
    DataManager* dm = nullptr;
    bool ok = false;

    explicit Rig(bool withAmp)
    {
        HidBackend::install(&backend);
        if (withAmp)
            backend.addAmp(&amp);
        manager = std::make_unique<DevManager>();
        watcher = std::make_unique<HidWatcher>(0x2018);
        watcher->attachBackend(&backend);
        dev8 = std::make_unique<I8O12Param>(watcher.get());
        dev16 = std::make_unique<I16O16Param>(watcher.get());
        dm = DataManager::createInstance(nullptr);
        ok = !withAmp || waitUntil([&] { return dev16->isParamLoaded() && dev16->isProductModelLoaded(); }, 15000);
    }
    ~Rig()
    {
        delete dm;
        dev16.reset();
        dev8.reset();
        watcher.reset();
        manager.reset();
        HidBackend::install(nullptr);
        backend.removeAmp(&amp);
    }
    bool settle() { return waitUntil([&] { return dev16->queuedCount() == 0; }, 20000); }
};

// 40 parameters: gains, EQ bands, crossovers, mix levels and delays over the 16 outputs.
void fortyEdits(DataManager* dm, DSPDevice* dev)
{
    for (int i = 0; i < 40; ++i) {
        const int chn = i % 16;
        switch (i % 5) {
        case 0: dm->setChnVolume(chn, -1.5 - i, true); break;
        case 1: dev->setEQBand(chn, i % 31, 100 + 10 * i, -3.0, 2.0, 1, true); break;
        case 2: dev->setEQBand(chn, 31, 60 + i, -3.0, 0.7, 4, true); break;
        case 3: dm->setInputVolume(chn, (chn + 1) % 16, -6.0 - i); break;
        case 4: dm->setChnDelay(chn, 0.5 + i * 0.01, false); break;
        }
    }
}

void BM_ABSwitch40Params1msPerReply(benchmark::State& state)
{
    Rig rig(true);
    if (!rig.ok) {
        state.SkipWithError("stand-in not loaded");
        return;
    }
    TuningSlots* ab = rig.dm->abSlots();
    ab->store(TuningSlots::A);
    fortyEdits(rig.dm, rig.dev16.get());
    rig.settle();
    ab->store(TuningSlots::B);
    rig.amp.setLatencyUs(1000);
    double commands = 0, toolUs = 0, worstRatio = 0, allMs = 0, allCommands = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        const int before = rig.amp.totalRequests();
        QElapsedTimer all, own;
        all.start();
        own.start();
        ab->toggle();
        const double callUs = double(own.nsecsElapsed()) / 1000.0;
        if (!rig.settle()) {
            state.SkipWithError("switch not acknowledged");
            break;
        }
        const double ms = double(all.nsecsElapsed()) / 1e6;
        const int n = rig.amp.totalRequests() - before;
        commands = n;
        allMs += ms;
        allCommands += n;
        toolUs = std::max(toolUs, callUs);
        if (n > 0) {
            worstRatio = std::max(worstRatio, ms / double(n));
            ratios.push_back(ms / double(n));
        }
    }
    state.counters["commands"] = commands;
    state.counters["switch_call_us_max"] = toolUs;
    state.counters["ms_per_command_max"] = worstRatio;
    if (!ratios.empty()) {
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        state.counters["ms_per_command_median"] = ratios[ratios.size() / 2];
    }
    state.counters["ms_per_command"] = allCommands > 0 ? allMs / allCommands : 0.0;
}
BENCHMARK(BM_ABSwitch40Params1msPerReply)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Typical edits without an amplifier: the device keeps its copy, nothing is sent.
void BM_ThousandUndoStepsMemory(benchmark::State& state)
{
    Rig rig(false);
    EditHistory* h = rig.dm->history();
    h->setDevice(rig.dev16.get());
    qint64 bytes = 0;
    for (auto _ : state) {
        h->reset();
        const int outputs = std::max(1, rig.manager->outputCount());
        for (int i = 0; i < 1000; ++i) {
            const int chn = i % outputs;
            switch (i % 6) {
            case 0: rig.dm->setChnVolume(chn, -0.5 - 0.5 * (i % 79), true); break;
            case 1:  // an EQ drag: gain, frequency and Q of one band
                rig.dm->selectChannel(chn);
                rig.dm->setEQChannels({rig.dm->channel(chn)});
                rig.dm->setEQGain(i % 31, double(i % 24) - 12.0);
                rig.dm->setEQFrequency(i % 31, 100 + i);
                break;
            case 2: rig.dm->setChnDelay(chn, 0.01 * (i % 1500), false); break;
            case 3: rig.dm->setChnPhase(chn, rig.dm->getChnPhase(chn) == 0.0 ? 180.0 : 0.0); break;
            case 4: rig.dm->setInputVolume(chn, (i / 6) % 16, -double(i % 40)); break;
            case 5:
                rig.dm->selectChannel(chn);
                rig.dm->setEQChannels({rig.dm->channel(chn)});
                rig.dm->setEQEnabled(31, double(1 + i % 8));
                break;
            }
            h->commit();
        }
        bytes = h->memoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["steps"] = h->undoCount();
    state.counters["bytes"] = double(bytes);
    state.counters["bytes_per_step"] = double(bytes) / std::max(1, h->undoCount());
}
BENCHMARK(BM_ThousandUndoStepsMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

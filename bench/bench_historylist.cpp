// Edit > History ... with 1000 steps: the dialog built, filled with the step names and shown
// until its first paint (goal: at most 50 ms).
#include "benchmain.h"

#include "device/devmanager.h"
#include "device/i16o16param.h"
#include "device/i8o12param.h"
#include "model/datamanager.h"
#include "model/edithistory.h"
#include "ui/shell/historylist.h"
#include "usb/hidwatcher.h"

#include "standin/standinbackend.h"

#include <QApplication>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void BM_OpenHistoryListWith1000Steps(benchmark::State& state)
{
    // The program's objects without an amplifier: the device keeps its copy, nothing is sent.
    StandinBackend backend;
    HidBackend::install(&backend);
    auto manager = std::make_unique<DevManager>();
    auto watcher = std::make_unique<HidWatcher>(0x2018);
    watcher->attachBackend(&backend);
    auto dev8 = std::make_unique<I8O12Param>(watcher.get());
    auto dev16 = std::make_unique<I16O16Param>(watcher.get());
    std::unique_ptr<DataManager> dm(DataManager::createInstance(nullptr));
    EditHistory* h = dm->history();
    h->setDevice(dev16.get());
    for (int i = 0; i < 1000; ++i) {
        const int chn = i % 16;
        // each edit differs from what the output holds, so each is a step
        if (i % 2)
            dm->setChnPhase(chn, dm->getChnPhase(chn) == 0.0 ? 180.0 : 0.0);
        else
            dm->setChnDelay(chn, 0.01 * (i + 1), false);
        h->commit();
    }
    if (h->undoCount() != 1000) {
        state.SkipWithError(("the edits made " + std::to_string(h->undoCount()) + " steps, not 1000").c_str());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        QWidget* dialog = HistoryList::open(h);
        QApplication::processEvents();  // laid out and painted
        rows = dialog->findChild<QListWidget*>()->count();
        state.PauseTiming();
        delete dialog;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    dm.reset();
    dev16.reset();
    dev8.reset();
    watcher.reset();
    manager.reset();
    HidBackend::install(nullptr);
}
BENCHMARK(BM_OpenHistoryListWith1000Steps)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

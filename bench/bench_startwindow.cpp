// Start-up on the offscreen platform, as the program runs it (the application manager
// building everything) over a 16x16 stand-in amplifier:
// - BM_ManagerAndWindowBuild: the manager's start-up work and the main window's build and
//   show, with no event handled in between (what blocks the event loop at start-up).
// - BM_OpenToIdentification: from the amplifier's open to the identification request seen
//   by the amplifier, with the main window built in between as at start-up. The request is
//   due 2.0 s after the open; whatever the event loop is busy with at that moment delays it.
//   Wall time per run, so a loaded machine shows here what a user would see.
#include "benchmain.h"

#include "app/sysmanager.h"
#include "device/dspdevice.h"
#include "protocol/cmdcode.h"
#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "ui/shell/mainpanel.h"
#include "ui/shell/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Bus {
    StandinAmp amp{StandinConfig::for16x16()};
    StandinBackend backend;
    Bus()
    {
        backend.addAmp(&amp);
        HidBackend::install(&backend);
    }
};

Bus* bus()
{
    static Bus* b = new Bus;
    return b;
}

int identificationRequests() { return bus()->amp.requestCount(CmdReadDevInfo); }

void BM_OpenToIdentification(benchmark::State& state)
{
    for (auto _ : state) {
        const int before = identificationRequests();
        QElapsedTimer clock;
        clock.start();
        qint64 openedAt = -1;
        auto manager = std::make_unique<SysManager>(qApp);
        for (DSPDevice* dev : manager->findChildren<DSPDevice*>()) {
            if (dev->isOpen())
                openedAt = clock.elapsed();
            QObject::connect(dev, &DSPDevice::connectStateChanged, manager.get(), [&, dev] {
                if (openedAt < 0 && dev->isOpen())
                    openedAt = clock.nsecsElapsed() / 1000000;
            });
        }
        qint64 requestAt = -1;
        while (clock.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (identificationRequests() > before) {
                requestAt = clock.nsecsElapsed() / 1000000;
                break;
            }
        }
        const bool built = MainWindow::instance() != nullptr;
        manager.reset();
        if (openedAt < 0 || requestAt < 0 || !built) {
            state.SkipWithError("no open, no identification request or no main window within 20 s");
            return;
        }
        state.SetIterationTime(double(requestAt - openedAt) / 1000.0);
    }
}

void BM_ManagerAndWindowBuild(benchmark::State& state)
{
    for (auto _ : state) {
        auto manager = std::make_unique<SysManager>(qApp);
        manager->showMainWindows();
        state.PauseTiming();
        if (!MainWindow::instance()) {
            state.SkipWithError("no main window");
            return;
        }
        manager.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_OpenToIdentification)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ManagerAndWindowBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The demo amplifier's kept state and the settings go to a folder of this run only.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toLocal8Bit());
    QApplication app(argc, argv);
    bus();
    return runBenchmarks(argc, argv);
}

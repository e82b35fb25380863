// tavoctl as an installer uses it. A backup of a 16x16 amplifier with ten stored scenes
// from a stand-in that answers each request after 1 ms: the time per round trip the run
// made (the goal is at most 1.15 ms, i.e. the program adds at most 15 % to the wire).
// Reading a stored scene includes the amplifier's 1000 ms pause after selecting the
// position, ten of them per backup; per_round_trip_beside_pauses leaves those out.
// And `tavoctl --demo get out1.gain` as a real process, from start to exit, against the
// zero-latency stand-in of the demo mode (goal: at most 150 ms).
#include "benchmain.h"

#include "core/devicelock.h"
#include "core/timing.h"
#include "ctl/tavoctl.h"
#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "usb/hidbackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

void BM_BackupTenScenes1msPerReply(benchmark::State& state)
{
    QTemporaryDir tmp;
    DeviceLock::setDirectory(tmp.filePath(QStringLiteral("locks")));
    StandinAmp amp(StandinConfig::for16x16());
    for (int p = 0; p < 10; ++p) {
        QByteArray scene = amp.image().left(amp.layout().sceneSize);
        scene[100] = char(p);
        amp.setScene(p, scene);
    }
    amp.setPresenceMask(0x3FF);
    amp.setLatencyUs(1000);
    StandinBackend backend;
    backend.addAmp(&amp);
    HidBackend::install(&backend);
    std::FILE* devnull = std::fopen("/dev/null", "w");
    qint64 roundTrips = 0;
    qint64 elapsedMs = 0;
    int failures = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const int before = amp.totalRequests();
        QString out;
        QTextStream stream(&out);
        if (runCtl(parseCtlOptions({QStringLiteral("--yes"), QStringLiteral("backup"), tmp.filePath(QStringLiteral("b"))}),
                   stream, devnull, false, false) != 0)
            ++failures;
        roundTrips += amp.totalRequests() - before;
        elapsedMs += clock.elapsed();
    }
    if (failures)
        state.SkipWithError("backup failed");
    state.counters["round_trips"] = double(roundTrips) / double(state.iterations());
    state.counters["per_round_trip"] =
        benchmark::Counter(double(roundTrips), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    constexpr double kSelectPauseMs = 1000.0;
    const double pausesMs = 10 * kSelectPauseMs * Timing::scale() * double(state.iterations());
    state.counters["per_round_trip_beside_pauses_ms"] = (double(elapsedMs) - pausesMs) / double(roundTrips);
    std::fclose(devnull);
    HidBackend::install(nullptr);
    backend.removeAmp(&amp);
    DeviceLock::setDirectory(QString());
}

void BM_GetOut1GainProcess(benchmark::State& state)
{
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    int failures = 0;
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TAVOCTL_BINARY), {QStringLiteral("--demo"), QStringLiteral("get"), QStringLiteral("out1.gain")});
        if (!p.waitForFinished(10000) || p.exitCode() != 0)
            ++failures;
    }
    if (failures)
        state.SkipWithError("tavoctl failed");
}

BENCHMARK(BM_BackupTenScenes1msPerReply)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_GetOut1GainProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

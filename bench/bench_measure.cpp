// Measurement costs: reading a 200 000-point file, a 31-band PEQ fit to a 1/48-octave
// measurement over 20 Hz - 20 kHz on a 500-point grid, and turning a recorded sweep into its
// response.
#include "eq/eqautoeq.h"
#include "eq/eqmeasurement.h"
#include "measure/sweepanalysis.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

QByteArray bigExport()
{
    QByteArray text = "* Measurement export\n* Freq(Hz) SPL(dB) Phase(degrees)\n";
    text.reserve(8 * 1024 * 1024);
    for (int i = 0; i < EQMeasurementLimits::kMaxPoints; ++i) {
        const double f = 20.0 * std::pow(1000.0, i / double(EQMeasurementLimits::kMaxPoints));
        text += QByteArray::number(f, 'f', 6) + '\t' + QByteArray::number(80.0 + std::sin(i * 0.01), 'f', 3) + '\t'
            + QByteArray::number(std::fmod(i * 0.7, 360.0) - 180.0, 'f', 2) + '\n';
    }
    return text;
}

void BM_Import200kPoints(benchmark::State& state)
{
    const QByteArray text = bigExport();
    for (auto _ : state) {
        EQMeasurementResult r = parseEQMeasurement(text);
        if (!r.ok || r.measurement.size() != EQMeasurementLimits::kMaxPoints)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(r);
    }
    state.counters["MB"] = double(text.size()) / (1024 * 1024);
}
BENCHMARK(BM_Import200kPoints)->Unit(benchmark::kMillisecond);

// A room-like response: random peaks and dips plus ripple, 1/48 octave.
EQMeasurement roomMeasurement(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> logF(std::log(25.0), std::log(16000.0)), gain(-10, 10),
        logQ(std::log(0.7), std::log(9.0)), ripple(-1, 1);
    double peaks[12][3];
    for (auto& p : peaks) {
        p[0] = std::exp(logF(rng));
        p[1] = gain(rng);
        p[2] = std::exp(logQ(rng));
    }
    EQMeasurement m;
    m.freq = eqLogGrid(20, 20000, 48);
    for (double f : m.freq) {
        double s = 80.0 + ripple(rng);
        for (auto& p : peaks)
            s += eqPeakDb(p[0], p[1], p[2], f);
        m.spl.push_back(s);
    }
    return m;
}

// Every band free, a 500-point fit grid (50 points per octave over 20 Hz-20 kHz). Goal: 150 ms.
void BM_Fit31BandPEQ(benchmark::State& state)
{
    const EQMeasurement m = roomMeasurement(unsigned(state.range(0)));
    const EQChannelBands bands;
    EQAutoOptions o;
    o.bands = 31;
    o.pointsPerOctave = 50;
    int iterations = 0;
    double rms = 0;
    int changed = 0;
    for (auto _ : state) {
        EQAutoResult r = fitEQ(m, -80.0, EQTarget(EQTarget::BassShelfTilt), bands, o);
        iterations = r.iterations;
        rms = r.rmsAfter;
        changed = int(r.changed.size());
        benchmark::DoNotOptimize(r);
    }
    state.counters["gridPoints"] = double(eqLogGrid(o.fMin, o.fMax, o.pointsPerOctave).size());
    state.counters["lmIterations"] = iterations;
    state.counters["bandsSet"] = changed;
    state.counters["rmsAfter"] = rms;
}
BENCHMARK(BM_Fit31BandPEQ)->ArgsProduct({{1, 2, 3}})->ArgNames({"seed"})->Unit(benchmark::kMillisecond);

// The recording of a sweep (1, 2 or 4 s at 48 kHz, with the second of tail the tool records)
// through a room-like path: a 3 ms delay, a decaying echo and noise. Timed: deconvolution,
// window, response on the 1/48-octave grid and the noise figure. Goal for 2 s: <= 100 ms.
void BM_ProcessSweep(benchmark::State& state)
{
    SweepSettings s;
    s.lengthSeconds = double(state.range(0));
    const std::vector<float> played = generateSweep(s);
    std::vector<float> recorded(size_t(s.captureSamples()), 0.0f);
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 1e-4f);
    for (size_t i = 0; i < recorded.size(); ++i) {
        const size_t d = 144, echo = 144 + 700;
        float v = noise(rng);
        if (i >= d && i - d < played.size())
            v += 0.5f * played[i - d];
        if (i >= echo && i - echo < played.size())
            v += 0.2f * played[i - echo];
        recorded[i] = v;
    }
    double snr = 0;
    for (auto _ : state) {
        SweepAnalysis a = analyseSweep(s, played, recorded);
        if (!a.ok || a.peakIndex != 144)
            state.SkipWithError("analysis failed");
        snr = a.snrDb;
        benchmark::DoNotOptimize(a);
    }
    state.counters["snrDb"] = snr;
}
BENCHMARK(BM_ProcessSweep)->ArgName("seconds")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

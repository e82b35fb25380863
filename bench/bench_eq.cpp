// EQ curve recompute costs: a full recompute of 16 outputs and one drag step on a link group;
// the predicted sum of four measured outputs recomputed while a band is dragged.
#include "eq/eqautoeq.h"
#include "eq/eqcurve.h"
#include "eq/eqplotgeometry.h"
#include "eq/eqsum.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// 16 outputs with every band bent and both crossovers on, so no slot takes the flat path.
struct Rig {
    EQPlotGeometry geometry;
    std::vector<std::unique_ptr<EQChannelBands>> bands;
    std::vector<std::unique_ptr<EQCurve>> curves;

    explicit Rig(int width)
    {
        geometry.plotWidth = float(width);
        geometry.plotHeight = 400;
        geometry.pxPer5dB = 20;
        for (int c = 0; c < 16; ++c) {
            auto b = std::make_unique<EQChannelBands>();
            for (int s = 0; s < EQSlot::BandCount; ++s) {
                b->values[s].gain = ((s + c) % 7) - 3.5;
                b->values[s].q = 1.0 + (s % 5);
            }
            b->values[EQSlot::HighPass] = {4.0, 60 + c, -3.0, 0.7331068, EQ_HIGHPASS};
            b->values[EQSlot::LowPass] = {8.0, 12000 - c, -3.0, 0.7071068, EQ_LOWPASS};
            curves.push_back(std::make_unique<EQCurve>(c, b.get(), &geometry));
            bands.push_back(std::move(b));
        }
        for (auto& curve : curves)
            curve->resize();
    }
};

void BM_FullRecompute16Curves(benchmark::State& state)
{
    Rig rig(int(state.range(0)));
    for (auto _ : state) {
        for (auto& curve : rig.curves) {
            curve->markAllDirty();
            curve->recomputeDirty();
        }
        benchmark::DoNotOptimize(rig.curves.front()->total().data());
    }
}
BENCHMARK(BM_FullRecompute16Curves)->Arg(1200)->Unit(benchmark::kMillisecond);

void BM_DragStepFourLinkedCurves(benchmark::State& state)
{
    Rig rig(int(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        ++step;
        for (int c = 0; c < 4; ++c) {
            EQBandValues& band = rig.bands[c]->values[12];
            band.frequency = 300 + (step % 200);
            band.gain = (step % 24) - 12 + 0.5;
            rig.curves[c]->markBandDirty(12);
            rig.curves[c]->recomputeDirty();
        }
        benchmark::DoNotOptimize(rig.curves[3]->total().data());
    }
}
BENCHMARK(BM_DragStepFourLinkedCurves)->Arg(1200)->Unit(benchmark::kMicrosecond);

// Four outputs of the rig above with measurements that carry phase (a room's ripple, the
// drivers at different distances), summed at 500 points; each step moves band 13 of all four
// (a link group) and recomputes the sum, as the curve view does on a drag step.
void BM_SumOfFourOutputsDragStep(benchmark::State& state)
{
    Rig rig(1200);
    const std::vector<double> grid = eqLogGrid(20.0, 20000.0, 50);
    std::vector<EQMeasurement> measurements(4);
    std::vector<EQSumOutput> outputs;
    for (int c = 0; c < 4; ++c) {
        EQMeasurement& m = measurements[size_t(c)];
        for (double f : eqLogGrid(10.0, 22000.0, 48)) {
            m.freq.push_back(f);
            m.spl.push_back(80.0 + 4.0 * std::sin(std::log(f) * (5.0 + c)));
            const double deg = -360.0 * f * (1.0 + 0.2 * c) / 1000.0;
            m.phase.push_back(deg - 360.0 * std::round(deg / 360.0));
        }
        outputs.push_back({c, &m, rig.bands[size_t(c)].get(), 0.1 * c, -1.0 * c, c == 3});
    }
    EQSum sum;
    sum.setFrequencies(grid);
    sum.compute(outputs);
    if (int(sum.frequencies().size()) < 500 || !sum.hasRegion()) {
        state.SkipWithError("the rig has no 500-point sum with a crossover region");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        ++step;
        for (int c = 0; c < 4; ++c) {
            EQBandValues& band = rig.bands[size_t(c)]->values[12];
            band.frequency = 300 + (step % 200);
            band.gain = (step % 24) - 12 + 0.5;
        }
        sum.compute(outputs);
        benchmark::DoNotOptimize(sum.sumDb().data());
    }
    state.counters["points"] = double(sum.frequencies().size());
}
BENCHMARK(BM_SumOfFourOutputsDragStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

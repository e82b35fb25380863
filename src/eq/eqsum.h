#pragma once

#include "eq/eqmeasurement.h"
#include "eq/eqtypes.h"

#include <array>
#include <complex>
#include <vector>

// The predicted acoustic sum of several outputs: each output's measurement (level and phase)
// through its EQ bands, crossover, delay, gain and polarity, added as pressures. Beside the
// sum, each output's own prediction and the sum of their powers (what the outputs would give
// if they did not interfere). Where two outputs overlap (the crossover region) the largest
// dip of the sum against the power sum is named, and the one polarity or delay change that
// removes most of the dips there is worked out.

// One output as the sum sees it. The measurement and bands must outlive the sum's use.
struct EQSumOutput {
    int channel = -1;
    const EQMeasurement* measurement = nullptr; // with phase
    const EQBandSource* bands = nullptr;        // EQ bands and crossover slots as they are
    double delayMs = 0.0;
    double gainDb = 0.0;
    bool inverted = false; // polarity (phase 180)
};

// A change of one output that removes crossover dips.
struct EQSumFix {
    enum Kind { None, Polarity, Delay };
    Kind kind = None;
    int channel = -1;
    double delayMs = 0.0;  // Delay: the output's new delay
    double dipAfter = 0.0; // the largest dip in the region with the change, dB (<= 0)
};

// The amplifier's delay setting: its range and step, ms.
struct EQDelaySteps {
    double min = 0.0, max = 15.0, step = 0.01;
};

class EQSum
{
public:
    // Outputs whose predicted level is this far below the loudest at a point do not
    // overlap there.
    static constexpr double kOverlapDb = 10.0;
    // Points where the power sum lies this far below its highest are left out of the region.
    static constexpr double kFloorDb = 30.0;
    // A change is offered only when it makes the largest dip this much smaller.
    static constexpr double kMinImprovementDb = 1.0;

    // True when every output's measurement carries phase (at least two points each).
    static bool hasPhase(const EQMeasurement& m);

    // The points (rising frequencies) the sum is worked out at.
    void setFrequencies(const std::vector<double>& freq);
    const std::vector<double>& frequencies() const { return m_freq; }

    // Recomputes everything for these outputs. Each output's measurement is interpolated
    // once and kept while the same measurement object is passed again; each band slot's
    // response is kept while its values stay the same, so a drag recomputes one band.
    void compute(const std::vector<EQSumOutput>& outputs);

    int outputCount() const { return int(m_outputs.size()); }
    // Levels in dB per point: the sum, the power sum, and one output's prediction.
    const std::vector<double>& sumDb() const { return m_sumDb; }
    const std::vector<double>& powerDb() const { return m_powerDb; }
    const std::vector<double>& outputDb(int index) const { return m_outputs[size_t(index)].levelDb; }
    int outputChannel(int index) const { return m_outputs[size_t(index)].channel; }

    // The crossover region: first and last point where outputs overlap (-1 when none).
    int regionFirst() const { return m_regionFirst; }
    int regionLast() const { return m_regionLast; }
    bool hasRegion() const { return m_regionFirst >= 0; }
    // The largest dip of the sum against the power sum in the region (dB, <= 0) and where.
    double dipDb() const { return m_dipDb; }
    double dipFrequency() const { return m_dipFreq; }

    // The single polarity flip or delay change (within steps) that makes the region's dips
    // smallest; kind None when none improves the largest dip by kMinImprovementDb.
    EQSumFix bestFix(const EQDelaySteps& steps) const;

private:
    struct Output {
        int channel = -1;
        const EQMeasurement* source = nullptr;
        std::vector<std::complex<double>> measured;                     // per point
        std::array<EQBandValues, EQSlot::Count> slotValues{};           // of the kept responses
        std::array<bool, EQSlot::Count> slotValid{};
        std::array<std::vector<std::complex<double>>, EQSlot::Count> slotResponse;
        std::vector<std::complex<double>> shaped;                       // measured x EQ x gain x polarity
        std::vector<double> levelDb;
        double delayMs = 0.0;
        double gainDb = 0.0;
        bool inverted = false;
    };
    void updateMeasured(Output& o, const EQMeasurement* m);
    void updateSlots(Output& o, const EQBandSource& bands);
    std::complex<double> delayed(const Output& o, int i, double delayMs) const;

    std::vector<double> m_freq;
    std::vector<Output> m_outputs;
    std::vector<std::complex<double>> m_sum;
    std::vector<double> m_sumDb, m_powerDb;
    std::vector<double> m_coherentDb; // the outputs' levels added in phase
    int m_regionFirst = -1, m_regionLast = -1;
    std::vector<bool> m_inRegion;
    double m_dipDb = 0.0, m_dipFreq = 0.0;
};

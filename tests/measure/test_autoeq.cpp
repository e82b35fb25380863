// Fitting an output's EQ to a measurement and a target.
#include "deviation.h"
#include "eq/eqautoeq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

struct Peak {
    double f, g, q;
};

double peaksDb(const std::vector<Peak>& peaks, double f);

// Peaks within the band ranges whose sum also stays within +-12 dB, so that the EQ can undo
// them without passing its limits.
std::vector<Peak> randomPeaks(std::mt19937& rng, int count)
{
    std::uniform_real_distribution<double> logF(std::log(25.0), std::log(16000.0));
    std::uniform_real_distribution<double> gain(-12.0, 12.0);
    std::uniform_real_distribution<double> logQ(std::log(0.7), std::log(9.0));
    for (;;) {
        std::vector<Peak> peaks;
        for (int i = 0; i < count; ++i)
            peaks.push_back({std::round(std::exp(logF(rng))), gain(rng), std::exp(logQ(rng))});
        double largest = 0.0;
        for (double f : eqLogGrid(20.0, 20000.0, 48))
            largest = std::max(largest, std::fabs(peaksDb(peaks, f)));
        if (largest <= 11.5)
            return peaks;
    }
}

double peaksDb(const std::vector<Peak>& peaks, double f)
{
    double s = 0.0;
    for (const Peak& p : peaks)
        s += eqPeakDb(p.f, p.g, p.q, f);
    return s;
}

// measurement = target - response of the peaks (+ ripple), on a 1/48-octave grid.
EQMeasurement syntheticMeasurement(const EQTarget& target, const std::vector<Peak>& peaks, double ripple,
                                   std::mt19937& rng, double level = 85.0)
{
    std::uniform_real_distribution<double> noise(-ripple, ripple);
    EQMeasurement m;
    m.freq = eqLogGrid(20.0, 20000.0, 48);
    for (double f : m.freq)
        m.spl.push_back(level + target.levelAt(f) - peaksDb(peaks, f) + (ripple > 0 ? noise(rng) : 0.0));
    return m;
}

// RMS of predicted - target about its mean over the range, on the measurement's own points.
double predictedRms(const EQMeasurement& m, double offset, const EQTarget& target, const EQAutoResult& r,
                    double f1 = 20.0, double f2 = 20000.0)
{
    return rmsDeviation(m, f1, f2, [&](double f) {
        return m.splAt(f) + offset + eqBandsDb(r.bands, f) - target.levelAt(f);
    });
}

// A flat EQ: every band on at its third-octave frequency with 0 dB, crossovers off.
EQChannelBands flatBands()
{
    return EQChannelBands();
}

} // namespace

TEST(EQAutoEQ, PeakResponseFollowsTheAmplifierDesign)
{
    // The peak sits at its centre with its full gain, and is flat far from it and at 0 dB.
    EXPECT_NEAR(eqPeakDb(1000, 6, 2, 1000), 6.0, 1e-9);
    EXPECT_NEAR(eqPeakDb(100, -9, 4, 100), -9.0, 1e-9);
    EXPECT_NEAR(eqPeakDb(100, 6, 4, 5000), 0.0, 0.01);
    EXPECT_EQ(eqPeakDb(100, 0, 4, 100), 0.0);
    // Above 1000 Hz the band is designed at 192 kHz: its shape at 1001 Hz differs slightly
    // from the 48 kHz design's at the same offset.
    EXPECT_NE(eqPeakDb(1001, 6, 1, 4000), eqPeakDb(1000, 6, 1, 4000 * 1000.0 / 1001.0));
}

TEST(EQAutoEQ, SmoothingAveragesOverTheOctaveFraction)
{
    const std::vector<double> f = eqLogGrid(100, 1600, 12); // 4 octaves, 12 per octave
    ASSERT_EQ(f.size(), 49u);
    EXPECT_NEAR(f.front(), 100, 1e-9);
    EXPECT_NEAR(f.back(), 1600, 1e-9);
    std::vector<double> v(f.size(), 0.0);
    v[24] = 12.0; // one point spike
    const std::vector<double> none = eqSmoothOctave(f, v, 0.0);
    EXPECT_EQ(none, v);
    // 1/2 octave at 12 points per octave: 7 points (3 each side) share the spike.
    const std::vector<double> s = eqSmoothOctave(f, v, 2.0);
    EXPECT_NEAR(s[24], 12.0 / 7.0, 1e-9);
    EXPECT_NEAR(s[21], 12.0 / 7.0, 1e-9);
    EXPECT_EQ(s[20], 0.0);
    EXPECT_EQ(s[28], 0.0);
}

TEST(EQAutoEQ, TargetPresets)
{
    const struct {
        EQTarget::Kind kind;
        double f, level;
    } cases[] = {
        {EQTarget::Flat, 50, 0},          {EQTarget::BassShelf, 20, 5.647},   {EQTarget::BassShelf, 80, 3.0},
        {EQTarget::BassShelf, 2000, 0.0096}, {EQTarget::Tilt, 500, 0},       {EQTarget::Tilt, 4000, -2},
        {EQTarget::BassShelfTilt, 8000, -3 + 6.0 / 10001.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f);
        EXPECT_NEAR(EQTarget(c.kind).levelAt(c.f), c.level, 0.001);
    }
    // A target file is normalised by its mean over the band.
    EQMeasurement file;
    file.freq = {20, 20000};
    file.spl = {90, 90};
    EXPECT_NEAR(EQTarget::fromFile(file, 200, 2000).levelAt(1000), 0.0, 1e-9);
}

// The fit meets the target on a synthetic measurement made of random peaks.
TEST(EQAutoEQ, FitMeetsTheTarget)
{
    const struct {
        unsigned seed;
        double ripple;     // +- dB, uniform per point
        EQTarget::Kind target;
        double maxRms;
    } cases[] = {
        {1, 0.0, EQTarget::Flat, 0.5},          {2, 0.0, EQTarget::BassShelfTilt, 0.5},
        {3, 0.0, EQTarget::Tilt, 0.5},          {4, 0.0, EQTarget::Flat, 0.5},
        {5, 0.0, EQTarget::BassShelf, 0.5},     {11, 1.0, EQTarget::Flat, 1.5},
        {12, 1.0, EQTarget::BassShelfTilt, 1.5}, {13, 1.0, EQTarget::Tilt, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " ripple " << c.ripple);
        std::mt19937 rng(c.seed);
        const EQTarget target(c.target);
        const std::vector<Peak> peaks = randomPeaks(rng, 8);
        const EQMeasurement m = syntheticMeasurement(target, peaks, c.ripple, rng);
        const double offset = -85.0;
        EQAutoOptions o;
        o.maxBoost = 12.0;
        o.maxCut = -12.0;
        o.bands = 16;
        o.smoothing = c.ripple > 0 ? 6.0 : 0.0;
        o.nullDepth = 0.0;
        const EQChannelBands bands = flatBands();
        const EQAutoResult r = fitEQ(m, offset, target, bands, o);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_LT(predictedRms(m, offset, target, r), c.maxRms) << "before " << r.rmsBefore;
        EXPECT_GT(r.rmsBefore, c.maxRms);
        for (int k = 0; k < EQSlot::BandCount; ++k) {
            const EQBandValues& b = r.bands[k];
            EXPECT_GE(b.frequency, 20);
            EXPECT_LE(b.frequency, 20000);
            EXPECT_GE(b.gain, -12.0);
            EXPECT_LE(b.gain, 12.0);
            EXPECT_GE(b.q, 0.7);
            EXPECT_LE(b.q, 9.0);
            EXPECT_EQ(std::round(b.gain * 10) / 10, b.gain);
            if (k >= o.bands) {
                EXPECT_FALSE(r.changed.contains(k)) << "band " << k << " beyond the bands allowed";
            }
        }
    }
}

// A deep narrow null (cancellation) is not filled: the EQ there stays within the boost limit,
// and the rest of the curve is still fitted.
TEST(EQAutoEQ, DeepNarrowNullIsNotBoostedPastTheLimit)
{
    for (double boost : {0.0, 3.0, 6.0}) {
        SCOPED_TRACE(boost);
        EQMeasurement m;
        m.freq = eqLogGrid(20, 20000, 48);
        for (double f : m.freq)
            m.spl.push_back(80.0 + eqPeakDb(150, -12, 9, f) + eqPeakDb(150, -12, 9, f) + eqPeakDb(3000, 5, 1.5, f));
        EQAutoOptions o;
        o.maxBoost = boost;
        const EQChannelBands bands = flatBands();
        const EQAutoResult r = fitEQ(m, -80.0, EQTarget(), bands, o);
        ASSERT_TRUE(r.ok);
        for (double f : m.freq)
            ASSERT_LE(eqBandsDb(r.bands, f), boost + 0.05) << f;
        // The broad +5 dB bump at 3 kHz is cut.
        EXPECT_LT(eqBandsDb(r.bands, 3000), -3.5);
    }
}

TEST(EQAutoEQ, GraphicModeSetsGainsOnlyAndReportsChangedBands)
{
    std::mt19937 rng(7);
    EQMeasurement m;
    m.freq = eqLogGrid(20, 20000, 48);
    for (double f : m.freq)
        m.spl.push_back(-3.0 * std::sin(std::log2(f / 20.0)));
    EQChannelBands bands;
    bands.values[30].gain = 0.0;
    EQAutoOptions o;
    o.graphic = true;
    o.fMin = 100;
    o.fMax = 5000;
    o.maxBoost = 6;
    const EQAutoResult r = fitEQ(m, 0.0, EQTarget(), bands, o);
    ASSERT_TRUE(r.ok);
    EXPECT_LT(r.rmsAfter, r.rmsBefore / 2);
    for (int k = 0; k < EQSlot::BandCount; ++k) {
        EXPECT_EQ(r.bands[k].frequency, bands.values[k].frequency);
        EXPECT_EQ(r.bands[k].q, bands.values[k].q);
        EXPECT_EQ(r.changed.contains(k), r.bands[k].gain != bands.values[k].gain) << k;
    }
    EXPECT_FALSE(r.changed.isEmpty());
}

TEST(EQAutoEQ, RangeDefaultsAndRefusals)
{
    EQMeasurement m;
    m.freq = eqLogGrid(20, 20000, 48);
    m.spl.assign(m.freq.size(), 0.0);
    // The crossover is part of the prediction: with a 24 dB/oct high-pass at 500 Hz a flat
    // measurement fitted over the pass band needs no EQ.
    EQChannelBands bands;
    bands.values[EQSlot::HighPass].enable = 4;
    bands.values[EQSlot::HighPass].frequency = 500;
    EQAutoOptions o;
    o.fMin = 1000;
    const EQAutoResult r = fitEQ(m, 0.0, EQTarget(), bands, o);
    ASSERT_TRUE(r.ok);
    EXPECT_LT(r.rmsAfter, 0.3);
    EXPECT_LT(eqCrossoverDb(bands, 100), -40);
    EXPECT_NEAR(eqCrossoverDb(bands, 10000), 0.0, 0.1);

    EXPECT_FALSE(fitEQ(EQMeasurement(), 0.0, EQTarget(), bands, EQAutoOptions()).ok);
    EQAutoOptions narrow;
    narrow.fMin = narrow.fMax = 1000;
    EXPECT_FALSE(fitEQ(m, 0.0, EQTarget(), bands, narrow).ok);
}

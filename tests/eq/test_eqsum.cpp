// The predicted sum of outputs through their crossovers: the dip in the crossover region is
// found and the offered polarity or delay change flattens it.
#include "eq/eqautoeq.h"
#include "eq/eqsum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A driver that is flat at 80 dB and arrives after `arrivalMs`, its phase wrapped to
// -180..180 degrees as measurement programs write it.
EQMeasurement flatDriver(double arrivalMs)
{
    // Builds a two-way system from two flat measured drivers, a woofer low-passed and a tweeter
    // high-passed at 2 kHz, and runs EQSum over a fixed frequency grid. Tests set polarity, delay
    // and gain on the EQSumOutput entries and call compute. They then read the crossover region,
    // its dip and the fix bestFix offers, apply that fix and compute again. setFrequencies must
    // come before compute, which the TwoWay constructor ensures. outputs points at the TwoWay's
    // own measurements and bands, which a test may edit before compute.
    EQMeasurement m;
    for (double f : eqLogGrid(10.0, 22000.0, 48)) {
        m.freq.push_back(f);
        m.spl.push_back(80.0);
        // Phase lags 360 degrees per period of delay: at 1 kHz and 1 ms that is -360.
        const double deg = -360.0 * f * arrivalMs / 1000.0;
        // For example, -540 gives round(-1.5) = -2, so -540 + 720 = 180.
        m.phase.push_back(deg - 360.0 * std::round(deg / 360.0));
    }
    return m;
}

// 24 dB/oct Linkwitz-Riley crossover at fc: the low-pass (woofer) or the high-pass (tweeter).
EQChannelBands crossoverBands(bool highPass, int fc)
{
    EQChannelBands b;
    EQBandValues& x = b.values[highPass ? EQSlot::HighPass : EQSlot::LowPass];
    x.enable = 4.0;
    x.frequency = fc;
    x.q = CrossoverQ::Base + 2 * CrossoverQ::Step;
    return b;
}

struct TwoWay {
    // Both drivers arrive at 1 ms, so with no delay or inversion the two halves line up.
    EQMeasurement wooferM = flatDriver(1.0), tweeterM = flatDriver(1.0);
    EQChannelBands woofer = crossoverBands(false, 2000), tweeter = crossoverBands(true, 2000);
    std::vector<EQSumOutput> outputs{{0, &wooferM, &woofer, 0.0, 0.0, false}, {1, &tweeterM, &tweeter, 0.0, 0.0, false}};
    EQSum sum;

    TwoWay() { sum.setFrequencies(eqLogGrid(20.0, 20000.0, 50)); }

    void apply(const EQSumFix& fix)
    {
        for (EQSumOutput& o : outputs) {
            if (o.channel != fix.channel)
                continue;
            if (fix.kind == EQSumFix::Polarity)
                o.inverted = !o.inverted;
            else if (fix.kind == EQSumFix::Delay)
                o.delayMs = fix.delayMs;
        }
        // Recomputing makes sumDb, the region and later bestFix calls reflect the changed output.
        sum.compute(outputs);
    }

    // The sum's spread about 80 dB over the crossover region.
    double worstDeviation() const
    {
        // Starting at 0 means an empty region reads as no deviation. The loop includes regionLast.
        double worst = 0.0;
        for (int i = sum.regionFirst(); i <= sum.regionLast(); ++i)
            worst = std::max(worst, std::fabs(sum.sumDb()[size_t(i)] - 80.0));
        return worst;
    }
};

TEST(EQSumTest, CrossoverErrorsAreFoundAndTheOfferedFixFlattensTheRegion)
{
    struct Case {
        const char* name;
        bool tweeterInverted;
        double wooferDelayMs, tweeterDelayMs;
        EQSumFix::Kind expected;
    };
    // At 2 kHz a 0.25 ms lag is half a period, 180 degrees, the same cancellation as a wrong
    // polarity. The third case puts the tweeter 0.3 ms, or 216 degrees, behind.
    const Case cases[] = {
        {"tweeter's polarity wrong", true, 0.0, 0.0, EQSumFix::Polarity},
        {"woofer 0.25 ms late", false, 0.25, 0.0, EQSumFix::Delay},
        {"tweeter 0.3 ms late and the woofer at 1 ms", false, 1.0, 1.3, EQSumFix::Delay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoWay t;
        t.outputs[1].inverted = c.tweeterInverted;
        t.outputs[0].delayMs = c.wooferDelayMs;
        t.outputs[1].delayMs = c.tweeterDelayMs;
        t.sum.compute(t.outputs);
        ASSERT_TRUE(t.sum.hasRegion());
        EXPECT_LT(t.sum.frequencies()[size_t(t.sum.regionFirst())], 2000.0);
        EXPECT_GT(t.sum.frequencies()[size_t(t.sum.regionLast())], 2000.0);
        EXPECT_LT(t.sum.dipDb(), -6.0);
        EXPECT_GT(t.worstDeviation(), 3.0);

        const EQSumFix fix = t.sum.bestFix(EQDelaySteps{});
        ASSERT_EQ(fix.kind, c.expected);
        if (fix.kind == EQSumFix::Delay) {
            // On the amplifier's steps, and the two arrivals lined up again.
            EXPECT_NEAR(fix.delayMs * 100.0, std::round(fix.delayMs * 100.0), 1e-6);
            const double other = t.outputs[fix.channel == 0 ? 1 : 0].delayMs;
            // The changed output ends within 0.015 ms of the other output's delay, so the arrivals
            // coincide again.
            EXPECT_NEAR(std::fabs(fix.delayMs - other), 0.0, 0.015);
        }
        EXPECT_GT(fix.dipAfter, -1.0);
        t.apply(fix);
        EXPECT_LE(t.worstDeviation(), 1.0);
        // Once the region is flat, no further fix is offered.
        EXPECT_EQ(t.sum.bestFix(EQDelaySteps{}).kind, EQSumFix::None);
    }
}

TEST(EQSumTest, ARightCrossoverIsLeftAloneAndEachOutputKeepsItsOwnPrediction)
{
    TwoWay t;
    t.woofer.values[5].gain = -6.0; // a cut at 63 Hz on the woofer alone
    t.outputs[1].gainDb = -3.0;
    t.sum.compute(t.outputs);
    // Aligned drivers show no dip deeper than 1 dB, so nothing is offered.
    EXPECT_GT(t.sum.dipDb(), -1.0);
    EXPECT_EQ(t.sum.bestFix(EQDelaySteps{}).kind, EQSumFix::None);
    const std::vector<double>& f = t.sum.frequencies();
    const size_t at63 = size_t(std::lower_bound(f.begin(), f.end(), 63.0) - f.begin());
    const size_t at10k = size_t(std::lower_bound(f.begin(), f.end(), 10000.0) - f.begin());
    // 74 is 80 minus the 6 dB cut. lower_bound takes the first grid point at or above 63 Hz, hence
    // the 0.3 dB margin.
    EXPECT_NEAR(t.sum.outputDb(0)[at63], 74.0, 0.3);
    EXPECT_NEAR(t.sum.outputDb(1)[at10k], 77.0, 0.1);
    // At 10 kHz the low-passed woofer adds almost nothing, so the sum equals the tweeter's 80 - 3
    // = 77.
    EXPECT_NEAR(t.sum.sumDb()[at10k], 77.0, 0.1);
}

TEST(EQSumTest, NoPredictionWithoutPhaseOrOutsideTheMeasurement)
{
    TwoWay t;
    EXPECT_TRUE(EQSum::hasPhase(t.wooferM));
    t.tweeterM.phase.clear();
    EXPECT_FALSE(EQSum::hasPhase(t.tweeterM));
    // Without phase on one output, no sum can be predicted: there is no region and the sum is NaN.
    t.sum.compute(t.outputs);
    EXPECT_FALSE(t.sum.hasRegion());
    EXPECT_TRUE(std::isnan(t.sum.sumDb()[100]));

    TwoWay narrow;
    narrow.tweeterM = flatDriver(1.0);
    narrow.tweeterM.freq.resize(100); // ends near 42 Hz
    narrow.tweeterM.spl.resize(100);
    narrow.tweeterM.phase.resize(100);
    // Past the tweeter's last measured frequency the sum is NaN, while the woofer's own prediction
    // still covers the top.
    narrow.sum.compute(narrow.outputs);
    EXPECT_TRUE(std::isnan(narrow.sum.sumDb().back()));
    EXPECT_FALSE(std::isnan(narrow.sum.outputDb(0).back()));
}

} // namespace

// Auto EQ with its defaults on loudspeaker-like responses: what it fits, which bands it sets,
// and how much closer to the target the amplifier's own filters bring the response.
#include "deviation.h"
#include "eq/eqautoeq.h"
#include "eq/eqbandfilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Magnitude in dB of an n-th order Butterworth high-pass (or low-pass) at fc.
double butterworthDb(double fc, int order, bool highPass, double f)
{
    const double r = highPass ? fc / f : f / fc;
    return -10.0 * std::log10(1.0 + std::pow(r, 2 * order));
}

// A response at 48 points per octave over [f1, f2] on an 85 dB passband, with a fine ripple
// (+-0.4 dB) a measurement never lacks.
EQMeasurement response(double f1, double f2, const std::function<double(double)>& shape)
{
    EQMeasurement m;
    m.freq = eqLogGrid(f1, f2, 48);
    for (double f : m.freq)
        m.spl.push_back(85.0 + shape(f) + 0.4 * std::sin(9.0 * std::log2(f)));
    return m;
}

EQMeasurement woofer()
{
    // Falls off below 120 Hz, a peak at 500 Hz and a dip at 1.8 kHz.
    return response(10, 22000, [](double f) {
        return butterworthDb(120, 2, true, f) + eqPeakDb(500, 7, 2.5, f) + eqPeakDb(1800, -6, 2, f);
    });
}

EQMeasurement tweeter()
{
    // Falls off below 2.5 kHz, a dip at 5 kHz and a top that rises by 6 dB.
    return response(20, 22000, [](double f) {
        return butterworthDb(2500, 4, true, f) + eqPeakDb(5000, -4, 3, f) + eqPeakDb(14000, 6, 0.9, f);
    });
}

EQMeasurement endsAt15k()
{
    return response(20, 15000, [](double f) {
        return eqPeakDb(200, 5, 1, f) + eqPeakDb(3000, -5, 2, f) + eqPeakDb(9000, 6, 3, f);
    });
}

EQMeasurement shared()
{
    const EQMeasurementResult r = loadEQMeasurement(QStringLiteral(TAVO_MEASURE_DATA "/inear-public.txt"));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return r.measurement;
}

// The EQ bands through the amplifier's filter math (single precision, the curve view's).
double amplifierEQDb(const EQChannelBands& bands, double f)
{
    double sum = 0.0;
    for (int slot = 0; slot < EQSlot::BandCount; ++slot) {
        const EQBandValues& v = bands.values[slot];
        if (!(v.enable > 0.001) || v.type == EQ_APF1 || v.type == EQ_APF2)
            continue;
        EQBandFilter filter(slot, &bands);
        filter.design();
        sum += filter.evaluate(float(f));
    }
    return sum;
}

// RMS deviation from a flat target about the mean, on the measurement's own points in [f1, f2].
double deviation(const EQMeasurement& m, const EQChannelBands& bands, double f1, double f2)
{
    return rmsDeviation(m, f1, f2, [&](double f) { return m.splAt(f) + eqCrossoverDb(bands, f) + amplifierEQDb(bands, f); });
}

EQChannelBands applied(const EQChannelBands& before, const EQAutoResult& r)
{
    EQChannelBands after = before;
    for (int k : r.changed)
        after.values[k] = r.bands[k];
    return after;
}

EQAutoResult fitWithDefaults(const EQMeasurement& m, const EQChannelBands& bands)
{
    const EQAutoOptions o = eqDefaultAutoOptions(m, bands, EQBandRanges(), false);
    return fitEQ(m, -85.0, EQTarget(), bands, o);
}

} // namespace

// With the defaults the fit takes most of the deviation off over the band it fits and over
// 200 Hz-10 kHz, with bands the amplifier accepts, inside the measured and fitted band, set
// in ascending frequency.
TEST(EQAutoEQGoal, DefaultsTakeMostOfTheDeviationOff)
{
    const struct {
        const char* name;
        EQMeasurement m;
    } cases[] = {
        {"woofer", woofer()}, {"tweeter", tweeter()}, {"ends at 15 kHz", endsAt15k()}, {"shared in-ear", shared()},
    };
    const EQBandRanges ranges;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.m.size(), 2);
        const EQChannelBands before;
        const EQAutoResult r = fitWithDefaults(c.m, before);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const EQChannelBands after = applied(before, r);

        const double fitBefore = deviation(c.m, before, r.fitLow, r.fitHigh);
        const double fitAfter = deviation(c.m, after, r.fitLow, r.fitHigh);
        EXPECT_LE(fitAfter, 0.4 * fitBefore) << r.fitLow << "-" << r.fitHigh << " Hz: " << fitBefore << " -> " << fitAfter;
        // The tool's own figures agree with the amplifier's math.
        EXPECT_NEAR(r.rmsBefore, fitBefore, 0.15 * fitBefore);
        EXPECT_NEAR(r.rmsAfter, fitAfter, 0.15 * fitBefore);
        const double midLow = std::max(200.0, r.fitLow), midHigh = std::min(10000.0, r.fitHigh);
        if (midHigh > midLow * 2) {
            const double midBefore = deviation(c.m, before, midLow, midHigh);
            const double midAfter = deviation(c.m, after, midLow, midHigh);
            EXPECT_LE(midAfter, 0.5 * midBefore) << midBefore << " -> " << midAfter;
        }

        ASSERT_FALSE(r.changed.isEmpty());
        int lastFrequency = 0;
        for (int k : r.changed) {
            SCOPED_TRACE(k);
            const EQBandValues& b = r.bands[k];
            EXPECT_TRUE(r.used.contains(k));
            EXPECT_GE(b.frequency, std::max(ranges.freqMin, c.m.freq.front()));
            EXPECT_LE(b.frequency, std::min(ranges.freqMax, c.m.freq.back()));
            EXPECT_GE(b.frequency, std::floor(r.fitLow));
            EXPECT_LE(b.frequency, std::ceil(r.fitHigh));
            EXPECT_GE(b.gain, -3.0 * 4); // the default largest cut
            EXPECT_LE(b.gain, 3.0);      // the default largest boost
            EXPECT_GE(b.q, ranges.qMin);
            EXPECT_LE(b.q, ranges.qMax);
            EXPECT_EQ(std::round(b.gain * 10) / 10, b.gain);
            EXPECT_EQ(std::round(b.q * 100) / 100, b.q);
            EXPECT_EQ(b.enable, 1.0);
            EXPECT_GE(b.frequency, lastFrequency) << "not in ascending frequency";
            lastFrequency = b.frequency;
        }
        // The summed EQ keeps to the largest boost and cut in the amplifier's math too.
        for (double f : eqLogGrid(20, 20000, 24)) {
            const double eq = amplifierEQDb(after, f);
            EXPECT_LE(eq, 3.0 + 0.1) << f;
            EXPECT_GE(eq, -12.0 - 0.1) << f;
        }
    }
}

// The default range is the usable band of the response through the crossovers, and what
// falls off is named.
TEST(EQAutoEQGoal, DefaultRangeIsTheUsableBand)
{
    const struct {
        const char* name;
        EQMeasurement m;
        int highPass, lowPass; // crossover corners, 0 = off
        double lowMin, lowMax, highMin, highMax;
        bool fallsBelow, fallsAbove;
    } cases[] = {
        // A 12 dB/oct roll-off 3 dB down at 120 Hz.
        {"woofer", woofer(), 0, 0, 100, 130, 19000, 20000, true, false},
        {"tweeter", tweeter(), 0, 0, 2000, 3000, 19000, 20000, true, false},
        // The data ends at 15 kHz: that is where the band ends, and nothing falls off.
        {"ends at 15 kHz", endsAt15k(), 0, 0, 20, 20, 14999, 15000, false, false},
        // A low-pass at 2 kHz is narrower than the woofer's band; a high-pass at 40 Hz is wider.
        {"woofer, crossovers", woofer(), 40, 2000, 100, 130, 2000, 2000, true, false},
        // A high-pass at 300 Hz is narrower.
        {"woofer, high-pass", woofer(), 300, 0, 300, 300, 19000, 20000, false, false},
        {"shared in-ear", shared(), 0, 0, 20, 20, 9000, 16000, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EQChannelBands bands;
        if (c.highPass) {
            bands.values[EQSlot::HighPass].enable = 2;
            bands.values[EQSlot::HighPass].frequency = c.highPass;
        }
        if (c.lowPass) {
            bands.values[EQSlot::LowPass].enable = 4;
            bands.values[EQSlot::LowPass].frequency = c.lowPass;
        }
        const EQUsableBand u = eqUsableBand(c.m, bands, EQBandRanges());
        EXPECT_GE(u.low, c.lowMin);
        EXPECT_LE(u.low, c.lowMax);
        EXPECT_GE(u.high, c.highMin);
        EXPECT_LE(u.high, c.highMax);
        EXPECT_EQ(u.fallsBelow, c.fallsBelow);
        EXPECT_EQ(u.fallsAbove, c.fallsAbove);
        const EQAutoOptions o = eqDefaultAutoOptions(c.m, bands, EQBandRanges(), false);
        EXPECT_EQ(o.fMin, u.low);
        EXPECT_EQ(o.fMax, u.high);
    }
}

// What the largest boost cannot reach is left out of the fit and named; no band goes there.
TEST(EQAutoEQGoal, WhatTheBoostCannotReachIsLeftOut)
{
    // A deep narrow notch at 1 kHz in an otherwise flat response.
    const EQMeasurement notch = response(20, 20000, [](double f) { return eqPeakDb(1000, -12, 9, f) * 2; });
    const struct {
        const char* name;
        EQMeasurement m;
        double fMin, fMax;
        double fallsBelowMin, fallsBelowMax; // 0, 0: nothing left out below
        bool dip;
    } cases[] = {
        // From typed as 20 Hz on the woofer: the roll-off is left out, not filled.
        {"woofer from 20 Hz", woofer(), 20, 20000, 60, 110, false},
        {"tweeter from 20 Hz", tweeter(), 20, 20000, 1000, 2500, false},
        {"notch", notch, 20, 20000, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EQChannelBands bands;
        EQAutoOptions o;
        o.fMin = c.fMin;
        o.fMax = c.fMax;
        const EQAutoResult r = fitEQ(c.m, -85.0, EQTarget(), bands, o);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_GE(r.fallsBelow, c.fallsBelowMin);
        EXPECT_LE(r.fallsBelow, c.fallsBelowMax);
        EXPECT_EQ(r.dipsLeftOut > 0, c.dip) << r.deepestDip << " Hz, below " << r.fallsBelow;
        const QStringList notes = eqLeftOutNotes(r);
        if (c.fallsBelowMax > 0) {
            EXPECT_TRUE(notes.contains(QStringLiteral("below %1 the response falls off; not fitted")
                                           .arg(eqFrequencyText(r.fallsBelow))))
                << notes.join('|').toStdString();
            for (int k : r.changed)
                EXPECT_GE(r.bands[k].frequency, r.fallsBelow * 0.98) << "band " << k << " in the roll-off";
        }
        if (c.dip) {
            EXPECT_NEAR(r.deepestDip, 1000, 50);
            // No boost goes into the notch beyond the largest boost.
            EXPECT_LE(eqBandsDb(r.bands, 1000), o.maxBoost + 0.05);
        }
    }
}

// Only free bands are used unless asked, up to the number allowed; the tuner's own bands stay.
TEST(EQAutoEQGoal, BandsUsedAreTheFreeOnes)
{
    EQChannelBands tuned;
    tuned.values[4].gain = 4.0;             // set by the tuner
    tuned.values[10] = {0.0, 250, -3.0, 2.0, EQ_PEAK}; // set, then switched off
    tuned.values[20].type = EQ_APF2;        // an all-pass
    tuned.values[25].enable = 0.0;          // off and flat: unused, free
    const struct {
        const char* name;
        bool changeSetBands;
        int bands;
        QList<int> notUsed;
    } cases[] = {
        {"free bands", false, 31, {4, 10, 20}},
        {"the first five free bands", false, 5, {4, 10, 20}},
        {"every band, as asked", true, 31, {}},
    };
    const EQMeasurement m = woofer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EQAutoOptions o = eqDefaultAutoOptions(m, tuned, EQBandRanges(), false);
        o.changeSetBands = c.changeSetBands;
        o.bands = c.bands;
        const EQAutoResult r = fitEQ(m, -85.0, EQTarget(), tuned, o);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.used.size(), std::min(c.bands, 31 - int(c.notUsed.size())));
        EXPECT_TRUE(r.used.contains(25) || c.bands < 25);
        for (int k : c.notUsed) {
            EXPECT_FALSE(r.used.contains(k)) << k;
            EXPECT_FALSE(r.changed.contains(k)) << k;
        }
        for (int k : r.changed)
            EXPECT_TRUE(r.used.contains(k)) << k;
        EXPECT_LE(r.changed.size(), c.bands);
        // The fitted filters fill the bands used from the first, in ascending frequency.
        for (int i = 0; i < r.changed.size(); ++i)
            EXPECT_EQ(r.changed[i], r.used[i]);
    }
    EQChannelBands allSet;
    for (int k = 0; k < EQSlot::BandCount; ++k)
        allSet.values[k].gain = 1.0;
    const EQAutoResult none = fitEQ(m, -85.0, EQTarget(), allSet, eqDefaultAutoOptions(m, allSet, EQBandRanges(), false));
    EXPECT_FALSE(none.ok);
    EXPECT_FALSE(none.error.isEmpty());
}

TEST(EQAutoEQGoal, Texts)
{
    EXPECT_EQ(eqFrequencyText(140), QStringLiteral("140 Hz"));
    EXPECT_EQ(eqFrequencyText(2200), QStringLiteral("2.2 kHz"));
    EXPECT_EQ(eqFrequencyText(20000), QStringLiteral("20 kHz"));
    EXPECT_EQ(eqFrequencyText(1000), QStringLiteral("1 kHz"));
    EXPECT_EQ(eqBandListText({0, 1, 2, 3, 8, 11, 12}), QStringLiteral("1-4, 9, 12-13"));
    EXPECT_EQ(eqDeviationText(140, 20000, 4.93, 1.61), QStringLiteral("deviation over 140 Hz-20 kHz 4.9 → 1.6 dB"));
}

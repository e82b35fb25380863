// Filter designs against an independent double-precision evaluation of the RBJ cookbook
// formulas, the crossover table decoding and the plot mapping.
#include "eq/eqbandfilter.h"
#include "eq/eqplotgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace {

// Checks the band filters' designed responses against cookbook biquads evaluated here in double
// precision, the decoding of crossover characteristics, slopes and table rows, and the pixel
// mapping of the plot geometry. Each filter test fills one slot of an EQChannelBands inside a
// Bench, designs or resizes the EQBandFilter, and compares its level at probe frequencies or at
// every plot column with the summed dB of the reference sections. A RefSection carries its own
// sample rate, so refLevelDb needs nothing else. Tolerances widen deep in the stop band, where
// single-precision sections drift.
constexpr double kPi = 3.14159265358979323846;

struct RefSection {
    double b0, b1, b2, a0, a1, a2;
    // The rate the section is evaluated at. The references must be built at the rate the filter
    // picked for the band, as the cases below do.
    double fs;
};

RefSection refPeak(double f0, double gainDb, double q, double fs)
{
    // A is the square root of the linear gain. At f0 the magnitude is A squared, so 12 dB gives A
    // ≈ 1.995 and a peak of exactly 12 dB.
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * kPi * f0 / fs;
    // For the 40 Hz, Q 1.4 case at 48 kHz, w0 ≈ 0.005236 rad and alpha ≈ 0.00187. A larger Q makes
    // alpha smaller and the peak narrower.
    const double alpha = std::sin(w0) / (2.0 * q);
    return {1.0 + alpha * A, -2.0 * std::cos(w0), 1.0 - alpha * A,
            1.0 + alpha / A, -2.0 * std::cos(w0), 1.0 - alpha / A, fs};
}

RefSection refHighPass(double f0, double q, double fs)
{
    const double w0 = 2.0 * kPi * f0 / fs;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double c = std::cos(w0);
    // At DC (z = 1) the numerator sums to (1 + c)/2 - (1 + c) + (1 + c)/2 = 0, so the level there
    // is minus infinity. The probes start at 25 Hz, so refLevelDb never takes the log of zero.
    return {(1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha, fs};
}

RefSection refLowPass(double f0, double q, double fs)
{
    const double w0 = 2.0 * kPi * f0 / fs;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double c = std::cos(w0);
    // At DC both the numerator and the denominator sum to 2(1 - c), so the low-pass passes 0 dB
    // there.
    return {(1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha, fs};
}

// |H(e^jw)| in dB, straight from the transfer function.
double refLevelDb(const RefSection& s, double f)
{
    // z1 is e^(-jw), one sample of delay on the unit circle, so the quotient below is the biquad's
    // frequency response at f.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / s.fs);
    const std::complex<double> h = (s.b0 + s.b1 * z1 + s.b2 * z1 * z1) / (s.a0 + s.a1 * z1 + s.a2 * z1 * z1);
    return 20.0 * std::log10(std::abs(h));
}

double refLevelDb(const std::vector<RefSection>& sections, double f)
{
    // Cascaded sections multiply their magnitudes, so their dB levels add. An empty list gives 0
    // dB.
    double db = 0.0;
    for (const RefSection& s : sections)
        db += refLevelDb(s, f);
    return db;
}

// One band slot under test, with the source the filter reads live.
struct Bench {
    // bands and geometry are declared ahead of filter. They are therefore constructed before
    // filter takes their addresses, and destroyed after it.
    EQChannelBands bands;
    EQPlotGeometry geometry;
    EQBandFilter filter;
    explicit Bench(int slot) : filter(slot, &bands, &geometry) {}
};

// The probes bracket 1000 Hz, where the design rate changes, and reach 19 kHz near the top of the
// range.
const double kProbe[] = {25, 60, 150, 400, 900, 1000, 1100, 2500, 6000, 12000, 19000};

} // namespace

TEST(EQBandFilter, PeakMatchesReferenceAtTheBandsSampleRate)
{
    struct Case { int freq; double gain; double q; double fs; };
    // 1000 Hz and below are designed at 48 kHz, above at 192 kHz.
    const Case cases[] = {
        {40, 6.0, 1.4, 48000},    {250, -9.0, 5.8, 48000}, {1000, 12.0, 2.0, 48000},
        {1001, 12.0, 2.0, 192000}, {5000, -12.0, 0.5, 192000}, {16000, 3.0, 10.0, 192000},
    };
    for (const Case& c : cases) {
        // A fresh Bench per case, so nothing designed in an earlier case carries over.
        Bench b(7);
        b.bands.values[7] = {1.0, c.freq, c.gain, c.q, EQ_PEAK};
        b.filter.design();
        // 1000 Hz and 1001 Hz pin down the boundary: the first still uses 48 kHz, the second 192
        // kHz.
        EXPECT_EQ(b.filter.sampleRate(), float(c.fs)) << c.freq;
        const RefSection ref = refPeak(c.freq, c.gain, c.q, c.fs);
        for (double f : kProbe)
            EXPECT_NEAR(b.filter.evaluate(float(f)), refLevelDb(ref, f), 0.02)
                << "band " << c.freq << " Hz at " << f << " Hz";
        // The peak itself reaches the band gain.
        EXPECT_NEAR(b.filter.evaluate(float(c.freq)), c.gain, 0.01) << c.freq;
    }
}

TEST(EQBandFilter, CrossoverSectionsMatchReference)
{
    struct Case {
        const char* what;
        int slot;
        double slope;
        double q;
        int freq;
        std::vector<RefSection> ref;
    };
    // The slope code rides in the band's enable value, one step per 6 dB, so 4 is 24 dB and 8 is
    // 48 dB. Each case lists one reference section per stage. For the Bessel and 6 dB Butterworth
    // rows the sections sit away from the band frequency, hence the scaled freq.
    const Case cases[] = {
        {"HP 24 dB LINKWITZ", EQSlot::HighPass, 4, 0.7331068, 120,
         {refHighPass(120, 0.71, 48000), refHighPass(120, 0.71, 48000)}},
        {"HP 24 dB BUTTERWOTH", EQSlot::HighPass, 4, 0.7071068, 120,
         {refHighPass(120, 1.309999998, 48000), refHighPass(120, 0.539999967, 48000)}},
        {"HP 18 dB BESSEL", EQSlot::HighPass, 3, 0.7201068, 300,
         {refHighPass(300 * 0.725, 0.526, 48000), refHighPass(300 * 0.725, 0.56666667, 48000)}},
        {"LP 6 dB BUTTERWOTH", EQSlot::LowPass, 1, 0.7071068, 2000,
         {refLowPass(2000 / 0.465, 0.4, 192000)}},
        {"LP 48 dB LINKWITZ", EQSlot::LowPass, 8, 0.7331068, 3000,
         {refLowPass(3000, 0.54, 192000), refLowPass(3000, 1.34, 192000),
          refLowPass(3000, 0.54, 192000), refLowPass(3000, 1.34, 192000)}},
        // Slope codes above 8 have no row: they are designed as 8.
        {"HP code 11 as 48 dB BUTTERWOTH", EQSlot::HighPass, 11, 0.7071068, 80,
         {refHighPass(80, 0.509999478, 48000), refHighPass(80, 0.6, 48000),
          refHighPass(80, 0.899999993, 48000), refHighPass(80, 2.56, 48000)}},
        // Half-way enable values round up.
        {"HP enable 1.5 as 12 dB", EQSlot::HighPass, 1.5, 0.7071068, 500,
         {refHighPass(500, 0.673624308, 48000)}},
    };
    for (const Case& c : cases) {
        Bench b(c.slot);
        // Q selects the characteristic: 0.7071068 Butterworth, 0.7201068 Bessel, 0.7331068
        // Linkwitz, as CharacteristicAndSlopeDecoding also checks.
        b.bands.values[c.slot] = {c.slope, c.freq, -3.0, c.q, c.slot == EQSlot::HighPass ? 3 : 4};
        b.filter.design();
        for (double f : kProbe) {
            const double want = refLevelDb(c.ref, f);
            // Single-precision sections lose accuracy deep in the stop band; what is drawn
            // there is far below the plot anyway.
            const double tol = want > -40.0 ? 0.05 : std::abs(want) * 0.01;
            EXPECT_NEAR(b.filter.evaluate(float(f)), want, tol) << c.what << " at " << f << " Hz";
        }
    }
}

TEST(EQBandFilter, CrossoverOffKeepsItsSectionsAndDrawsFlat)
{
    Bench b(EQSlot::LowPass);
    // The response holds one value per plot column, so the geometry needs a width and a dB scale
    // before resize(300) designs the sections and draws.
    b.geometry.plotWidth = 300;
    b.geometry.pxPer5dB = 10;
    b.bands.values[EQSlot::LowPass] = {2.0, 1000, -3.0, 0.7071068, 4};
    b.filter.resize(300);
    const std::array<EQBiquad, 4> before = b.filter.sections();
    ASSERT_FALSE(before[0].isIdentity());
    // The last column lies at the top of the frequency range, far above the 1000 Hz corner, so the
    // drawn level there is below -1.
    ASSERT_LT(b.filter.response().back(), -1.0f);

    b.bands.values[EQSlot::LowPass].enable = 0.0;
    // Moving the frequency as well means a redesign would have changed b0 and a1. Their equality
    // shows that recompute left the sections as designed while the slope code was 0.
    b.bands.values[EQSlot::LowPass].frequency = 5000;
    b.filter.recompute();
    EXPECT_EQ(b.filter.sections()[0].b0, before[0].b0);
    EXPECT_EQ(b.filter.sections()[0].a1, before[0].a1);
    // With the crossover off, every column reads exactly 0, a flat line.
    for (float v : b.filter.response())
        ASSERT_EQ(v, 0.0f);
}

TEST(EQBandFilter, CharacteristicAndSlopeDecoding)
{
    // In these cases NaN and Q values below the Bessel value give Butterworth, exactly 0.7201068
    // gives Bessel, and 0.7331068 or more gives Linkwitz.
    const struct { double q; int code; } chars[] = {
        {0.7071068, BUTTERWOTH}, {0.6, BUTTERWOTH}, {0.0, BUTTERWOTH},
        {0.7201068, BESSEL},     {0.7331068, LINKWITZ}, {0.75, LINKWITZ}, {5.0, LINKWITZ},
        {std::numeric_limits<double>::quiet_NaN(), BUTTERWOTH},
    };
    for (const auto& c : chars)
        EXPECT_EQ(eqCharacteristicFromQ(c.q), c.code) << c.q;

    // The enable value rounds half up to the slope code, held to 0..8. So 0.49 gives 0, 4.5 gives
    // 5, -3 gives 0, 9, 1e30 and infinity give 8, and NaN gives 0.
    const struct { double enable; int code; } slopes[] = {
        {0.0, 0}, {0.49, 0}, {-3.0, 0}, {0.5, 1}, {4.4, 4}, {4.5, 5}, {8.0, 8}, {9.0, 8}, {1e30, 8},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 8},
    };
    for (const auto& s : slopes)
        EXPECT_EQ(eqSlopeFromEnable(s.enable), s.code) << s.enable;

    EXPECT_DOUBLE_EQ(eqCrossoverRow(BUTTERWOTH, 3).k, 0.8332999999999999);
    // A code past 8 reads the row for 8, whose fourth Q of 1.34 matches the 48 dB Linkwitz
    // references above.
    EXPECT_DOUBLE_EQ(eqCrossoverRow(LINKWITZ, 99).q[3], 1.34);
}

TEST(EQPlotGeometry, MappingsAndClamps)
{
    EQPlotGeometry g;
    g.plotWidth = 1200;
    g.pxPer5dB = 20;
    g.originX = 40;
    g.originY = 300;

    // freqOffset is the column where the scale begins at 20 Hz.
    EXPECT_FLOAT_EQ(g.xToFreq(g.freqOffset), 20.0f);
    EXPECT_NEAR(g.xToFreq(g.plotWidth), 20.0 * std::pow(10.0, 28.0 / 9.0), 2.0);
    // The mapping saturates at both ends: 1 and 2 Hz share a column, as do 24 and 30 kHz, and the
    // low one lies left of freqOffset.
    EXPECT_EQ(g.freqToX(1.0f), g.freqToX(2.0f));
    EXPECT_EQ(g.freqToX(30000.0f), g.freqToX(24000.0f));
    EXPECT_LT(g.freqToX(2.0f), g.freqOffset);
    for (float x : {50.0f, 400.0f, 1100.0f})
        EXPECT_NEAR(g.freqToX(g.xToFreq(x)), x, 0.01f) << x;

    // pxPer5dB = 20 makes 4 px per dB, so -6 dB maps to -24 and 24 px maps back to 6 dB.
    EXPECT_FLOAT_EQ(g.dbToY(-6.0f), -24.0f);
    EXPECT_FLOAT_EQ(g.yToDb(24.0f), 6.0f);
    // toPlot subtracts the origin, flips y and truncates toward zero. (45.7, 290.2) gives 5.7 and
    // 9.8, hence (5, 9). (39.5, 310.9) gives -0.5 and -10.9, hence (0, -10).
    EXPECT_EQ(g.toPlot(QPointF(45.7, 290.2)), QPoint(5, 9));
    EXPECT_EQ(g.toPlot(QPointF(39.5, 310.9)), QPoint(0, -10));

    g.plotWidth = -5;
    // A negative width yields an empty grid, not a negative size.
    EXPECT_EQ(g.gridSize(), 0);
}

TEST(EQPlotGeometry, GridFollowsTheGeometry)
{
    EQPlotGeometry g;
    g.plotWidth = 600;
    const EQGrid& a = g.grid(600);
    ASSERT_EQ(a.size, 600);
    // At width 600, column 9 holds 20 Hz.
    EXPECT_FLOAT_EQ(a.freq[9], 20.0f);
    // The per-column trigonometric tables are compared with the same single-precision product, so
    // rounding matches within EXPECT_FLOAT_EQ's margin.
    EXPECT_FLOAT_EQ(a.cos48k[300], std::cos(0.0001308996938995747f * g.xToFreq(300)));
    // Changing plotWidth and asking for the new size rebuilds the grid with 900 entries.
    g.plotWidth = 900;
    const EQGrid& b = g.grid(900);
    ASSERT_EQ(b.size, 900);
    EXPECT_FLOAT_EQ(b.freq[899], g.xToFreq(899));
    EXPECT_FLOAT_EQ(b.sin192k[450], std::sin(0.000032724923474893676f * g.xToFreq(450)));
}

TEST(EQBandFilter, GridResponseMatchesReference)
{
    struct Case { const char* what; int slot; EQBandValues band; std::vector<RefSection> ref; };
    // Slot 5 at 120 Hz is checked against 48 kHz references and slot 17 at 1001 Hz against 192 kHz
    // ones.
    const Case cases[] = {
        {"peak 120 Hz", 5, {1.0, 120, 9.0, 3.0, EQ_PEAK}, {refPeak(120, 9.0, 3.0, 48000)}},
        {"peak 1001 Hz", 17, {1.0, 1001, -7.5, 1.2, EQ_PEAK}, {refPeak(1001, -7.5, 1.2, 192000)}},
        {"HP 48 dB LINKWITZ", EQSlot::HighPass, {8.0, 200, -3.0, 0.7331068, EQ_HIGHPASS},
         {refHighPass(200, 0.54, 48000), refHighPass(200, 1.34, 48000), refHighPass(200, 0.54, 48000),
          refHighPass(200, 1.34, 48000)}},
        {"LP 18 dB BESSEL", EQSlot::LowPass, {3.0, 5000, -3.0, 0.7201068, EQ_LOWPASS},
         {refLowPass(5000 / 0.725, 0.526, 192000), refLowPass(5000 / 0.725, 0.56666667, 192000)}},
    };
    for (const Case& c : cases) {
        Bench b(c.slot);
        b.geometry.plotWidth = 1000;
        b.geometry.pxPer5dB = 20; // 4 px per dB
        b.bands.values[c.slot] = c.band;
        b.filter.resize(1000);
        ASSERT_EQ(b.filter.response().size(), 1000u);
        for (int i = 0; i < 1000; ++i) {
            // The expected column value is 4 px per dB times the reference level at that column's
            // frequency.
            const double want = 4.0 * refLevelDb(c.ref, b.geometry.xToFreq(float(i)));
            // -160 px is -40 dB, the same switch to a 1% tolerance as in the crossover test.
            const double tol = want > -160.0 ? 0.2 : std::abs(want) * 0.01;
            ASSERT_NEAR(b.filter.response()[i], want, tol) << c.what << " at x " << i;
        }
    }
}

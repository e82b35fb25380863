// The curve of one output: totals, the all-pass rule, dirty-slot refresh, handles and hits.
#include "eq/eqcurve.h"
#include "eq/eqplotgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The curve keeps pointers to bands and geometry, which the tests change directly before
// recomputing. The plot is 800x400 px at 25 px per 5 dB, which is 5 px per dB. resize sizes the
// total and each slot's response to plotWidth points.
class EQCurveTest : public ::testing::Test
{
protected:
    EQCurveTest() : curve(3, &bands, &geometry)
    {
        geometry.plotWidth = 800;
        geometry.plotHeight = 400;
        geometry.pxPer5dB = 25;
        curve.resize();
    }

    // Index of the grid point nearest to f.
    int gridIndex(float f) const { return int(std::lround(geometry.freqToX(f))); }

    EQChannelBands bands;
    EQPlotGeometry geometry;
    EQCurve curve;
};

} // namespace

// Column i of the total is the point (i, 0). i % Count cycles through every slot so each response
// length is checked.
TEST_F(EQCurveTest, DefaultBandsGiveAFlatTotalOfPlotWidthPoints)
{
    ASSERT_EQ(curve.total().size(), 800);
    for (int i = 0; i < 800; ++i) {
        ASSERT_EQ(curve.total()[i], QPoint(i, 0));
        ASSERT_EQ(curve.filter(i % EQSlot::Count).response().size(), 800u);
    }
}

// Each total point's y is the sum of the four responses cast to int, which truncates toward zero,
// so -2.7 px gives -2. At 5 px per dB, -9 dB is -45 px.
TEST_F(EQCurveTest, TotalIsTheTruncatedSumOfEnabledResponses)
{
    bands.values[4] = {1.0, 50, 6.0, 1.0, EQ_PEAK};
    bands.values[20] = {1.0, 2000, -9.0, 2.0, EQ_PEAK};
    bands.values[EQSlot::HighPass] = {2.0, 40, -3.0, 0.7071068, EQ_HIGHPASS};
    bands.values[EQSlot::LowPass] = {4.0, 12000, -3.0, 0.7331068, EQ_LOWPASS};
    curve.recomputeAll();

    int bumps = 0;
    for (int i = 0; i < 800; ++i) {
        const float sum = curve.filter(4).response()[i] + curve.filter(20).response()[i]
            + curve.filter(EQSlot::HighPass).response()[i] + curve.filter(EQSlot::LowPass).response()[i];
        ASSERT_EQ(curve.total()[i], QPoint(i, int(sum))) << i;
        bumps += curve.total()[i].y() != 0;
    }
    EXPECT_GT(bumps, 100);
    // The peak of band 20 sits near -9 dB = -45 px.
    EXPECT_NEAR(curve.total()[gridIndex(2000)].y(), -45, 2);
}

// Gain 0, enable 0 and enable 0.0005 give slot 12 no response of its own. The two all-pass types
// and enable -1 do draw a +6 dB curve, but still add nothing to the total.
TEST_F(EQCurveTest, FlatAndLeftOutBands)
{
    struct Case { const char* what; EQBandValues band; bool ownResponse; };
    const Case cases[] = {
        {"gain 0", {1.0, 1000, 0.0, 2.0, EQ_PEAK}, false},
        {"enable 0", {0.0, 1000, 6.0, 2.0, EQ_PEAK}, false},
        {"enable 0.0005", {0.0005, 1000, 6.0, 2.0, EQ_PEAK}, false},
        {"APF1 +6 dB", {1.0, 1000, 6.0, 2.0, EQ_APF1}, true},
        {"APF2 +6 dB", {1.0, 1000, 6.0, 2.0, EQ_APF2}, true},
        {"enable -1", {-1.0, 1000, 6.0, 2.0, EQ_PEAK}, true},
    };
    for (const Case& c : cases) {
        bands.values[12] = c.band;
        // Only slot 12 is refreshed, and each case overwrites the one before it.
        curve.markBandDirty(12);
        curve.recomputeDirty();
        const float own = curve.filter(12).response()[gridIndex(1000)];
        if (c.ownResponse)
            EXPECT_NEAR(own, 30.0f, 0.5f) << c.what; // +6 dB = 30 px
        else
            EXPECT_EQ(own, 0.0f) << c.what;
        for (const QPoint& p : curve.total())
            ASSERT_EQ(p.y(), 0) << c.what << " at " << p.x();
    }
}

// Marking the same slot twice lists it only once.
TEST_F(EQCurveTest, OnlyDirtySlotsAreRecomputed)
{
    bands.values[5].gain = 6.0;
    bands.values[25].gain = -6.0;
    curve.markBandDirty(5);
    curve.markBandDirty(5);
    EXPECT_EQ(curve.dirtySlots(), QList<int>{5});
    curve.recomputeDirty();

    EXPECT_TRUE(curve.dirtySlots().isEmpty());
    // A +6 dB boost is 30 px, so more than 25 px at 63 Hz shows that slot 5 was recomputed.
    EXPECT_GT(curve.total()[gridIndex(63)].y(), 25);
    // Slot 25 was not marked: its response and the total there are still flat.
    EXPECT_EQ(curve.filter(25).response()[gridIndex(6300)], 0.0f);
    EXPECT_EQ(curve.total()[gridIndex(6300)].y(), 0);

    // markAllDirty lists every slot, so the unmarked slot 25 is refreshed as well.
    curve.markAllDirty();
    EXPECT_EQ(curve.dirtySlots().size(), EQSlot::Count);
    curve.recomputeDirty();
    EXPECT_LT(curve.total()[gridIndex(6300)].y(), -25);
}

TEST_F(EQCurveTest, HandlesAndHitTest)
{
    bands.values[10] = {1.0, 200, 6.0, 2.0, EQ_PEAK};
    bands.values[11] = {1.0, 210, 6.0, 2.0, EQ_PEAK};
    bands.values[EQSlot::HighPass] = {2.0, 60, -3.0, 0.7071068, EQ_HIGHPASS};
    bands.values[EQSlot::LowPass] = {0.0, 8000, -3.0, 0.7071068, EQ_LOWPASS};
    curve.recomputeAll();

    // A handle sits at freqToX(frequency) and at the gain times 5 px, so +6 dB gives 30 and the
    // high-pass's -3 dB gives -15. Band handles are 11x11 and crossover handles 7x7.
    const QPointF h10 = curve.filter(10).handle();
    EXPECT_FLOAT_EQ(float(h10.x()), geometry.freqToX(200));
    EXPECT_FLOAT_EQ(float(h10.y()), 30.0f);
    EXPECT_EQ(curve.handleRect(10).size(), QSizeF(11, 11));
    EXPECT_EQ(curve.handleRect(10).center(), h10);
    EXPECT_EQ(curve.handleRect(EQSlot::HighPass).size(), QSizeF(7, 7));
    EXPECT_FLOAT_EQ(float(curve.filter(EQSlot::HighPass).handle().y()), -15.0f);

    // Bands 10 and 11 overlap: the first slot wins.
    EXPECT_EQ(curve.hitTest(h10), 10);
    EXPECT_EQ(curve.hitTest(curve.filter(EQSlot::HighPass).handle()), EQSlot::HighPass);
    // A crossover that is off cannot be picked.
    EXPECT_EQ(curve.hitTest(curve.filter(EQSlot::LowPass).handle()), -1);
    // A point 40 px below the handle lies outside both overlapping rects.
    EXPECT_EQ(curve.hitTest(QPointF(h10.x(), h10.y() + 40)), -1);

    // A moved band's handle follows at once, before any recompute.
    bands.values[10].frequency = 5000;
    curve.markBandDirty(10);
    EXPECT_EQ(curve.hitTest(QPointF(geometry.freqToX(5000), 30)), 10);
}

// resize rebuilds the responses as well, since the value at 1000 Hz is still about 30 px without a
// call to recomputeAll.
TEST_F(EQCurveTest, GeometryChangeResizesEverything)
{
    bands.values[17] = {1.0, 1000, 6.0, 2.0, EQ_PEAK};
    curve.recomputeAll();
    geometry.plotWidth = 1200;
    curve.resize();
    ASSERT_EQ(curve.total().size(), 1200);
    EXPECT_EQ(curve.filter(17).response().size(), 1200u);
    EXPECT_NEAR(curve.total()[gridIndex(1000)].y(), 30, 1);
    EXPECT_EQ(curve.total()[1199].x(), 1199);
    // Handles follow the wider plot.
    EXPECT_FLOAT_EQ(float(curve.filter(17).handle().x()), geometry.freqToX(1000));
    EXPECT_EQ(curve.handleRect(17).center(), curve.filter(17).handle());
}

// Each odd value is also fed to the low-pass, with enable times 8 as its enable, so non-finite and
// extreme inputs reach a crossover too. Every total stays within ten million px, and hitTest must
// still run.
TEST_F(EQCurveTest, ValuesThatAreNotNumbersStayHarmless)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const EQBandValues odd[] = {
        {1.0, 1000, nan, 2.0, EQ_PEAK}, {1.0, 1000, inf, 2.0, EQ_PEAK}, {1.0, 1000, 6.0, 0.0, EQ_PEAK},
        {1.0, -50, 6.0, 2.0, EQ_PEAK},  {1.0, 1000, 1e30, 1e-30, EQ_PEAK}, {nan, 1000, 6.0, 2.0, EQ_PEAK},
    };
    for (const EQBandValues& v : odd) {
        bands.values[0] = v;
        bands.values[EQSlot::LowPass] = {v.enable * 8, v.frequency, v.gain, v.q, EQ_LOWPASS};
        curve.recomputeAll();
        for (const QPoint& p : curve.total())
            ASSERT_LE(std::abs(p.y()), 10000000);
        (void)curve.hitTest(QPointF(0, 0));
    }
}

// For each crossover and each non-finite enable, the curve is first recomputed with a real design,
// checked to drop by more than 20 px outside the passband, and then recomputed with the bad
// enable. The slot must then be flat, add nothing to the total and be impossible to hit.
TEST_F(EQCurveTest, ACrossoverWhoseSlopeIsNotANumberIsFlatAndLeftOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int slot : {EQSlot::HighPass, EQSlot::LowPass}) {
        for (double enable : {nan, inf, -inf}) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << " enable " << enable);
            bands = EQChannelBands();
            // First a real design, so a stale one would show.
            bands.values[slot] = {4.0, slot == EQSlot::HighPass ? 2000 : 200, -3.0, 0.7331068,
                                  slot == EQSlot::HighPass ? EQ_HIGHPASS : EQ_LOWPASS};
            curve.recomputeAll();
            ASSERT_LT(curve.total()[gridIndex(slot == EQSlot::HighPass ? 100 : 5000)].y(), -20);
            bands.values[slot].enable = enable;
            curve.recomputeAll();
            for (float r : curve.filter(slot).response())
                ASSERT_EQ(r, 0.0f);
            for (const QPoint& p : curve.total())
                ASSERT_EQ(p.y(), 0);
            EXPECT_EQ(curve.hitTest(curve.filter(slot).handle()), -1);
        }
    }
    // A band with an enable value that is not a number stays flat as well.
    bands = EQChannelBands();
    bands.values[4] = {nan, 1000, 6.0, 2.0, EQ_PEAK};
    curve.recomputeAll();
    for (float r : curve.filter(4).response())
        ASSERT_EQ(r, 0.0f);
}

// The sum preview on the curve view: two shown outputs with measurements that carry phase,
// a crossover with one output's polarity wrong; the named dip, the offered change applied as
// one undo step, and the word it says for measurements without phase.
#include "eqviewfixture.h"

#include "eq/eqautoeq.h"
#include "model/edithistory.h"
#include "model/measurementstore.h"
#include "model/sumpreview.h"
#include "ui/eq/measurementbar.h"
#include "ui/shell/homepage.h"

#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

// A driver flat at 80 dB arriving after 1 ms, its phase wrapped as measurement programs
// write it.
EQMeasurement flatDriver(const QString& name)
{
    EQMeasurement m;
    m.name = name;
    for (double f : eqLogGrid(10.0, 22000.0, 48)) {
        m.freq.push_back(f);
        m.spl.push_back(80.0);
        const double deg = -360.0 * f / 1000.0;
        m.phase.push_back(deg - 360.0 * std::round(deg / 360.0));
    }
    return m;
}

class SumPreviewTest : public EQViewTest
{
protected:
    MeasurementStore* store() const { return dm->measurements(); }
    MeasurementBar* mbar() const { return home()->measurementBar(); }
    SumPreview* sum() const { return view()->sumPreview(); }

    // Outputs 1 and 2 as a two-way pair crossed at 2 kHz (24 dB/oct Linkwitz-Riley), both
    // measured, both shown, output 2's polarity inverted (or output 1 delayed by
    // wooferDelayMs); the sum switched on.
    void twoWay(double wooferDelayMs = 0.0)
    {
        show();
        const double lr = CrossoverQ::Base + 2 * CrossoverQ::Step;
        dm->selectChannel(0);
        dm->setEQChannels({dm->channel(0)});
        dm->setEQBand(0, EQSlot::LowPass, 2000, -3.0, lr, 4, true);
        dm->selectChannel(1);
        dm->setEQChannels({dm->channel(1)});
        dm->setEQBand(1, EQSlot::HighPass, 2000, -3.0, lr, 4, true);
        if (wooferDelayMs > 0.0)
            dm->setChnDelay(0, wooferDelayMs, false);
        else
            dm->setChnPhase(1, 180.0);
        ASSERT_TRUE(settle());
        store()->set(0, flatDriver(QStringLiteral("woofer.txt")), QString());
        store()->set(1, flatDriver(QStringLiteral("tweeter.txt")), QString());
        QList<bool> shown(16, false);
        shown[0] = shown[1] = true;
        view()->setVisibleCurve(shown);
        mbar()->sumButton()->click();
        repaintAndWait();
        dm->history()->commit(); // the setting up is a step of its own, apart from the fix
    }
    // Paints the view and lets the change's timer run.
    void repaintAndWait()
    {
        view()->repaint();
        QTest::qWait(250);
    }
};

} // namespace

TEST_F(SumPreviewTest, APolarityErrorIsNamedAndTheOfferedChangeIsOneUndoStep)
{
    twoWay();
    ASSERT_EQ(sum()->state(), SumPreview::Ready);
    EXPECT_LT(sum()->sum().dipDb(), -6.0);
    EXPECT_NEAR(sum()->sum().dipFrequency(), 2000.0, 400.0);
    const QString status = mbar()->sumStatus()->text();
    EXPECT_TRUE(status.contains(QStringLiteral(" dB at ")) && status.contains(QStringLiteral("kHz")))
        << status.toStdString();
    ASSERT_TRUE(mbar()->sumFixButton()->isVisible());
    EXPECT_EQ(sum()->fix().kind, EQSumFix::Polarity);

    const int steps = dm->history()->undoCount();
    const int flipped = sum()->fix().channel;
    const double phaseBefore = dm->getChnPhase(flipped);
    mbar()->sumFixButton()->click();
    ASSERT_TRUE(settle());
    EXPECT_NE(dm->getChnPhase(flipped), phaseBefore);
    dm->history()->commit();
    EXPECT_EQ(dm->history()->undoCount(), steps + 1);
    repaintAndWait();
    EXPECT_GT(sum()->sum().dipDb(), -1.0);
    EXPECT_FALSE(mbar()->sumFixButton()->isVisible());

    ASSERT_TRUE(dm->undo());
    ASSERT_TRUE(settle());
    EXPECT_EQ(dm->getChnPhase(flipped), phaseBefore);
    repaintAndWait();
    EXPECT_LT(sum()->sum().dipDb(), -6.0);
}

TEST_F(SumPreviewTest, ADelayErrorIsMendedOnTheDelayStepsInOneUndoStep)
{
    twoWay(0.25);
    ASSERT_EQ(sum()->state(), SumPreview::Ready);
    EXPECT_LT(sum()->sum().dipDb(), -6.0);
    ASSERT_TRUE(mbar()->sumFixButton()->isVisible());
    const EQSumFix fix = sum()->fix();
    ASSERT_EQ(fix.kind, EQSumFix::Delay);
    EXPECT_TRUE(mbar()->sumFixButton()->text().contains(QStringLiteral("%1 ms").arg(fix.delayMs, 0, 'f', 2)))
        << mbar()->sumFixButton()->text().toStdString();
    const int steps = dm->history()->undoCount();
    mbar()->sumFixButton()->click();
    ASSERT_TRUE(settle());
    EXPECT_NEAR(dm->getChnDelay(fix.channel), fix.delayMs, 0.006);
    EXPECT_NEAR(dm->getChnDelay(0), dm->getChnDelay(1), 0.015);
    dm->history()->commit(); // a delay step stays open for a key run until it is quiet
    EXPECT_EQ(dm->history()->undoCount(), steps + 1);
    repaintAndWait();
    EXPECT_GT(sum()->sum().dipDb(), -1.0);
}

TEST_F(SumPreviewTest, WithoutPhaseOrWithOneOutputItSaysWhy)
{
    twoWay();
    EQMeasurement noPhase = flatDriver(QStringLiteral("nophase.txt"));
    noPhase.phase.clear();
    store()->set(1, noPhase, QString());
    repaintAndWait();
    EXPECT_EQ(sum()->state(), SumPreview::NeedsPhase);
    EXPECT_TRUE(mbar()->sumStatus()->text().contains(QStringLiteral("phase"))) << mbar()->sumStatus()->text().toStdString();
    EXPECT_FALSE(mbar()->sumFixButton()->isVisible());

    QList<bool> shown(16, false);
    shown[0] = true;
    view()->setVisibleCurve(shown);
    repaintAndWait();
    EXPECT_EQ(sum()->state(), SumPreview::TooFew);
    EXPECT_FALSE(mbar()->sumFixButton()->isVisible());

    mbar()->sumButton()->click();
    repaintAndWait();
    EXPECT_EQ(sum()->state(), SumPreview::Off);
    EXPECT_FALSE(mbar()->sumStatus()->isVisible());
}

/*
 * Tests Knob, which maps a pointer's angle to a value over a 270-degree sweep with a gap at the
 * bottom. The tests cover pressing, drag throttling through the second valueChanged argument (the
 * send flag), rejecting jumps across the gap, clamping on range changes, drawing an empty range,
 * and points that have no usable angle. makeKnob builds a shown 101 x 101 knob, atAngle turns a
 * knob angle into a widget point, and dragTo sends a move with the left button held.
 */
#include "widgets/knob.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>
#include <gtest/gtest.h>

namespace {

// A shown knob of 101 x 101 pixels: centre (49, 49), radius 50.
std::unique_ptr<Knob> makeKnob(double min, double max, double step)
{
    auto k = std::make_unique<Knob>();
    k->resize(101, 101);
    k->setRange(min, max);
    k->setStep(step);
    k->show();
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(k.get()));
    return k;
}

// The widget position at knob angle a (0 lower left, 135 top, 270 lower right), 40 px out.
QPoint atAngle(const Knob& k, double a)
{
    // The knob angle a becomes a mathematical angle of 225 - a. So a = 0 gives 225 degrees (lower
    // left), a = 135 gives 90 (top), and a = 270 gives -45 (lower right). The y offset is negated
    // because widget y grows downward.
    const double theta = qDegreesToRadians(225.0 - a);
    return k.centre() + QPoint(qRound(40 * std::cos(theta)), -qRound(40 * std::sin(theta)));
}

void dragTo(Knob& k, const QPoint& p)
{
    // The event is built by hand so that buttons() reports the left button held, which is what the
    // knob treats as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(k.mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&k, &move);
}

bool hasColour(const QImage& img, QColor c)
{
    // Comparing rgb() values ignores alpha, so only exact colour matches count.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).rgb() == c.rgb())
                return true;
    return false;
}

} // namespace

TEST(Knob, PressSetsTheValueOfThePointersAngle)
{
    auto k = makeKnob(0, 10, 1);
    ASSERT_EQ(k->centre(), QPoint(49, 49));
    struct Case { QPoint pos; double value; const char* where; };
    // The value is angle / 270 * 10. For example, the left point is at 45 degrees, giving 1.67,
    // which rounds to the step of 1 as 2. Points in the bottom gap go to the end on their side.
    const Case cases[] = {
        {{49, 5}, 5, "top"},
        {{40, 95}, 0, "bottom gap, left of centre"},
        {{60, 95}, 10, "bottom gap, right of centre"},
        {{49, 95}, 0, "straight down"},
        {{5, 49}, 2, "left: 45 degrees, 1.67 rounds to 2"},
        {{95, 49}, 8, "right: 225 degrees, 8.33 rounds to 8"},
        {{10, 88}, 0, "lower left end"},
        {{88, 88}, 10, "lower right end"},
    };
    for (const Case& c : cases) {
        // The knob starts from a value different from the expected one, so a click that changed
        // nothing could not pass.
        k->setValue(c.value == 5 ? 3 : 5);
        QTest::mouseClick(k.get(), Qt::LeftButton, Qt::NoModifier, c.pos);
        EXPECT_DOUBLE_EQ(k->value(), c.value) << c.where;
    }
}

TEST(Knob, DragSendsEveryFourthChangeAndTheReleaseAlwaysSends)
{
    // One unit per degree, so every one-degree step of the pointer is a change.
    auto k = makeKnob(0, 270, 1);
    QSignalSpy spy(k.get(), &Knob::valueChanged);

    QTest::mousePress(k.get(), Qt::LeftButton, Qt::NoModifier, atAngle(*k, 100));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.takeFirst().at(1).toBool()) << "the press sends";
    const double pressed = k->value();
    EXPECT_NEAR(pressed, 100, 2);

    QList<bool> sends;
    for (int i = 1; i <= 9; ++i) {
        dragTo(*k, atAngle(*k, pressed + 3 * i));
        ASSERT_EQ(spy.count(), 1) << "move " << i;
        const QList<QVariant> args = spy.takeFirst();
        EXPECT_DOUBLE_EQ(args.at(0).toDouble(), k->value());
        sends << args.at(1).toBool();
    }
    // The press counts as a sent change. After it, the first, fifth and ninth moves are marked for
    // sending, which is every fourth change.
    EXPECT_EQ(sends, (QList<bool>{true, false, false, false, true, false, false, false, true}));

    // One more move that goes out unsent, then a release on the same spot: the owner still
    // gets the final value with isSend true.
    const QPoint last = atAngle(*k, pressed + 30);
    dragTo(*k, last);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.takeFirst().at(1).toBool());
    QTest::mouseRelease(k.get(), Qt::LeftButton, Qt::NoModifier, last);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_DOUBLE_EQ(spy.takeFirst().at(0).toDouble(), k->value());
}

TEST(Knob, JumpsAcrossTheGapAreIgnoredWhileDragging)
{
    auto k = makeKnob(0, 270, 1);
    // The press puts the pointer at about 10 degrees, so 260 degrees is 250 degrees away and 80
    // degrees is 70 degrees away.
    QTest::mousePress(k.get(), Qt::LeftButton, Qt::NoModifier, atAngle(*k, 10));
    const double start = k->value();
    QSignalSpy spy(k.get(), &Knob::valueChanged);
    dragTo(*k, atAngle(*k, 260));   // 250 degrees away
    EXPECT_EQ(spy.count(), 0);
    EXPECT_DOUBLE_EQ(k->value(), start);
    dragTo(*k, atAngle(*k, 80));    // within 75 degrees: taken
    EXPECT_EQ(spy.count(), 1);
    EXPECT_NEAR(k->value(), 80, 2);
    QTest::mouseRelease(k.get(), Qt::LeftButton, Qt::NoModifier, atAngle(*k, 80));
}

TEST(Knob, RangeClampsTheValueAndReportsItForSending)
{
    Knob k;
    k.setRange(0, 10);
    k.setValue(8);
    QSignalSpy spy(&k, &Knob::valueChanged);

    // Narrowing the range clamps 8 to 5 and reports it with the send flag set. At the maximum the
    // pointer is at 270 degrees.
    k.setRange(0, 5);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(spy.at(0).at(0).toDouble(), 5.0);
    EXPECT_TRUE(spy.takeFirst().at(1).toBool());
    EXPECT_DOUBLE_EQ(k.valueAngle(), 270.0);

    k.setRange(0, 20);   // value stays; the pointer follows the wider range
    EXPECT_EQ(spy.count(), 0);
    // 5 / 20 * 270 = 67.5 degrees.
    EXPECT_DOUBLE_EQ(k.valueAngle(), 67.5);

    k.setRange(7, 3);    // minimum above maximum: the maximum is raised to it
    EXPECT_DOUBLE_EQ(k.maximum(), 7.0);
    EXPECT_DOUBLE_EQ(k.value(), 7.0);
    EXPECT_EQ(spy.count(), 1);
}

TEST(Knob, AnEmptyRangeDrawsOnlyTheDisc)
{
    const QColor valueArc(142, 36, 234);
    const QColor disc(185, 186, 190);
    auto render = [](Knob& k) {
        QImage img(k.size(), QImage::Format_ARGB32);
        img.fill(Qt::black);
        k.render(&img);
        return img;
    };

    // With the minimum equal to the maximum there is no span to draw an arc over. The image is
    // filled black first so that drawn pixels stand out.
    auto k = makeKnob(3, 3, 1);
    k->setValue(3);
    const QImage empty = render(*k);
    EXPECT_TRUE(hasColour(empty, disc));
    EXPECT_FALSE(hasColour(empty, valueArc));
    EXPECT_FALSE(hasColour(empty, QColor(133, 133, 133)));

    k->setRange(0, 10);
    k->setValue(7);
    EXPECT_TRUE(hasColour(render(*k), valueArc));
}

TEST(Knob, PointsWithoutADirectionOrStepAreHandled)
{
    auto k = makeKnob(0, 10, 1);
    k->setValue(4);
    QSignalSpy spy(k.get(), &Knob::valueChanged);
    QTest::mouseClick(k.get(), Qt::LeftButton, Qt::NoModifier, k->centre());   // no angle there
    EXPECT_EQ(spy.count(), 0);
    EXPECT_DOUBLE_EQ(k->value(), 4.0);

    k->setValue(qQNaN());
    EXPECT_DOUBLE_EQ(k->value(), 4.0);

    // Without a step, (5, 49) at 45 degrees gives 45 / 270 * 10 = 10 / 6 unrounded.
    k->setStep(0);   // no step: the value of the angle itself
    QTest::mouseClick(k.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 49));
    EXPECT_NEAR(k->value(), 10.0 / 6, 1e-9);
}

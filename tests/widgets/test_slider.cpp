#include "widgets/slider.h"

#include "qtprint.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A laid-out slider: vertical 40 x 200 or horizontal 200 x 30.
std::unique_ptr<Slider> makeSlider(int orientation, double min, double max, double value)
{
    auto s = std::make_unique<Slider>();
    s->setOrientation(orientation);
    if (orientation == Slider::Horizontal)
        s->resize(200, 30);
    else
        s->resize(40, 200);
    s->setRange(min, max);
    s->setValue(value);
    s->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(s.get()));
    return s;
}

// The middle of the handle along the slider's axis.
int handleMiddle(const Slider& s)
{
    const QRect r = s.handleRect();
    return s.orientation() == Slider::Horizontal ? r.left() + r.width() / 2 : r.top() + r.height() / 2;
}

} // namespace

TEST(Slider, SetValueClampsAndEmitsOnlyOnChange)
{
    Slider s;
    s.setRange(-40, 0);
    s.setSingleStep(0.1);
    QSignalSpy spy(&s, &Slider::valueChanged);

    s.setValue(-40);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(spy.takeFirst().at(0).toDouble(), -40.0);

    s.setValue(-40);   // unchanged: nothing
    EXPECT_EQ(spy.count(), 0);

    // Down at the minimum asks for -40.1: it differs from the value, is clamped and emitted.
    QTest::keyClick(&s, Qt::Key_Down);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(spy.takeFirst().at(0).toDouble(), -40.0);
    EXPECT_DOUBLE_EQ(s.value(), -40.0);

    s.setValue(12);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(spy.takeFirst().at(0).toDouble(), 0.0);
}

TEST(Slider, KeysStepBySingleStepAndAreAlwaysAccepted)
{
    struct Case { int key; double expected; };
    const Case cases[] = {
        {Qt::Key_Up, 50.5}, {Qt::Key_Plus, 50.5}, {Qt::Key_Equal, 50.5}, {Qt::Key_PageUp, 50.5},
        {Qt::Key_Down, 49.5}, {Qt::Key_Minus, 49.5}, {Qt::Key_PageDown, 49.5}, {Qt::Key_A, 50.0},
    };
    for (const Case& c : cases) {
        Slider s;
        s.setRange(0, 100);
        s.setSingleStep(0.5);
        s.setValue(50);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        press.ignore();
        QCoreApplication::sendEvent(&s, &press);
        EXPECT_TRUE(press.isAccepted()) << "key " << c.key;
        EXPECT_DOUBLE_EQ(s.value(), c.expected) << "key " << c.key;
    }
}

TEST(Slider, RangeChangeClampsWithoutSignal)
{
    Slider s;
    s.setRange(0, 100);
    s.setValue(80);
    QSignalSpy spy(&s, &Slider::valueChanged);
    s.setRange(0, 50);
    EXPECT_DOUBLE_EQ(s.value(), 50.0);
    s.setRange(60, 70);
    EXPECT_DOUBLE_EQ(s.value(), 60.0);
    EXPECT_EQ(spy.count(), 0);
}

TEST(Slider, HandleSitsOnTheValuesPixelAtTheEnds)
{
    auto v = makeSlider(Slider::Vertical, 0, 100, 100);
    // Vertical: larger values higher up; the maximum is centred on the span start.
    EXPECT_EQ(v->pixelOfValue(100), v->spanStart());
    EXPECT_EQ(handleMiddle(*v), v->spanStart());
    EXPECT_GT(v->spanEnd(), v->spanStart() + 100);

    auto h = makeSlider(Slider::Horizontal, 0, 100, 0);
    // Horizontal: the minimum is one pixel after the span start.
    EXPECT_EQ(h->pixelOfValue(0), h->spanStart() + 1);
    EXPECT_EQ(handleMiddle(*h), h->spanStart() + 1);
}

TEST(Slider, RangeChangeOnALaidOutSliderMovesTheHandle)
{
    auto v = makeSlider(Slider::Vertical, 0, 1000, 1000);
    v->setRange(-40, 0);   // value clamps to 0, the new maximum: the top of the span
    EXPECT_DOUBLE_EQ(v->value(), 0.0);
    EXPECT_EQ(handleMiddle(*v), v->spanStart());
    v->setValue(-20);   // the middle of the new range is the middle of the span
    EXPECT_NEAR(handleMiddle(*v), (v->spanStart() + v->spanEnd()) / 2, 1);
}

TEST(Slider, DragFromTheHandleOnly)
{
    auto h = makeSlider(Slider::Horizontal, 0, 100, 50);
    QSignalSpy spy(h.get(), &Slider::valueChanged);
    const QPoint centre = h->handleRect().center();

    // A press beside the handle does not jump there, and a move after it does nothing.
    const QPoint beside(h->spanEnd() - 2, centre.y());
    ASSERT_FALSE(h->handleRect().contains(beside));
    QTest::mousePress(h.get(), Qt::LeftButton, Qt::NoModifier, beside);
    QTest::mouseMove(h.get(), beside + QPoint(-20, 0));
    QTest::mouseRelease(h.get(), Qt::LeftButton, Qt::NoModifier, beside + QPoint(-20, 0));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_DOUBLE_EQ(h->value(), 50.0);

    // Dragging the handle 30 pixels right raises the value by about 30 pixels' worth.
    const double unitsPerPixel = 100.0 / (h->spanEnd() - h->spanStart() + 1);
    QTest::mousePress(h.get(), Qt::LeftButton, Qt::NoModifier, centre);
    QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(30, 0)), QPointF(h->mapToGlobal(centre + QPoint(30, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h.get(), &move);
    ASSERT_GE(spy.count(), 1);
    EXPECT_NEAR(h->value(), 50.0 + 30 * unitsPerPixel, 2 * unitsPerPixel);
    EXPECT_DOUBLE_EQ(spy.last().at(0).toDouble(), h->value());

    // Far past the end: clamped to the maximum.
    QMouseEvent far(QEvent::MouseMove, QPointF(centre + QPoint(500, 0)), QPointF(h->mapToGlobal(centre + QPoint(500, 0))),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h.get(), &far);
    EXPECT_DOUBLE_EQ(h->value(), 100.0);
    QTest::mouseRelease(h.get(), Qt::LeftButton, Qt::NoModifier, centre + QPoint(500, 0));

    // After the release moves change nothing.
    const int before = spy.count();
    QMouseEvent after(QEvent::MouseMove, QPointF(centre), QPointF(h->mapToGlobal(centre)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h.get(), &after);
    EXPECT_EQ(spy.count(), before);
}

TEST(Slider, FocusLookPropertiesReachTheHandle)
{
    Slider s;
    EXPECT_EQ(s.property("orientation").toInt(), int(Slider::Vertical));
    EXPECT_EQ(s.handleImage(), QStringLiteral("://images/slider-handle.png"));
    ASSERT_TRUE(s.setProperty("handleImage", QStringLiteral("://images/slider-handleIn.png")));
    EXPECT_EQ(s.handleImage(), QStringLiteral("://images/slider-handleIn.png"));
    s.setOrientation(Slider::Horizontal);
    EXPECT_EQ(s.handleImage(), QStringLiteral("://images/h-slider-handle.png"));
}

TEST(Slider, UnusableInputsChangeNothing)
{
    auto s = makeSlider(Slider::Vertical, 0, 100, 40);
    QSignalSpy spy(s.get(), &Slider::valueChanged);
    s->setValue(qQNaN());
    s->setValue(qInf());
    s->setRange(qQNaN(), 10);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_DOUBLE_EQ(s->value(), 40.0);
    EXPECT_DOUBLE_EQ(s->maximum(), 100.0);

    // Tick intervals that would never reach the maximum (or draw a tick per unit of a huge
    // range) are not drawn; painting still finishes and shows the slider.
    for (double interval : {0.0, -5.0, 1e-9}) {
        s->setTickInterval(interval);
        QImage img(s->size(), QImage::Format_ARGB32);
        img.fill(Qt::black);
        s->render(&img);
        EXPECT_NE(img.pixelColor(s->handleRect().center()), QColor(Qt::black)) << interval;
    }
}

TEST(Slider, DisabledSliderIsShaded)
{
    auto s = makeSlider(Slider::Vertical, 0, 100, 40);
    auto render = [&] {
        QImage img(s->size(), QImage::Format_ARGB32);
        img.fill(Qt::black);
        s->render(&img);
        return img.pixelColor(s->handleRect().center());
    };
    const QColor enabled = render();
    s->setEnabled(false);
    const QColor disabled = render();
    EXPECT_LT(disabled.lightness(), enabled.lightness());
    s->setDisabledShading(false);
    EXPECT_EQ(render(), enabled);
}

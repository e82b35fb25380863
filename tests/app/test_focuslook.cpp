/*
 * Tests SliderFocusLook::apply(previous, current) as focus moves between widgets. It writes a
 * "handleImage" property on the sliders it recognises: the "In" image for the one gaining focus,
 * the plain image for the one losing it, and an "h-" variant for horizontal sliders. Either side
 * may be null, and classes with other names get no property at all.
 */
#include "app/sliderfocuslook.h"

#include <QSlider>
#include <gtest/gtest.h>

// The program's slider class is recognised by its class name; this one stands in for it.
class Slider : public QSlider
{
    Q_OBJECT
public:
    explicit Slider(Qt::Orientation o) : QSlider(o) {}
};

// Same shape, other name: must be left alone.
class OtherSlider : public QSlider
{
    Q_OBJECT
public:
    explicit OtherSlider(Qt::Orientation o) : QSlider(o) {}
};

namespace {
// Reads the dynamic property that apply writes. An unset property reads back as an empty string
// here, so a wrong image and a missing one both fail the comparison.
QString image(const QWidget& w) { return w.property("handleImage").toString(); }
} // namespace

TEST(SliderFocusLook, FocusMovingFromAVerticalToAHorizontalSlider)
{
    Slider vertical(Qt::Vertical);
    Slider horizontal(Qt::Horizontal);
    // A null previous widget models focus arriving from outside any slider, so only the newly
    // focused side changes.
    SliderFocusLook::apply(nullptr, &vertical);
    EXPECT_EQ(image(vertical), QStringLiteral("://images/slider-handleIn.png"));

    SliderFocusLook::apply(&vertical, &horizontal);
    EXPECT_EQ(image(vertical), QStringLiteral("://images/slider-handle.png"));
    EXPECT_EQ(image(horizontal), QStringLiteral("://images/h-slider-handleIn.png"));

    // Focus leaving for a non-slider: a null current widget must still reset the horizontal one to
    // its plain image.
    SliderFocusLook::apply(&horizontal, nullptr);
    EXPECT_EQ(image(horizontal), QStringLiteral("://images/h-slider-handle.png"));
}

TEST(SliderFocusLook, OnlyClassesNamedExactlySliderAreTouched)
{
    OtherSlider other(Qt::Vertical);
    QSlider plain(Qt::Vertical);
    SliderFocusLook::apply(&other, &plain);
    SliderFocusLook::apply(&plain, &other);
    // isValid separates "never written" from "written with an empty string", so any property set
    // on these widgets fails the test.
    EXPECT_FALSE(other.property("handleImage").isValid());
    EXPECT_FALSE(plain.property("handleImage").isValid());
}

#include "test_focuslook.moc"

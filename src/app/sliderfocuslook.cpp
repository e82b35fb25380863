/*
 * Swaps the handle image of the program's sliders as keyboard focus moves: apply() checks each of
 * the two widgets and gives it the plain or highlighted image for its orientation.
 */
#include "app/sliderfocuslook.h"

#include <QMetaObject>
#include <QVariant>
#include <QWidget>
#include <cstring>

namespace {

const char* imageFor(bool focused, bool vertical)
{
    if (focused)
        return vertical ? "://images/slider-handleIn.png" : "://images/h-slider-handleIn.png";
    return vertical ? "://images/slider-handle.png" : "://images/h-slider-handle.png";
}

bool isSlider(const QWidget* w)
{
    // The exact class name must match, so a subclass of Slider keeps its look; a null widget is
    // skipped.
    return w && std::strcmp(w->metaObject()->className(), "Slider") == 0;
}

void setLook(QWidget* w, bool focused)
{
    const bool vertical = w->property("orientation").toInt() == Qt::Vertical;
    w->setProperty("handleImage", QString::fromLatin1(imageFor(focused, vertical)));
}

} // namespace

namespace SliderFocusLook {

void apply(QWidget* old, QWidget* now)
{
    if (isSlider(old))
        setLook(old, false);
    if (isSlider(now))
        setLook(now, true);
}

} // namespace SliderFocusLook

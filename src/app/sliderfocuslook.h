#pragma once

class QWidget;

// The focus look of the program's own sliders (widgets whose class is exactly "Slider"):
// the slider that loses the focus gets the plain handle image, the one that gains it the
// highlighted one. The image is handed over as the widget's "handleImage" property (a
// resource path); the slider's orientation is read from its "orientation" property
// (Qt::Vertical, 2, is vertical; anything else is horizontal).
namespace SliderFocusLook {

void apply(QWidget* old, QWidget* now);

} // namespace SliderFocusLook

#include "qtprint.h"

#include <QImageReader>
#include <gtest/gtest.h>

// Every picture the value controls and the about dialog load is a readable image in the
// program's resources.
TEST(Pictures, ControlPicturesAreInTheResources)
{
    const char* const paths[] = {
        "://images/h-slider-groove.png", "://images/h-slider-subpage.png",
        "://images/h-slider-handle.png", "://images/h-slider-handleIn.png",
        "://images/slider-groove.png", "://images/slider-addpage.png",
        "://images/slider-handle.png", "://images/slider-handleIn.png",
        "://images/knob.png",
        ":/images/white_circle.png", ":/images/green_circle.png", ":/images/red_circle.png",
        "://images/about-logo.png", "://images/about-logo-special.png",
        ":/images/window-close.png",
    };
    for (const char* path : paths) {
        QImageReader reader(QString::fromLatin1(path));
        EXPECT_TRUE(reader.canRead()) << path;
        EXPECT_FALSE(reader.size().isEmpty()) << path;
    }
}

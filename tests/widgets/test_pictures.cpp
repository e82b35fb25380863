#include "qtprint.h"
#include "ui/shell/startpanel.h"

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

// The start panel's background, paging buttons and the picture of every model are served
// under the panel's own resource path.
TEST(Pictures, StartPanelPicturesAreInTheResources)
{
    QStringList paths = {QStringLiteral(":/src/Qrcs/selDevImg/chooseBg2.jpg"),
                         QStringLiteral(":/src/Qrcs/selDevImg/comboBoxBg.png"),
                         QStringLiteral(":/src/Qrcs/selDevImg/comboBoxBg1.png")};
    for (int i = 0; i < StartPanel::modelCount(); ++i)
        paths << StartPanel::modelPicture(i);
    for (const QString& path : paths) {
        QImageReader reader(path);
        EXPECT_TRUE(reader.canRead()) << qPrintable(path);
        EXPECT_FALSE(reader.size().isEmpty()) << qPrintable(path);
    }
}

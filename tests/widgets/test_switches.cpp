/*
 * Checks that threeSwitchBtn draws the circle picture for its state, and that ComboBox draws its
 * items with a QStyledItemDelegate.
 */
#include "widgets/combobox.h"
#include "widgets/threeswitchbtn.h"

#include "qtprint.h"

#include <QImage>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <gtest/gtest.h>

TEST(ThreeSwitchBtn, DrawsThePictureOfItsState)
{
    threeSwitchBtn b;
    b.resize(32, 32);
    struct Case { int state; const char* picture; };
    // Any state other than 0 or 1, including -1 and 7, shows the red circle.
    const Case cases[] = {
        {0, ":/images/white_circle.png"}, {1, ":/images/green_circle.png"},
        {2, ":/images/red_circle.png"}, {-1, ":/images/red_circle.png"}, {7, ":/images/red_circle.png"},
    };
    for (const Case& c : cases) {
        b.setState(c.state);
        const QPixmap picture(QString::fromLatin1(c.picture));
        ASSERT_FALSE(picture.isNull()) << c.picture;
        QImage shown(b.size(), QImage::Format_ARGB32);
        shown.fill(Qt::transparent);
        b.render(&shown);
        // The expected pixel comes from the picture scaled to the button's size. The centre pixels
        // are compared with a tolerance of 12 per channel, so small scaling differences still
        // pass.
        const QImage expected = picture.scaled(b.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
        const QColor got = shown.pixelColor(16, 16);
        const QColor want = expected.pixelColor(16, 16);
        EXPECT_NEAR(got.red(), want.red(), 12) << "state " << c.state;
        EXPECT_NEAR(got.green(), want.green(), 12) << "state " << c.state;
        EXPECT_NEAR(got.blue(), want.blue(), 12) << "state " << c.state;
    }
}

TEST(ComboBox, ItemsAreDrawnByAStyleSheetAwareDelegate)
{
    ComboBox box;
    // A QStyledItemDelegate draws items using the style sheet, which a plain item delegate does
    // not.
    EXPECT_NE(qobject_cast<QStyledItemDelegate*>(box.itemDelegate()), nullptr);
    // The keyboard control finds the program's combo boxes by their class name.
    EXPECT_STREQ(box.metaObject()->className(), "ComboBox");
}

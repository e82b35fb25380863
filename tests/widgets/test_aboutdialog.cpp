/*
 * Checks the about dialog's labels, its logo following the current product code, and that the
 * static open() shows at most one dialog at a time. A fixture helper finds shown dialogs by their
 * content and closes them after each test, then waits for the single instance to clear.
 */
#include "widgetsfixture.h"

#include "ui/shell/aboutdialog.h"
#include "widgets/dialog.h"

#include "common/testenv.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

class AboutDialogTest : public DeviceWorld
{
protected:
    void TearDown() override
    {
        // Dialogs are closed before the device world is torn down, so none survives into the next
        // test.
        closeAll();
        DeviceWorld::TearDown();
    }

    // Visible top-level Dialog frames whose content is an AboutDialog.
    static QList<Dialog*> openDialogs()
    {
        QList<Dialog*> found;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible() && qobject_cast<AboutDialog*>(d->content()))
                found << d;
        }
        return found;
    }

    static void closeAll()
    {
        // Each closes with result code 1; the wait of up to two seconds is there because the
        // instance clears after the close, not during it.
        for (Dialog* d : openDialogs())
            d->closeDialog(1);
        TestEnv::waitFor([] { return AboutDialog::instance() == nullptr; }, 2000);
    }
};

} // namespace

TEST_F(AboutDialogTest, ShowsVersionsAndBuildTime)
{
    AboutDialog about;
    EXPECT_EQ(about.toolVersionLabel()->text(), QStringLiteral("PC SW Version: V3.0.13"));
    EXPECT_EQ(about.brandLabel()->text(), QStringLiteral("Norvik DSP Audio"));
    EXPECT_EQ(about.versionLabel()->text(), device->versionText());
    EXPECT_TRUE(about.versionLabel()->text().startsWith(QStringLiteral("DSP Version: ")));
    EXPECT_EQ(about.preferredSize(), QSize(400, 210));

    // "Built in Mmm dd yyyy hh:mm:ss", the day padded with a blank, a real moment not in
    // the future.
    const QString build = about.buildLabel()->text();
    const QRegularExpression form(QStringLiteral("^Built in ([A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2})$"));
    const QRegularExpressionMatch m = form.match(build);
    ASSERT_TRUE(m.hasMatch()) << build.toStdString();
    // simplified() folds the blank-padded day into one space so the "MMM d" form parses it; the C
    // locale keeps month names in English.
    const QDateTime when = QLocale::c().toDateTime(m.captured(1).simplified(), QStringLiteral("MMM d yyyy hh:mm:ss"));
    ASSERT_TRUE(when.isValid()) << build.toStdString();
    // One day of margin lets a build stamp slightly ahead of this clock still pass.
    EXPECT_LE(when, QDateTime::currentDateTime().addDays(1));
    EXPECT_EQ(about.logoPath(), QStringLiteral("://images/about-logo.png"));
    EXPECT_FALSE(about.logoLabel()->pixmap().isNull());
}

TEST_F(AboutDialogTest, FollowsTheCurrentDevice)
{
    AboutDialog about;
    // With no device open, the product code chosen in the manager decides the logo; the dialog
    // rereads it on the device's connect-state and parameter-loaded signals.
    manager->setProductCode(0x6800A104u);   // no device open: the chosen model's code counts
    emit device->connectStateChanged();
    EXPECT_EQ(about.logoPath(), QStringLiteral("://images/about-logo-special.png"));
    EXPECT_FALSE(about.logoLabel()->pixmap().isNull());

    manager->setProductCode(0x8C00A102u);
    emit device->dspParamLoaded();
    EXPECT_EQ(about.logoPath(), QStringLiteral("://images/about-logo.png"));
}

TEST_F(AboutDialogTest, OnlyOneOpensAndOkClosesIt)
{
    AboutDialog::open();
    ASSERT_NE(AboutDialog::instance(), nullptr);
    AboutDialog::open();   // a second "Help" does nothing
    const QList<Dialog*> dialogs = openDialogs();
    ASSERT_EQ(dialogs.size(), 1);
    Dialog* dialog = dialogs.first();
    EXPECT_TRUE(dialog->isVisible());

    // Clicking OK hides the frame at once, while the instance pointer clears only later, hence the
    // wait.
    QTest::mouseClick(AboutDialog::instance()->okButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(TestEnv::waitFor([] { return AboutDialog::instance() == nullptr; }));

    // Once the instance is gone, open() creates and shows a new dialog.
    AboutDialog::open();   // closed: it opens again
    EXPECT_NE(AboutDialog::instance(), nullptr);
    EXPECT_EQ(openDialogs().size(), 1);
}

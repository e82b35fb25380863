/*
 * Tests for the dialog layer. They cover the single notice box driven by showNotice, closeNotice
 * and closeNoticeAfter with a DialogPrompt installed as the UserPrompt instance, and the modal
 * question dialog behind askQuestion. They also cover the Dialog frame's size, edge, close rules
 * and title dragging, the bundled resources, and AppMetrics fonts. Widgets are looked up by object
 * name, so names such as "DialogOk" and "DialogClose" are part of what is pinned down. Notices
 * reuse one MsgBox reached through MsgBox::current(), and closed boxes are destroyed by deferred
 * deletion, which the tests flush with sendPostedEvents. askQuestion blocks in a nested loop, so a
 * polling timer acts on the question dialog.
 */
#include "common/testenv.h"
#include "widgets/appmetrics.h"
#include "widgets/dialog.h"
#include "widgets/dialogcontent.h"
#include "widgets/dialogprompt.h"
#include "widgets/msgbox.h"
#include "widgets/optiondialog.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// closeShown reads isVisible, which is also false whenever the dialog itself is hidden.
QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QLatin1String(name)); }
QString title(Dialog* d) { return d->findChild<QLabel*>(QStringLiteral("DialogTitle"))->text(); }
bool closeShown(Dialog* d) { return button(d, "DialogClose")->isVisible(); }

// Notices go through the prompt seam as the flows call them.
class NoticeBox : public ::testing::Test
{
protected:
    // The free notice functions reach this prompt through the UserPrompt instance.
    void SetUp() override { UserPrompt::setInstance(&prompt); }
    // A status notice without OK refuses every close, so an OK notice is shown first, and only
    // then is the box closed. The deferred deletes are flushed so the box is gone before the
    // prompt is uninstalled.
    void TearDown() override
    {
        // Leave no box behind for the next test.
        if (MsgBox::current()) {
            showNotice(QString(), QString(), true);
            closeNotice();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UserPrompt::setInstance(nullptr);
    }
    // Returns null when no notice box exists.
    static Dialog* dialog() { return MsgBox::current() ? MsgBox::current()->dialog() : nullptr; }

    DialogPrompt prompt;
};

// A content with a chosen size and closability.
class FixedContent : public DialogContent
{
public:
    explicit FixedContent(QSize size) : m_size(size) {}
    // The dialog consults this through the content. The tests below flip closable and then emit
    // stateChanged before expecting the new rule to apply.
    bool canClose() override { return closable; }
    QSize preferredSize() override { return m_size; }
    bool closable = true;

private:
    QSize m_size;
};

// Runs action on the question dialog once it is up (exec is running then).
void whenDialogShows(std::function<void(Dialog*)> action)
{
    // Polls every 5 ms, because the question dialog only appears inside askQuestion's nested loop.
    // Only a visible Dialog holding an OptionDialog matches, so notice boxes are ignored. The
    // timer stops and schedules its own deletion before running action, so action runs once. If no
    // question ever shows, the timer keeps polling.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<Dialog*>(w);
            if (d && d->isVisible() && qobject_cast<OptionDialog*>(d->content())) {
                timer->stop();
                timer->deleteLater();
                action(d);
                return;
            }
        }
    });
    timer->start(5);
}

} // namespace

TEST_F(NoticeBox, FirstNoticeHasOkButNoCloseButtonLaterNoticesReplaceTextInTheSameBox)
{
    showNotice(QStringLiteral("first"), QString(), true);
    QPointer<Dialog> d = dialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->isModal());
    EXPECT_EQ(title(d), QStringLiteral("Notice"));
    EXPECT_EQ(MsgBox::current()->text(), QStringLiteral("first"));
    EXPECT_TRUE(button(d, "DialogOk")->isVisible());
    EXPECT_FALSE(closeShown(d));   // the box was not on screen when its state was synced

    // The same Dialog is reused, its title is replaced, and the close button now shows because the
    // box is on screen this time.
    showNotice(QStringLiteral("second"), QStringLiteral("Scene"), true);
    EXPECT_EQ(dialog(), d.data());
    EXPECT_EQ(MsgBox::current()->text(), QStringLiteral("second"));
    EXPECT_EQ(title(d), QStringLiteral("Scene"));
    EXPECT_TRUE(closeShown(d));

    // A notice without OK hides both the OK and the close button, leaving no way to dismiss it.
    showNotice(QStringLiteral("Loading ... 40%"), QString(), false);
    EXPECT_FALSE(button(d, "DialogOk")->isVisible());
    EXPECT_FALSE(closeShown(d));
}

TEST_F(NoticeBox, StatusWithoutOkCannotBeClosedUntilANoticeWithOk)
{
    showNotice(QStringLiteral("Upgrading firmware"), QStringLiteral("Upgrading"), false);
    QPointer<Dialog> d = dialog();
    // Neither the delayed close, the direct close, Escape nor close() ends a box without OK.
    closeNoticeAfter(2000);
    QTest::qWait(2000 * TestEnv::kTimeScale * 3);   // well past the (scaled) delay
    closeNotice();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    QTest::keyClick(d, Qt::Key_Escape);
    d->close();
    EXPECT_TRUE(d->isVisible());

    showNotice(QStringLiteral("Upgrade done"), QString(), true);
    EXPECT_EQ(dialog(), d.data());
    EXPECT_EQ(title(d), QStringLiteral("Notice"));
    // A result of 1 means accepted. MsgBox::current() drops at once, while the Dialog itself waits
    // for the deferred-delete flush.
    QSignalSpy finished(d.data(), &QDialog::finished);
    QTest::mouseClick(button(d, "DialogOk"), Qt::LeftButton);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 1);
    EXPECT_EQ(MsgBox::current(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());   // frame and box disposed of
}

TEST_F(NoticeBox, TimedCloseEndsABoxWithOkAndANewNoticeCancelsIt)
{
    // The notice is shown twice so that the box's state is synced while it is on screen, as in the
    // first test's second notice.
    showNotice(QStringLiteral("Saved"), QString(), true);
    showNotice(QStringLiteral("Saved"), QString(), true);
    QPointer<Dialog> d = dialog();
    closeNoticeAfter(1000);
    showNotice(QStringLiteral("Next step"), QString(), true);   // stops the pending close
    // Four times the scaled delay leaves room for the cancelled close to have fired if it were
    // still pending.
    QTest::qWait(1000 * TestEnv::kTimeScale * 4);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(MsgBox::current()->text(), QStringLiteral("Next step"));

    closeNoticeAfter(1000);
    // With no later notice, the second delayed close does end the box.
    EXPECT_TRUE(TestEnv::waitFor([&] { return !d || !d->isVisible(); }, 2000));
    EXPECT_EQ(MsgBox::current(), nullptr);
}

TEST_F(NoticeBox, CloseOperationsWithoutABoxDoNothing)
{
    ASSERT_EQ(MsgBox::current(), nullptr);
    closeNotice();
    closeNoticeAfter(10);
    QTest::qWait(30);
    EXPECT_EQ(MsgBox::current(), nullptr);
}

TEST_F(NoticeBox, NoticeRightAfterACloseGetsALiveBox)
{
    showNotice(QStringLiteral("one"), QString(), true);
    showNotice(QStringLiteral("one"), QString(), true);
    Dialog* first = dialog();
    // The box being disposed of must not be reused, so the next notice gets a new Dialog that
    // survives the flush.
    closeNotice();                                     // the old box is disposed of later
    showNotice(QStringLiteral("two"), QString(), true);
    QPointer<Dialog> second = dialog();
    EXPECT_NE(second.data(), first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(MsgBox::current()->text(), QStringLiteral("two"));
}

TEST_F(NoticeBox, WhileADialogIsShownTheOtherWindowsTakeNoClicks)
{
    QWidget main;
    auto* b = new QPushButton(QStringLiteral("press"), &main);
    b->resize(100, 40);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QSignalSpy clicked(b, &QPushButton::clicked);
    // Clicks as the window system delivers them, so modality applies.
    auto click = [&] {
        // Sending the click to the window handle, with the position mapped to the button's centre,
        // goes through the path where modality is enforced.
        QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, b->geometry().center());
        QCoreApplication::processEvents();
    };
    click();
    ASSERT_EQ(clicked.count(), 1);   // the click reaches the window without a dialog

    // Once the modal box is exposed, the same click no longer reaches the button, so the count
    // stays at 1.
    showNotice(QStringLiteral("busy"), QString(), true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog()));
    click();
    EXPECT_EQ(clicked.count(), 1);
}

TEST(QuestionBox, OkConfirmsCancelCloseAndEscapeDoNot)
{
    // Each row gives a label, the action the timer performs on the question dialog, and the result
    // askQuestion must return; only OK confirms.
    const struct
    {
        const char* how;
        std::function<void(Dialog*)> act;
        bool expected;
    } cases[] = {
        {"OK", [](Dialog* d) { QTest::mouseClick(button(d, "DialogOk"), Qt::LeftButton); }, true},
        {"Cancel", [](Dialog* d) { QTest::mouseClick(button(d, "DialogCancel"), Qt::LeftButton); }, false},
        {"close button", [](Dialog* d) { QTest::mouseClick(button(d, "DialogClose"), Qt::LeftButton); }, false},
        {"Escape", [](Dialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
        {"window close", [](Dialog* d) { d->close(); }, false},
    };
    DialogPrompt prompt;
    UserPrompt::setInstance(&prompt);
    for (const auto& c : cases) {
        QString seenTitle;
        QString seenText;
        bool closeVisible = false;
        // The timer is armed before askQuestion because askQuestion blocks until the dialog is
        // closed.
        whenDialogShows([&](Dialog* d) {
            seenTitle = title(d);
            seenText = d->findChild<QLabel*>(QStringLiteral("DialogText"))->text();
            closeVisible = closeShown(d);
            c.act(d);
        });
        EXPECT_EQ(askQuestion(QStringLiteral("Delete scene 3?")), c.expected) << c.how;
        EXPECT_EQ(seenTitle, QStringLiteral("Notice")) << c.how;
        EXPECT_EQ(seenText, QStringLiteral("Delete scene 3?")) << c.how;
        // Unlike the first notice, a question shows its close button.
        EXPECT_TRUE(closeVisible) << c.how;
    }
    UserPrompt::setInstance(nullptr);
    // Every question dialog is gone once askQuestion returns.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<Dialog*>(w), nullptr);
}

// For example, with rx 1.5 and ry 0.8 the 600x500 design becomes 900x400. The title row is
// int(32*0.8) = 25 px high and the content fills the rest, so the title row counts toward the
// preferred height rather than being added to it.
TEST(DialogFrame, SizeIsThePreferredDesignSizeTimesTheRatiosTitleRowIncluded)
{
    const struct
    {
        double rx, ry, rmin;
        QSize expected;
    } cases[] = {
        {1.0, 1.0, 1.0, QSize(600, 500)},
        {1.5, 0.8, 0.8, QSize(900, 400)},
        {0.75, 0.75, 0.75, QSize(450, 375)},
    };
    for (const auto& c : cases) {
        AppMetrics::setRatios(c.rx, c.ry, c.rmin);
        auto* content = new FixedContent(QSize(600, 500));
        Dialog d(content, QStringLiteral("Size"));
        // The Dialog lives on the stack, so deletion on close is turned off.
        d.setAttribute(Qt::WA_DeleteOnClose, false);
        d.show();
        EXPECT_EQ(d.size(), c.expected);
        auto* t = d.findChild<QLabel*>(QStringLiteral("DialogTitle"));
        EXPECT_EQ(t->height(), int(32 * c.ry));
        EXPECT_EQ(content->geometry().bottom() + 1, c.expected.height());  // content below the title row
        EXPECT_EQ(content->y(), t->geometry().bottom() + 1);
    }
    // The ratios are global, so they are reset for the tests that follow.
    AppMetrics::setRatios(1.0, 1.0, 1.0);
}

// The body has the colour of the pages under it: without an edge, what the dialog covers looks
// unpainted rather than covered.
TEST(DialogFrame, AnEdgeShowsWhereTheDialogEnds)
{
    auto* content = new FixedContent(QSize(300, 200));
    Dialog d(content, QStringLiteral("Edge"));
    d.setAttribute(Qt::WA_DeleteOnClose, false);
    d.show();
    // The body colour is sampled 10 px above the bottom middle. The left, right and bottom edges
    // and the bottom-left corner must all differ from it.
    const QImage img = d.grab().toImage();
    const int w = img.width(), h = img.height();
    const QRgb body = img.pixel(w / 2, h - 10);
    for (const QPoint p : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1), QPoint(0, h - 1)})
        EXPECT_NE(img.pixel(p), body) << p.x() << "," << p.y();
}

TEST(DialogFrame, ContentThatRefusesKeepsTheDialogOpenAndHidesTheCloseButton)
{
    auto* content = new FixedContent(QSize(300, 200));
    Dialog d(content, QStringLiteral("Busy"));
    d.setAttribute(Qt::WA_DeleteOnClose, false);
    d.show();
    // After stateChanged with closable false, the close button hides, and closeRequest, Escape and
    // close() are all refused.
    content->closable = false;
    emit content->stateChanged();
    EXPECT_FALSE(closeShown(&d));
    emit content->closeRequest(0);
    QTest::keyClick(&d, Qt::Key_Escape);
    d.close();
    EXPECT_TRUE(d.isVisible());

    content->closable = true;
    emit content->stateChanged();
    EXPECT_TRUE(closeShown(&d));
    // Once the content can close again, closeRequest hides the dialog with result 0.
    emit content->closeRequest(0);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
}

TEST(DialogFrame, DraggingTheTitleMovesTheDialogDraggingTheContentDoesNot)
{
    auto* content = new FixedContent(QSize(300, 200));
    Dialog d(content, QStringLiteral("Move me"));
    d.setAttribute(Qt::WA_DeleteOnClose, false);
    d.move(100, 100);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));

    // Sends press, move and release straight to target, with local and global positions both
    // shifted by `by`. The move carries no button but holds Left in its buttons, as a real drag
    // does.
    auto drag = [&](QWidget* target, QPoint local, QPoint by) {
        const QPoint start = target->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent move(QEvent::MouseMove, local + by, start + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local + by, start + by, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    };

    auto* t = d.findChild<QLabel*>(QStringLiteral("DialogTitle"));
    const QPoint before = d.pos();
    // Dragging the title by (30, 40) moves the dialog by exactly that offset.
    drag(t, QPoint(20, 10), QPoint(30, 40));
    EXPECT_EQ(d.pos(), before + QPoint(30, 40));

    const QPoint afterTitle = d.pos();
    // The content receives the same drag, but the dialog stays where it was.
    drag(content, QPoint(50, 50), QPoint(30, 40));
    EXPECT_EQ(d.pos(), afterTitle);
}

TEST(DialogFrame, CloseIconAndStyleSheetsAreResources)
{
    // The "://" prefix is a Qt resource path, and the icon must yield a non-null pixmap at 24x24.
    EXPECT_FALSE(QIcon(QStringLiteral("://images/window-close.png")).pixmap(24, 24).isNull());
    EXPECT_TRUE(QFile::exists(QStringLiteral("://styles/common.qss")));
    EXPECT_TRUE(QFile::exists(QStringLiteral("://styles/panels.qss")));
}

TEST(AppMetrics, FontIsACjkCapableCopyWithTheScaledPixelSize)
{
    // The pixel size scales by the third ratio: 12 * 1.5 = 18.
    AppMetrics::setRatios(1.0, 1.0, 1.5);
    QFont f = AppMetrics::font(12);
    EXPECT_EQ(f.family(), QStringLiteral("微软雅黑"));
    EXPECT_EQ(f.pixelSize(), 18);
    AppMetrics::setRatios(1.0, 1.0, 1.0);
    // The requested family must have the CJK family among its registered substitutes; on failure
    // the whole list is printed.
    EXPECT_TRUE(QFont::substitutes(QStringLiteral("微软雅黑")).contains(QStringLiteral("Noto Sans CJK SC"), Qt::CaseInsensitive))
        << qPrintable(QFont::substitutes(QStringLiteral("微软雅黑")).join(','));
    // With Debian's fonts-noto-cjk installed, the family resolves to it, so Chinese renders.
    const QFontInfo info(AppMetrics::font(14));
    EXPECT_TRUE(info.family().startsWith(QStringLiteral("Noto Sans CJK"))) << qPrintable(info.family());
    // The resolved font must contain a Chinese glyph, not merely report the family.
    EXPECT_TRUE(QFontMetrics(f).inFont(QChar(0x63D0)));   // 提
}

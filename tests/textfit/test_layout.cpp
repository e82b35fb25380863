// What a user sees of the main window at its default size and on a small screen: that more
// output columns exist than fit (an arrow at the strip's end), overlay pages that leave no
// cut piece of the home page beside them, and a title bar and bypass bar whose texts are
// whole and do not overlap, on both families and in both languages.
#include "styledfixture.h"

#include "ui/eq/eqwavecontroler.h"
#include "ui/inputs/inputcfgpage.h"
#include "ui/outputs/delaygrouppage.h"
#include "ui/outputs/gainconfigpanel.h"
#include "ui/inputs/inputcfgbox.h"
#include "ui/inputs/inputcfgtitle.h"
#include "ui/outputs/outputconfigpanel.h"
#include "widgets/scrollhint.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

namespace {

class WindowLayout : public StyledUiTest
{
protected:
    // Sizes the window as start-up does for a screen of this size.
    void fitTo(const QSize& screen)
    {
        window->setFixedSize(MainWindow::fittedSize(screen));
        QCoreApplication::processEvents();
        window->mainPanel()->resizeContents();
        window->wndTitleBar()->resizeContents();
        QCoreApplication::processEvents();
    }

    ScrollHint* hint(QScrollArea* area, ScrollHint::Side side) const
    {
        for (ScrollHint* h : area->findChildren<ScrollHint*>(QString(), Qt::FindDirectChildrenOnly))
            if (h->side() == side)
                return h;
        return nullptr;
    }
};

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

TEST_F(WindowLayout, TheOutputStripShowsThatMoreOutputsExist)
{
    build(StandinConfig::for16x16());
    window->showCentered();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    fitTo(QSize(1920, 1080));
    ASSERT_EQ(window->size(), QSize(1198, 750));

    QScrollArea* strip = window->mainPanel()->findChild<OutputConfigPanel*>()->scrollArea();
    ScrollHint* more = hint(strip, ScrollHint::Side::Right);
    ScrollHint* back = hint(strip, ScrollHint::Side::Left);
    ASSERT_TRUE(more && back);
    // Not all sixteen fit: the arrow at the right end says so, inside the visible strip.
    ASSERT_GT(strip->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(more->isVisible());
    EXPECT_FALSE(back->isVisible());
    EXPECT_TRUE(strip->rect().contains(more->geometry()));
    // The gain columns say the same.
    QScrollArea* gains = home()->gainMutePanel()->scrollArea();
    ASSERT_TRUE(hint(gains, ScrollHint::Side::Right));
    EXPECT_TRUE(hint(gains, ScrollHint::Side::Right)->isVisible());

    // Clicking it moves every column area; at the far end the last output is in view and
    // the arrow points back instead.
    for (int i = 0; i < 20 && more->isVisible(); ++i)
        QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_FALSE(more->isVisible());
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(strip->horizontalScrollBar()->value(), strip->horizontalScrollBar()->maximum());
    EXPECT_EQ(gains->horizontalScrollBar()->value(), gains->horizontalScrollBar()->maximum());
    QWidget* last = strip->widget()->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly).value(15);
    ASSERT_NE(last, nullptr);
    const QRect lastInView(last->mapTo(strip->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(strip->viewport()->rect().contains(lastInView));
}

TEST_F(WindowLayout, OverlayPagesLeaveNoCutPieceOfTheHomePage)
{
    QStringList cut;
    for (const Family& family : families()) {
        ASSERT_NO_FATAL_FAILURE(showFamily(family));
        for (const QSize& screen : {QSize(1920, 1080), QSize(800, 600)}) {
            fitTo(screen);
            for (int page : {3, 5}) {
                window->mainPanel()->doCurrentPageChanged(page);
                QCoreApplication::processEvents();
                QWidget* overlay = page == 3 ? static_cast<QWidget*>(home()->inputCfgPage())
                                             : static_cast<QWidget*>(home()->delayGroupPage());
                ASSERT_TRUE(overlay->isVisible());
                const QRect shown = overlay->geometry();
                QRegion covered(shown);
                if (home()->overlayCover()->isVisible())
                    covered += home()->overlayCover()->geometry();
                const QObjectList order = home()->children();
                for (QFrame* cell : home()->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly)) {
                    if (!cell->isVisible() || cell == overlay || cell == home()->overlayCover()
                        || !cell->geometry().intersects(shown))
                        continue;
                    const QString tag = QStringLiteral("%1 %2x%3 page %4: %5")
                                            .arg(family.name)
                                            .arg(screen.width())
                                            .arg(screen.height())
                                            .arg(page)
                                            .arg(nameOf(cell));
                    // Touched by the page: wholly under the page and the cover, and below both.
                    if (!(QRegion(cell->geometry()) - covered).isEmpty())
                        cut << tag + QStringLiteral(" shows in part");
                    else if (order.indexOf(cell) > order.indexOf(overlay))
                        cut << tag + QStringLiteral(" lies over the page");
                }
            }
            window->mainPanel()->doCurrentPageChanged(2);
            QCoreApplication::processEvents();
            EXPECT_FALSE(home()->overlayCover()->isVisible()) << "the cover stays on the home page";
        }
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// Every row of the Input page can be brought into view whole, inside the window, with its
// title beside it: an arrow at the page's lower edge says that more rows lie below and a
// click moves them up; at the last row the arrow points back up instead.
TEST_F(WindowLayout, EveryInputRowCanBeReached)
{
    for (const Family& family : families()) {
        ASSERT_NO_FATAL_FAILURE(showFamily(family));
        for (int language : {0, 1}) {
            Translation::install(language);
            for (const QSize& screen : {QSize(800, 600), QSize(1920, 1080)}) {
                fitTo(screen);
                window->mainPanel()->doCurrentPageChanged(3);
                QCoreApplication::processEvents();
                const std::string tag = QStringLiteral("%1 %2 %3x%4")
                                            .arg(family.name, language ? "zh" : "en")
                                            .arg(screen.width())
                                            .arg(screen.height())
                                            .toStdString();
                InputCfgPage* page = home()->inputCfgPage();
                ASSERT_TRUE(page->isVisible()) << tag;
                // The page ends above the window's lower edge.
                const QRect pageInWindow(page->mapTo(window.get(), QPoint(0, 0)), page->size());
                EXPECT_LE(pageInWindow.bottom(), window->rect().bottom())
                    << tag << ": the page at y " << pageInWindow.y() << ", " << pageInWindow.height()
                    << " px high, in a window " << window->height() << " px high";
                QScrollArea* grid = page->gridArea();
                ScrollHint* down = hint(grid, ScrollHint::Side::Bottom);
                ScrollHint* up = hint(grid, ScrollHint::Side::Top);
                ASSERT_TRUE(down && up) << tag;
                grid->verticalScrollBar()->setValue(0);
                QCoreApplication::processEvents();
                EXPECT_FALSE(up->isVisible()) << tag;

                // Walks down with the arrow; every shown row is seen whole at some point,
                // its title level with it.
                QSet<int> seen;
                int rowsShown = 0;
                for (int step = 0; step < 20; ++step) {
                    rowsShown = 0;
                    for (int r = 0; r < page->rowCount(); ++r) {
                        InputCfgBox* first = page->box(r, 0);
                        InputCfgTitle* title = page->title(r);
                        if (!first || !first->isVisibleTo(page))
                            continue;
                        ++rowsShown;
                        const QRect inView(first->mapTo(grid->viewport(), QPoint(0, 0)), first->size());
                        if (!grid->viewport()->rect().contains(inView))
                            continue;
                        seen.insert(r);
                        const int titleTop = title->mapTo(page, QPoint(0, 0)).y();
                        EXPECT_EQ(titleTop, first->mapTo(page, QPoint(0, 0)).y()) << tag << " row " << r;
                    }
                    if (!down->isVisible())
                        break;
                    QTest::mouseClick(down, Qt::LeftButton);
                    QCoreApplication::processEvents();
                }
                EXPECT_GT(rowsShown, 0) << tag;
                EXPECT_EQ(seen.size(), rowsShown) << tag;
                EXPECT_FALSE(down->isVisible()) << tag;
                // Rows beyond the edge: the walk ended at the far end, and the arrow back shows.
                if (grid->verticalScrollBar()->maximum() > 0) {
                    EXPECT_EQ(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum()) << tag;
                    EXPECT_TRUE(up->isVisible()) << tag;
                }
                grid->verticalScrollBar()->setValue(0);
            }
        }
        Translation::install(-1);
    }
}

// On an 800x600 screen the title bar's controls sit side by side without overlapping, and the
// bypass bar's buttons are as wide as their texts need, in both languages.
TEST_F(WindowLayout, ASmallScreenClipsNothing)
{
    build(StandinConfig::for16x16());
    window->showCentered();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QStringList faults;
    for (int language : {0, 1}) {
        Translation::install(language);
        QCoreApplication::processEvents();
        for (const QSize& screen : {QSize(800, 600), QSize(1920, 1080)}) {
            fitTo(screen);
            const QString tag = QStringLiteral("%1 %2x%3: ").arg(language ? "zh" : "en").arg(screen.width()).arg(screen.height());
            QList<QWidget*> row;
            for (QWidget* w : titleBar()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (w->isVisible() && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)
                                       || qobject_cast<QLabel*>(w) || qobject_cast<QFrame*>(w)))
                    row << w;
            ASSERT_GT(row.size(), 5);
            for (int i = 0; i < row.size(); ++i)
                for (int j = i + 1; j < row.size(); ++j)
                    if (row[i]->geometry().intersects(row[j]->geometry()))
                        faults << tag + nameOf(row[i]) + QStringLiteral(" overlaps ") + nameOf(row[j]);
            // A button narrower than its text with the style's padding shows it cut.
            QList<QAbstractButton*> buttons = titleBar()->findChildren<QAbstractButton*>();
            for (QAbstractButton* b : home()->eqWaveControler()->findChildren<QAbstractButton*>())
                if (!b->text().startsWith(QLatin1String("CH")))
                    buttons << b;
            for (QAbstractButton* b : std::as_const(buttons))
                if (b->isVisible() && !b->text().isEmpty() && b->width() < b->sizeHint().width())
                    faults << tag + QStringLiteral("\"%1\" is %2 px, needs %3").arg(b->text()).arg(b->width()).arg(b->sizeHint().width());
            EXPECT_LE(titleBar()->childrenRect().right(), titleBar()->width()) << tag.toStdString();
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace

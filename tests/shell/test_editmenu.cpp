#include "common/uifixture.h"
#include "shell/menutexts.h"

#include "model/edithistory.h"
#include "model/tuningslots.h"
#include "ui/shell/comparewindow.h"
#include "ui/shell/editmenu.h"
#include "ui/shell/historylist.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>
#include <QTranslator>

class EditMenuTest : public UiTest
{
protected:
    // Key presses only reach the shortcuts once the window is active, so this waits for
    // activation.
    void showActive()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    EditMenu* edit() const { return titleBar()->editMenu(); }
    // A key press as the user makes it, on the window's focus widget.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Sends to the focus widget as a real key press would, falling back to the window when
        // nothing has focus. The value box test relies on this.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key(key), mods);
    }
    float ampGain(int chn) const { return amp->f32At(amp->layout().channelOffset(chn)); }
};

TEST_F(EditMenuTest, MenuNamesTheStepsAndFollowsTheHistory)
{
    build();
    // Built without a parent; the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(edit()->buildMenu(nullptr));
    // "!" marks disabled entries: nothing to undo or redo yet, and the switch and copy entries are
    // disabled before any slot is stored.
    EXPECT_EQ(menuEntries(menu.get()), QStringList({"!Undo", "!Redo", "History ...", "-", "Store as A", "Store as B",
                                                "!Switch to A", "!Copy A to B", "!Copy B to A", "-",
                                                "Compare with Amplifier ..."}));
    dm->setChnVolume(2, -7.5, true);
    dm->history()->commit();
    // Rebuilt because the entries and their texts are fixed when the menu is built. Channel index
    // 2 is named CH03, with the old and new values.
    menu.reset(edit()->buildMenu(nullptr));
    EXPECT_EQ(menuEntries(menu.get()).mid(0, 2), QStringList({"Undo CH03 gain 0.0 → -7.5 dB", "!Redo"}));
    edit()->undoAction()->trigger();
    menu.reset(edit()->buildMenu(nullptr));
    EXPECT_EQ(menuEntries(menu.get()).mid(0, 2), QStringList({"!Undo", "Redo CH03 gain 0.0 → -7.5 dB"}));
}

TEST_F(EditMenuTest, KeysUndoRedoAndSwitchAB)
{
    build();
    showActive();
    dm->setChnVolume(2, -7.5, true);
    dm->history()->commit();
    ASSERT_TRUE(settle());
    ASSERT_EQ(ampGain(2), -7.5f);

    // Ctrl+Z undoes. Ctrl+Shift+Z and Ctrl+Y both redo, checked in turn.
    press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampGain(2), 0.0f);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampGain(2), -7.5f);
    press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(settle());
    press(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampGain(2), -7.5f);

    // A holds -7.5 dB, B 0 dB on CH03; F5 and the title bar button switch between them
    edit()->storeAAction()->trigger();
    // Changed after storing A, so A holds -7.5 dB and B will hold 0 dB.
    dm->setChnVolume(2, 0.0, true);
    ASSERT_TRUE(settle());
    edit()->storeBAction()->trigger();
    auto* button = titleBar()->findChild<QPushButton*>(QStringLiteral("ABSwitch"));
    ASSERT_TRUE(button);
    // The button names the slot currently shown.
    EXPECT_EQ(button->text(), QStringLiteral("B"));
    // F5 switches to A, so the amplifier goes back to -7.5 dB.
    press(Qt::Key_F5);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampGain(2), -7.5f);
    EXPECT_EQ(button->text(), QStringLiteral("A"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampGain(2), 0.0f);
    EXPECT_EQ(dm->getChnVolume(2), 0.0) << "the surface reads the switched values";
    EXPECT_EQ(button->text(), QStringLiteral("B"));
    // Any committed edit after a switch marks the shown slot with "*".
    dm->setChnVolume(5, -2.0, true);
    dm->history()->commit();
    EXPECT_EQ(button->text(), QStringLiteral("B*")) << "the shown slot changed since it was stored";
    dm->abSlots()->forget();   // the settings store would give the slots to the next test's amplifier
}

// A value box keeps the keyboard focus after a typed value; Ctrl+Z still undoes the tuner's
// last edit (the box's own text undo does not take the key).
TEST_F(EditMenuTest, CtrlZUndoesTheEditWhileAValueBoxHasTheFocus)
{
    build();
    showActive();
    QAbstractSpinBox* box = nullptr;
    // Takes the first visible, enabled value box.
    for (QAbstractSpinBox* b : window->findChildren<QAbstractSpinBox*>())
        if (b->isVisible() && b->isEnabled()) {
            box = b;
            break;
        }
    ASSERT_TRUE(box);
    box->setFocus();
    // Focus may land on a child of the box, such as its line edit, so either counts.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget* f = QApplication::focusWidget();
        return f && (f == box || box->isAncestorOf(f));
    }));
    dm->setChnVolume(2, -7.5, true);
    dm->history()->commit();
    ASSERT_TRUE(settle());
    ASSERT_EQ(ampGain(2), -7.5f);
    press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampGain(2), 0.0f);
    press(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampGain(2), -7.5f);
}

// The compare window groups the lines by output; a line's Send or Take settles that line
// alone, and "Take All" the rest.
TEST_F(EditMenuTest, CompareWindowGroupsByOutputAndSettlesLineByLine)
{
    build();
    // the loads that follow the image (sub mix, product model) are done
    ASSERT_TRUE(TestEnv::waitFor([&] { return dev16->isProductModelLoaded(); }));
    auto openWindow = [&]() -> CompareWindow* {
        edit()->compareAction()->trigger();
        return window->findChild<CompareWindow*>(QStringLiteral("CompareWindow"));
    };
    // With nothing different, no window opens and a notice says why.
    EXPECT_FALSE(openWindow());
    ASSERT_FALSE(prompt.notices.isEmpty());
    EXPECT_TRUE(prompt.notices.last().endsWith("The amplifier holds the tool's values: no difference."))
        << prompt.notices.join('\n').toStdString();

    const StandinLayout& L = amp->layout();
    // Four values are written straight into the amplifier's memory: CH03 gain, CH05's field at
    // offset 4 (the delay, as checked later), band 31's field at offset 4 (its frequency), and the
    // default scene. They appear as groups CH03 with one line, CH05 with two, and the default
    // scene apart.
    amp->setF32At(L.channelOffset(2), -7.5f);
    amp->setF32At(L.channelOffset(4) + 4, 1.5f);
    amp->setF32At(L.bandOffset(4, 31) + 4, 120.0f);
    amp->setDefaultScene(2);
    CompareWindow* compare = openWindow();
    ASSERT_TRUE(compare);
    auto* tree = compare->findChild<QTreeWidget*>(QStringLiteral("CompareTree"));
    ASSERT_TRUE(tree);
    QStringList groups;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        groups << QStringLiteral("%1 (%2)").arg(tree->topLevelItem(i)->text(0)).arg(tree->topLevelItem(i)->childCount());
    EXPECT_EQ(groups, (QStringList{"CH03 (1)", "CH05 (2)", "Not set by live commands (1)"}));
    const QTreeWidgetItem* gain = tree->topLevelItem(0)->child(0);
    EXPECT_EQ((QStringList{gain->text(0), gain->text(1), gain->text(2)}),
              (QStringList{"CH03 gain", "0.0 dB", "-7.5 dB"}));

    // Send CH03's gain: the amplifier takes the tool's, the line goes.
    auto* send = tree->itemWidget(tree->topLevelItem(0)->child(0), 3)->findChild<QToolButton*>(QStringLiteral("SendLine"));
    ASSERT_TRUE(send);
    send->click();
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampGain(2), 0.0f);
    EXPECT_EQ(compare->lineCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("CH05")) << "an empty group goes";

    // Take CH05's delay: the tool takes the amplifier's; the high-pass stays to decide.
    auto* take = tree->itemWidget(tree->topLevelItem(0)->child(0), 3)->findChild<QToolButton*>(QStringLiteral("TakeLine"));
    ASSERT_TRUE(take);
    take->click();
    // Take changes only its own line: the band frequency keeps the tool's 20 until Take All.
    EXPECT_EQ(dev16->getChnDelay(4), 1.5);
    EXPECT_EQ(dev16->getEQFrequency(4, 31), 20);

    // The window deletes itself after Take All; QPointer turns null then and QTRY_VERIFY polls for
    // that.
    QPointer<CompareWindow> guard(compare);
    compare->findChild<QPushButton*>(QStringLiteral("TakeAll"))->click();
    EXPECT_EQ(dev16->getEQFrequency(4, 31), 120);
    EXPECT_EQ(dev16->getDefaultScene(), 2);
    QTRY_VERIFY(guard.isNull());
    EXPECT_FALSE(openWindow()) << "nothing differs any more";
}

TEST_F(EditMenuTest, TextsInChinese)
{
    build();
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/language/lang_zh_cn.qm")));
    // Installed before the menu is built, because texts are translated while building.
    QCoreApplication::installTranslator(&zh);
    dm->setChnVolume(2, -7.5, true);
    dm->history()->commit();
    std::unique_ptr<QMenu> menu(edit()->buildMenu(nullptr));
    const QStringList zhEntries = menuEntries(menu.get());
    // Removed before the checks, so a failing check cannot leave the translator installed.
    QCoreApplication::removeTranslator(&zh);
    EXPECT_EQ(zhEntries, QStringList({"撤销 通道03 增益 0.0 → -7.5 dB", "!重做", "历史记录 ...", "-", "存为 A", "存为 B",
                                      "!切换到 A", "!复制 A 到 B", "!复制 B 到 A", "-", "与功放比较 ..."}));
    EXPECT_EQ(titleBar()->findChild<QPushButton*>(QStringLiteral("Edit"))->text(), QStringLiteral("Edit"))
        << "back in English once the translator is gone";
}

// Edit > History ... lists every step; a click on a row takes the amplifier to the state after
// that step in one move (only the record that differs goes out), the later steps stay to go
// forward again, and without an amplifier a click says why nothing moved.
TEST_F(EditMenuTest, HistoryListGoesToTheClickedStep)
{
    build();
    // Three committed steps give the rows Start plus one per step.
    for (const double gain : {-3.0, -6.0, -9.0}) {
        dm->setChnVolume(2, gain, true);
        dm->history()->commit();
    }
    ASSERT_TRUE(settle());
    edit()->historyAction()->trigger();
    HistoryList* history = nullptr;
    // The history opens as its own top-level window, so every top-level widget is searched until
    // the first match.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!history)
            history = w->findChild<HistoryList*>();
    ASSERT_TRUE(history);
    QListWidget* list = history->list();
    const auto rows = [&] {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    };
    EXPECT_EQ(rows(), QStringList({"Start", "CH03 gain 0.0 → -3.0 dB", "CH03 gain -3.0 → -6.0 dB",
                                   "CH03 gain -6.0 → -9.0 dB"}));
    // The current row is the latest step.
    EXPECT_EQ(list->currentRow(), 3);
    const auto click = [&](int row) {
        // Clicks the centre of the row's rectangle in the viewport, as a user would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    };

    struct Case { int row; float gain; };
    for (const Case& c : {Case{1, -3.0f}, Case{0, 0.0f}, Case{3, -9.0f}}) {
        // Requests with this code are counted before and after. A difference of one means a single
        // request per click, even when jumping three steps from row 0 to row 3.
        const int before = amp->requestCount(0x20000009);
        click(c.row);
        ASSERT_TRUE(settle());
        EXPECT_EQ(ampGain(2), c.gain) << "row " << c.row;
        EXPECT_EQ(amp->requestCount(0x20000009) - before, 1) << "one move to row " << c.row;
        EXPECT_EQ(list->currentRow(), c.row);
        EXPECT_EQ(dm->history()->position(), c.row);
        EXPECT_EQ(list->count(), 4) << "the steps after it stay";
    }
    click(1);
    ASSERT_TRUE(settle());
    // After going back to row 1, rows 2 and 3 are redo steps and get a different colour.
    EXPECT_NE(list->item(2)->foreground().color(), list->item(1)->foreground().color()) << "steps to redo are greyed";

    amp->unplug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return !dm->currentDevice()->isOpen(); }));
    prompt.notices.clear();
    // Without an amplifier the click changes nothing. The position and selection stay on row 1,
    // and one notice explains why.
    click(3);
    EXPECT_EQ(dm->history()->position(), 1);
    EXPECT_EQ(list->currentRow(), 1);
    ASSERT_EQ(prompt.notices.size(), 1);
    EXPECT_TRUE(prompt.notices.first().contains("No amplifier is connected"));
    EXPECT_FALSE(edit()->undoAction()->isEnabled());
    EXPECT_FALSE(edit()->redoAction()->isEnabled());
}

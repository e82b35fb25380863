// Keyboard control over the real window: focus moves among controls of one kind by their
// place on the screen, skips hidden and disabled ones, never wraps, and leaves widgets made
// later alone.
#include "inputsfixture.h"

#include "ui/shell/newkeycontrol.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>

class KeysTest : public InputsTest
{
protected:
    void TearDown() override
    {
        keys.reset();
        InputsTest::TearDown();
    }

    // The window as start-up leaves it, then the controller, as start-up makes it.
    void startKeys(const StandinConfig& cfg = StandinConfig())
    {
        start(cfg, [&] { setAmpSource(0); });
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        keys = std::make_unique<NewKeyControl>();
        ASSERT_EQ(NewKeyControl::instance(), keys.get());
    }

    // Sends a key press the way the application delivers it (filters first), to the
    // widget that has the focus.
    bool press(QWidget* w, Qt::Key key)
    {
        QKeyEvent ev(QEvent::KeyPress, key, Qt::NoModifier);
        return QApplication::sendEvent(w, &ev) && ev.isAccepted();
    }
    QWidget* focused() const { return QApplication::focusWidget(); }

    std::unique_ptr<NewKeyControl> keys;
};

TEST_F(KeysTest, ListsFollowTheScreen)
{
    startKeys();
    // The source buttons lie in one row: reading order is their order on screen.
    const QList<QWidget*> buttons = keys->horizontalList("QPushButton");
    QList<int> order;
    for (QWidget* w : buttons)
        for (int src = 0; src < 5; ++src)
            if (w == selector()->button(src))
                order << src;
    EXPECT_EQ(order, QList<int>({1, 0, 3, 2, 4}));
    // The Input page's sliders, hidden at start-up, are there row by row (other sliders of
    // the home page may lie between two rows on the screen).
    QList<QWidget*> inputSliders;
    for (QWidget* w : keys->horizontalList("Slider"))
        if (inputPage()->isAncestorOf(w))
            inputSliders << w;
    QList<QWidget*> rowByRow;
    for (int r = 0; r < inputPage()->rowCount(); ++r)
        for (int c = 0; c < inputPage()->columnCount(); ++c)
            rowByRow << inputPage()->box(r, c)->volumeSlider();
    EXPECT_EQ(inputSliders, rowByRow);
    // Sliders and spin boxes are no vertical keys; sub classes of a kind are in no list.
    EXPECT_TRUE(keys->verticalList("Slider").isEmpty());
    EXPECT_TRUE(keys->verticalList("DoubleSpinBox").isEmpty());
    EXPECT_TRUE(keys->horizontalList("QSlider").isEmpty());
    EXPECT_FALSE(keys->verticalList("ComboBox").isEmpty());
}

// Tab and Right move to the next slider in reading order; Up changes the slider's value.
TEST_F(KeysTest, TabBetweenSlidersUpChangesTheValue)
{
    startKeys();
    window->mainPanel()->doCurrentPageChanged(3);
    InputCfgBox* first = inputPage()->box(0, 0);
    InputCfgBox* second = inputPage()->box(0, 1);
    for (InputCfgBox* b : {first, second})
        if (!b->isOn())
            QTest::mouseClick(b->volumeSwitch(), Qt::LeftButton);
    first->volumeEdit()->setValue(-10.0);
    ASSERT_TRUE(settleAll());

    first->volumeSlider()->setFocus();
    ASSERT_EQ(focused(), first->volumeSlider());
    EXPECT_TRUE(press(first->volumeSlider(), Qt::Key_Tab));
    EXPECT_EQ(focused(), second->volumeSlider());
    EXPECT_TRUE(press(second->volumeSlider(), Qt::Key_Left));
    EXPECT_EQ(focused(), first->volumeSlider());

    // Up and PageUp reach the slider: its value goes up a step and is sent.
    press(first->volumeSlider(), Qt::Key_Up);
    EXPECT_EQ(focused(), first->volumeSlider());
    EXPECT_NEAR(first->volumeSlider()->value(), -9.9, 1e-9);
    press(first->volumeSlider(), Qt::Key_PageUp);
    EXPECT_NEAR(first->volumeSlider()->value(), -9.8, 1e-9);
    ASSERT_TRUE(settleAll());
    EXPECT_NEAR(ampLevel(0, 0, 0), -9.8, 1e-5);

    // Switched-off inputs have disabled sliders: Right passes them.
    InputCfgBox* third = inputPage()->box(0, 2);
    InputCfgBox* fourth = inputPage()->box(0, 3);
    if (third->isOn())
        QTest::mouseClick(third->volumeSwitch(), Qt::LeftButton);
    if (!fourth->isOn())
        QTest::mouseClick(fourth->volumeSwitch(), Qt::LeftButton);
    second->volumeSlider()->setFocus();
    EXPECT_TRUE(press(second->volumeSlider(), Qt::Key_Right));
    EXPECT_EQ(focused(), fourth->volumeSlider());
}

// Level fields move among themselves with the cursor at the end of the text.
TEST_F(KeysTest, SpinBoxesMoveWithTheCursorAtTheEnd)
{
    startKeys();
    window->mainPanel()->doCurrentPageChanged(3);
    InputCfgBox* a = inputPage()->box(0, 0);
    InputCfgBox* b = inputPage()->box(0, 1);
    for (InputCfgBox* x : {a, b})
        if (!x->isOn())
            QTest::mouseClick(x->volumeSwitch(), Qt::LeftButton);
    a->volumeEdit()->setFocus();
    QWidget* edit = focused();
    ASSERT_TRUE(edit == a->volumeEdit() || edit->parentWidget() == a->volumeEdit());
    EXPECT_TRUE(press(edit, Qt::Key_Tab));
    QWidget* now = focused();
    ASSERT_TRUE(now == b->volumeEdit() || now->parentWidget() == b->volumeEdit());
    auto* line = b->volumeEdit()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->cursorPosition(), line->text().size());
    EXPECT_FALSE(line->hasSelectedText());
}

// A disabled button is skipped; at the ends of a list the key is not taken.
TEST_F(KeysTest, DisabledButtonSkippedAndNoWrap)
{
    startKeys();
    QPushButton* low = selector()->button(1);
    QPushButton* high = selector()->button(0);
    QPushButton* spdif = selector()->button(3);
    high->setEnabled(false);
    low->setFocus();
    ASSERT_EQ(focused(), low);
    EXPECT_TRUE(press(low, Qt::Key_Right));
    EXPECT_EQ(focused(), spdif);
    EXPECT_TRUE(press(spdif, Qt::Key_Left));
    EXPECT_EQ(focused(), low);
    high->setEnabled(true);

    // The last usable slider of the shown window: Right is not taken and focus stays.
    window->mainPanel()->doCurrentPageChanged(3);
    QList<QWidget*> usable;
    for (QWidget* w : keys->horizontalList("Slider"))
        if (w->isVisible() && w->isEnabled())
            usable << w;
    ASSERT_GE(usable.size(), 2);
    usable.last()->setFocus();
    EXPECT_FALSE(keys->processkey(usable.last(), Qt::Key_Right));
    EXPECT_EQ(focused(), usable.last());
    usable.first()->setFocus();
    EXPECT_FALSE(keys->processkey(usable.first(), Qt::Key_Left));
    EXPECT_EQ(focused(), usable.first());

    // Same for buttons at the first one in column order going up.
    QList<QWidget*> columns;
    for (QWidget* w : keys->verticalList("QPushButton"))
        if (w->isVisible() && w->isEnabled())
            columns << w;
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_FALSE(keys->processkey(columns.first(), Qt::Key_Up));
}

// A dialog made after start-up keeps Qt's own keys.
TEST_F(KeysTest, DialogButtonsAreLeftAlone)
{
    startKeys();
    QDialog dialog(window.get());
    auto* layout = new QHBoxLayout(&dialog);
    auto* ok = new QPushButton("OK", &dialog);
    auto* cancel = new QPushButton("Cancel", &dialog);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(keys->horizontalList("QPushButton").contains(ok));
    EXPECT_FALSE(keys->processkey(ok, Qt::Key_Right));
    QKeyEvent ev(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    EXPECT_FALSE(keys->eventFilter(ok, &ev));
    // Keys other than the moving ones and events other than key presses are not looked at.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(keys->eventFilter(selector()->button(1), &letter));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    EXPECT_FALSE(keys->eventFilter(selector()->button(1), &release));
}

// Up, Down and the page keys move among buttons and combo boxes in column order (left to
// right by column, top to bottom within one), skipping what cannot take the focus.
TEST_F(KeysTest, VerticalKeysMoveInColumnOrder)
{
    startKeys();
    for (const char* kind : {"QPushButton", "ComboBox"}) {
        SCOPED_TRACE(kind);
        const QList<QWidget*> list = keys->verticalList(kind);
        ASSERT_GE(list.size(), 2);
        for (int i = 1; i < list.size(); ++i) {
            const QPoint a = list.at(i - 1)->mapToGlobal(QPoint(0, 0));
            const QPoint b = list.at(i)->mapToGlobal(QPoint(0, 0));
            ASSERT_TRUE(a.x() < b.x() || (a.x() == b.x() && a.y() <= b.y())) << i;
        }
        QList<QWidget*> usable;
        for (QWidget* w : list)
            if (w->isVisible() && w->isEnabled())
                usable << w;
        ASSERT_GE(usable.size(), 2);
        // The first usable one whose next usable one shares its column, if any: a move down
        // a column is what reading order would get wrong.
        int from = 0;
        for (int i = 0; i + 1 < usable.size(); ++i)
            if (usable.at(i)->mapToGlobal(QPoint(0, 0)).x() == usable.at(i + 1)->mapToGlobal(QPoint(0, 0)).x()) {
                from = i;
                break;
            }
        QWidget* top = usable.at(from);
        QWidget* below = usable.at(from + 1);
        top->setFocus();
        ASSERT_EQ(focused(), top);
        EXPECT_TRUE(press(top, Qt::Key_Down));
        EXPECT_EQ(focused(), below);
        EXPECT_TRUE(press(below, Qt::Key_PageUp));
        EXPECT_EQ(focused(), top);
        EXPECT_TRUE(press(top, Qt::Key_PageDown));
        EXPECT_EQ(focused(), below);
        EXPECT_TRUE(press(below, Qt::Key_Up));
        EXPECT_EQ(focused(), top);
        // The last usable one in column order: Down is not taken.
        usable.last()->setFocus();
        EXPECT_FALSE(keys->processkey(usable.last(), Qt::Key_Down));
    }
    // A disabled button between two others of its column is passed over.
    const QList<QWidget*> buttons = keys->verticalList("QPushButton");
    QList<QWidget*> shown;
    for (QWidget* w : buttons)
        if (w->isVisible() && w->isEnabled())
            shown << w;
    ASSERT_GE(shown.size(), 3);
    shown.at(1)->setEnabled(false);
    shown.at(0)->setFocus();
    EXPECT_TRUE(press(shown.at(0), Qt::Key_Down));
    EXPECT_EQ(focused(), shown.at(2));
    shown.at(1)->setEnabled(true);
}

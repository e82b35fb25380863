/*
 * Drives the output-setup window through the delay-group page and the delay/phase boxes. It checks
 * that channels sharing a group move by the same delta as an edited channel, each clamped on its
 * own to the 0–15 ms range, and that a key run on one member is a single undo step. It also checks
 * that each channel keeps at most one group in the settings, that hidden columns still take part,
 * and that the page follows the home scroll bar. Each test stores groups through ConfigManger
 * before start() so that they show as checked buttons. It then opens the page with the title bar's
 * sixth page button, edits delays and waits on settle() before reading the amplifier's values.
 */
#include "outputfixture.h"

#include "model/edithistory.h"
#include "ui/outputs/delaygrouppage.h"
#include "ui/outputs/gainconfigpanel.h"
#include "widgets/doublespinbox.h"
#include "widgets/slider.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>

class DelayGroupTest : public OutputSetupTest
{
protected:
    // Removes the Delay settings group before each test, so groups stored by an earlier test
    // cannot leave buttons checked; the empty start expected in
    // ButtonsKeepOneGroupPerChannelInTheSettings depends on this.
    void SetUp() override
    {
        OutputSetupTest::SetUp();
        QSettings settings(QStringLiteral("norvik"), QStringLiteral("tavo"));
        settings.remove(QStringLiteral("Delay"));
        // sync() writes the removal to storage at once, before the window under test reads its
        // settings.
        settings.sync();
    }
    DelayGroupPage* page() const { return home()->delayGroupPage(); }
    ConfigManger* config() const { return ConfigManger::instance(); }
    void typeDelay(int chn, const char* text)
    {
        // Channel chn sits in box chn / 2 on side chn % 2; channel index 4 (output 5) is box 2,
        // side 0. Selecting all first makes the typed text replace the old value, and Return
        // commits it.
        DoubleSpinBox* edit = home()->delayPhasePanel()->box(chn / 2)->delayEdit(chn % 2);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QString checkedCells() const
    {
        QStringList cells;
        // Rows run over kGroups and columns over columnCount(), which also counts hidden columns,
        // so cells are listed group by group as "g:k". When no button is checked the result is an
        // empty string.
        for (int g = 0; g < DelayGroupPage::kGroups; ++g)
            for (int k = 0; k < page()->columnCount(); ++k)
                if (page()->button(g, k)->isChecked())
                    cells << QStringLiteral("%1:%2").arg(g).arg(k);
        return cells.join(' ');
    }
};

TEST_F(DelayGroupTest, GroupMovesByTheDeltaWithClampAndNoCascade)
{
    for (int k : {0, 2, 4})
        config()->setDelayGroup(k, 1);
    config()->setDelayGroup(6, 2);
    start(StandinConfig::for16x16(), [&] {
        setAmpChn(0, L().delay, 2.0f);
        setAmpChn(2, L().delay, 3.0f);
        setAmpChn(4, L().delay, 14.5f);
        setAmpChn(6, L().delay, 1.0f);
        setAmpChn(7, L().delay, 1.0f);
    });
    QTest::mouseClick(titleBar()->pageGroup()->button(5), Qt::LeftButton);
    ASSERT_TRUE(page()->isVisible());
    // Groups are stored zero-based and checked in that row, while row 1 is labelled "GROUP 2".
    EXPECT_EQ(checkedCells(), "1:0 1:2 1:4 2:6");
    EXPECT_EQ(page()->groupLabel(1)->text(), "GROUP 2");

    // Channel 0 goes from 2 to 2.75, a delta of +0.75: channel 2 becomes 3.75 and channel 4 would
    // reach 15.25, so it stops at 15.
    typeDelay(0, "2.75");
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(ampDelay(0), 2.75f);
    EXPECT_FLOAT_EQ(ampDelay(2), 3.75f);
    EXPECT_FLOAT_EQ(ampDelay(4), 15.0f);  // clamped
    EXPECT_FLOAT_EQ(ampDelay(6), 1.0f);   // another group
    // The moved channels show their new delays.
    EXPECT_EQ(home()->delayPhasePanel()->box(1)->delayEdit(0)->value(), 3.75);
    EXPECT_EQ(home()->delayPhasePanel()->box(2)->delayEdit(0)->value(), 15.0);

    // Down again: the clamped channel moves from its limit, the offsets stay where they can.
    typeDelay(2, "1.75");  // -2 on channel 3
    ASSERT_TRUE(settle());
    // Channel 4 moves down from its clamped 15, not from 15.25, so it ends at 13 and its old
    // offset to channel 0 is not restored.
    EXPECT_FLOAT_EQ(ampDelay(0), 0.75f);
    EXPECT_FLOAT_EQ(ampDelay(4), 13.0f);
    typeDelay(4, "0");     // -13: channel 1 stops at 0
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(ampDelay(0), 0.0f);
    // Channel 2 at 1.75 would go to -11.25 and is also floored at 0.
    EXPECT_FLOAT_EQ(ampDelay(2), 0.0f);

    // A channel in no group changes alone.
    typeDelay(7, "5");
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(ampDelay(7), 5.0f);
    // Index 6 is in group 2, while index 7 is in no group, so it moves alone.
    EXPECT_FLOAT_EQ(ampDelay(6), 1.0f);
    // The floored delay of channel 3 (box 1, side 0) must still read 0 after reload().
    ASSERT_TRUE(reload());
    EXPECT_EQ(home()->delayPhasePanel()->box(1)->delayEdit(0)->value(), 0.0);
}

// Notches on one channel of a group move the others in the same undo step: one undo puts
// the whole group back in its alignment.
TEST_F(DelayGroupTest, NotchesOnAGroupAreOneUndoStep)
{
    for (int k : {0, 2, 4})
        config()->setDelayGroup(k, 1);
    start(StandinConfig::for16x16(), [&] {
        setAmpChn(0, L().delay, 2.0f);
        setAmpChn(2, L().delay, 3.0f);
        setAmpChn(4, L().delay, 4.0f);
    });
    QTest::mouseClick(titleBar()->pageGroup()->button(5), Qt::LeftButton);
    ASSERT_EQ(checkedCells(), "1:0 1:2 1:4");
    EditHistory* history = dm->history();
    const int steps = history->undoCount();
    Slider* slider = home()->delayPhasePanel()->box(1)->slider(0);  // channel 3
    slider->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(slider, Qt::Key_Down);
    // commit() closes the open history step, so the three key presses count as one entry before
    // undoCount() is compared.
    history->commit();
    ASSERT_TRUE(settle());
    // The size of a key step is not assumed; the shift is read back from channel 3, and both other
    // members must have moved by exactly that amount.
    const float shift = ampDelay(2) - 3.0f;
    ASSERT_LT(shift, 0.0f);
    EXPECT_FLOAT_EQ(ampDelay(0), 2.0f + shift);
    EXPECT_FLOAT_EQ(ampDelay(4), 4.0f + shift);
    EXPECT_EQ(history->undoCount(), steps + 1);
    // The step is named after the edited channel, one-based, so index 2 is CH03.
    EXPECT_EQ(history->undoName(), "Delay CH03");

    ASSERT_TRUE(dm->undo());
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(ampDelay(0), 2.0f);
    EXPECT_FLOAT_EQ(ampDelay(2), 3.0f);
    EXPECT_FLOAT_EQ(ampDelay(4), 4.0f);
}

TEST_F(DelayGroupTest, ButtonsKeepOneGroupPerChannelInTheSettings)
{
    start();
    EXPECT_EQ(checkedCells(), "");  // a first start shows no checked button
    struct Click { int g; int k; const char* cells; int stored; };
    // Clicking 0:3 and then 2:3 moves column 3 from group 0 to group 2, leaving one check per
    // column. Clicking 2:3 again unchecks it and stores -1. Column 15 then moves from group 3 to
    // group 1.
    const Click clicks[] = {
        {0, 3, "0:3", 0}, {2, 3, "2:3", 2}, {2, 3, "", -1}, {3, 15, "3:15", 3}, {1, 15, "1:15", 1},
    };
    for (const Click& c : clicks) {
        QTest::mouseClick(page()->button(c.g, c.k), Qt::LeftButton);
        EXPECT_EQ(checkedCells(), c.cells) << c.g << ":" << c.k;
        EXPECT_EQ(config()->delayGroup(c.k), c.stored);
        QSettings settings(QStringLiteral("norvik"), QStringLiteral("tavo"));
        // The settings key uses the zero-based column, and a channel without a group reads back as
        // -1.
        EXPECT_EQ(settings.value(QStringLiteral("Delay/Group/CH%1").arg(c.k)).toInt(), c.stored);
    }
    // A stored value no row stands for counts as no group.
    config()->setDelayGroup(5, 9);
    // After DspDevChanged the page shows the stored groups again; value 9 has no row, so only 1:15
    // stays checked.
    emit manager->DspDevChanged();
    EXPECT_EQ(checkedCells(), "1:15");
    QSignalSpy moved(dm.get(), &DataManager::chnDelayChanged);
    typeDelay(5, "4");
    ASSERT_TRUE(settle());
    // One signal only: channel 5 with group 9 changed alone and pulled no other channel along.
    EXPECT_EQ(moved.count(), 1);
}

// With 12 outputs the columns of outputs 13-16 hide, yet a checked one still moves.
TEST_F(DelayGroupTest, HiddenCheckedButtonsStillMove)
{
    config()->setDelayGroup(0, 0);
    config()->setDelayGroup(13, 0);
    StandinConfig config12 = StandinConfig::for16x16();
    config12.outputs = 12;
    start(config12);
    QTest::mouseClick(titleBar()->pageGroup()->button(5), Qt::LeftButton);
    // With 12 outputs the page still has 16 columns; columns 12 and up are hidden but keep their
    // checked state.
    EXPECT_EQ(page()->columnCount(), 16);
    EXPECT_TRUE(page()->button(0, 11)->isVisible());
    EXPECT_FALSE(page()->button(0, 12)->isVisible());
    EXPECT_TRUE(page()->button(0, 13)->isChecked());
    QSignalSpy moved(dm.get(), &DataManager::chnDelayChanged);
    typeDelay(0, "1");
    ASSERT_TRUE(settle());
    QList<int> ids;
    for (const QList<QVariant>& args : moved)
        ids << args.at(0).toInt();
    // Typing on channel 0 emits chnDelayChanged for 0 and then for the hidden channel 13, which
    // shares group 0.
    EXPECT_EQ(ids, QList<int>({0, 13}));
    EXPECT_EQ(ConfigManger::instance()->delayGroup(13), 0);
}

TEST_F(DelayGroupTest, PageScrollsWithTheHomeScrollBar)
{
    start();
    QTest::mouseClick(titleBar()->pageGroup()->button(5), Qt::LeftButton);
    EXPECT_EQ(page()->height(), 224);
    EXPECT_EQ(page()->button(0, 0)->height(), 46);
    QScrollBar* bar = page()->buttonsArea()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The expectations treat the home bar's value as a percent of the page bar's range; at 30 with
    // a maximum of 250, the page bar would be at 75 after integer division.
    home()->horizontalScrollBar()->setValue(100);
    EXPECT_EQ(bar->value(), bar->maximum());
    home()->horizontalScrollBar()->setValue(30);
    EXPECT_EQ(bar->value(), bar->maximum() * 30 / 100);
}

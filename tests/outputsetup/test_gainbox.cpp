/*
 * Exercises the home page's gain/mute and delay/phase panels, where each GainConfigBox holds one
 * pair of outputs, together with the two VolumeBox master levels and the DelayUnit conversions.
 * Tests type into spin boxes, press keys on sliders and click link, switch and phase buttons. They
 * then wait on settle() and read channel or device-wide values back from amp. Linked pairs move
 * the partner by the same delta and clamp only the partner, and phase buttons on a linked pair
 * toggle both outputs. Delays can be shown in ms, cm or inch while the device always receives ms.
 */
#include "outputfixture.h"

#include "ui/outputs/delayunit.h"
#include "ui/outputs/gainconfigpanel.h"
#include "model/edithistory.h"
#include "ui/outputs/volumebox.h"
#include "protocol/cmdcode.h"
#include "widgets/doublespinbox.h"
#include "widgets/linkswitcher.h"
#include "widgets/slider.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

class GainBoxTest : public OutputSetupTest
{
protected:
    // Box n holds outputs 2n+1 and 2n+2. The two panels have separate boxes, so a pair is linked
    // in each panel on its own.
    GainConfigBox* gainBox(int n) const { return home()->gainMutePanel()->box(n); }
    GainConfigBox* delayBox(int n) const { return home()->delayPhasePanel()->box(n); }

    // Selecting all makes the typed text replace the current value, and Return commits it, as with
    // any spin box.
    static void type(QAbstractSpinBox* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Reads a device-wide float, not a per-channel one, at the position L().deviceField gives for
    // the field offset; it is used for the master levels and their switch flags.
    float ampMaster(int blockOffset) const { return amp->f32At(L().deviceField(blockOffset)); }
};

// The linked pair keeps its offset; what lies beyond the range is clamped on the partner only.
TEST_F(GainBoxTest, LinkedGainsMoveTogetherAndClampAlone)
{
    start(StandinConfig::for16x16(), [&] {
        setAmpChn(2, L().volume, -10);
        setAmpChn(3, L().volume, -20);
    });
    GainConfigBox* box = gainBox(1);  // outputs 3 and 4
    EXPECT_EQ(box->linkSwitcher()->leftLabel()->text(), "3");
    EXPECT_EQ(box->linkSwitcher()->rightLabel()->text(), "4");
    QTest::mouseClick(box->linkSwitcher()->button(), Qt::LeftButton);
    ASSERT_TRUE(box->isLinked());
    // The switcher's State property reads "1" once the pair is linked.
    EXPECT_EQ(box->linkSwitcher()->property("State").toString(), "1");

    struct Step { int edit; const char* text; float first; float second; };
    // The pair starts 10 dB apart. Typing -15 takes output 4 to -25. Typing -35 would take it to
    // -45, so it stops at -40. Typing -30 on output 4 (+10) takes output 3 from -35 to -25. Typing
    // 0 (+25) takes output 4 to -5, so the 5 dB lost to the clamp stays lost.
    const Step steps[] = {
        {0, "-15", -15, -25}, {0, "-35", -35, -40}, {1, "-30", -25, -30}, {0, "0", 0, -5},
    };
    for (const Step& s : steps) {
        type(box->gainEdit(s.edit), s.text);
        ASSERT_TRUE(settle());
        EXPECT_EQ(ampVolume(2), s.first) << s.text;
        EXPECT_EQ(ampVolume(3), s.second) << s.text;
        // The first slider follows the value of the first output after every step.
        EXPECT_EQ(box->slider(0)->value(), s.first);
    }
    ASSERT_TRUE(reload());
    EXPECT_EQ(box->gainEdit(0)->value(), 0);
    EXPECT_EQ(box->gainEdit(1)->value(), -5);
}

// A key run on one side of a linked pair is one undo step, named by the pair and its values,
// and one undo takes both outputs back.
TEST_F(GainBoxTest, AKeyRunOnALinkedPairIsOneUndoStep)
{
    struct Case { bool delays; int side; Qt::Key key; const char* name; };
    // Three key presses give -0.3 dB on a gain slider and +0.03 ms on a delay slider, so one press
    // is 0.1 dB or 0.01 ms. The name gives the pair as one-based channels with the values before
    // and after the run.
    const Case cases[] = {
        {false, 0, Qt::Key_Down, "CH01+CH02 gain 0.0 → -0.3 dB"},
        {true, 1, Qt::Key_Up, "CH01+CH02 delay 0.00 → 0.03 ms"},
    };
    start();
    EditHistory* history = dm->history();
    for (const Case& c : cases) {
        GainConfigBox* box = c.delays ? delayBox(0) : gainBox(0);
        const auto ampValue = [&](int chn) { return c.delays ? ampDelay(chn) : ampVolume(chn); };
        // The link is switched on in the box of the current case only, since gain and delay boxes
        // link separately.
        QTest::mouseClick(box->linkSwitcher()->button(), Qt::LeftButton);
        ASSERT_TRUE(box->isLinked());
        ASSERT_TRUE(settle());
        const float before[] = {ampValue(0), ampValue(1)};
        const int steps = history->undoCount();
        box->slider(c.side)->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(box->slider(c.side), c.key);
        // commit() closes the key run, so it is counted as exactly one undo step.
        history->commit();
        ASSERT_TRUE(settle());
        EXPECT_NE(ampValue(0), before[0]) << c.name;
        EXPECT_NE(ampValue(1), before[1]) << c.name;
        EXPECT_EQ(history->undoCount(), steps + 1) << c.name;
        EXPECT_EQ(history->undoName(), QString::fromUtf8(c.name));
        ASSERT_TRUE(dm->undo());
        ASSERT_TRUE(settle());
        EXPECT_EQ(ampValue(0), before[0]) << c.name;
        EXPECT_EQ(ampValue(1), before[1]) << c.name;
    }
}

TEST_F(GainBoxTest, UnlinkedSliderMovesOneChannelOnly)
{
    start();
    GainConfigBox* box = gainBox(0);
    ASSERT_FALSE(box->isLinked());
    const float second = ampVolume(1);
    // Clearing the counters makes sentCommands() count only the commands caused by the two key
    // presses below.
    amp->resetCounters();
    box->slider(0)->setFocus();
    QTest::keyClick(box->slider(0), Qt::Key_Down);
    QTest::keyClick(box->slider(0), Qt::Key_Down);
    ASSERT_TRUE(settle());
    EXPECT_NEAR(ampVolume(0), -0.2, 1e-5);
    EXPECT_EQ(ampVolume(1), second);
    // One CmdOutputChannel per press, and none for output 2.
    EXPECT_EQ(sentCommands({CmdOutputChannel}), 2);
    EXPECT_NEAR(box->gainEdit(0)->value(), -0.2, 1e-9);
}

TEST_F(GainBoxTest, SwitchesFollowAndLinkedPhaseButtonsToggle)
{
    start(StandinConfig::for16x16(), [&] { setAmpChn(5, L().phase, 180); });
    GainConfigBox* gains = gainBox(2);   // outputs 5 and 6
    GainConfigBox* delays = delayBox(2);
    // Output 6 was set to 180° before start, so its button shows it at once.
    EXPECT_EQ(delays->phaseButton(0)->text(), "0°");
    EXPECT_EQ(delays->phaseButton(1)->text(), "180°");

    // Unlinked mute of output 5 only, then linked: output 6 takes the same state.
    QTest::mouseClick(gains->switchButton(0), Qt::LeftButton);
    ASSERT_TRUE(settle());
    // Unchecking the switch turns the output off, and ampOn reads 0.
    EXPECT_EQ(ampOn(4), 0.0f);
    EXPECT_EQ(ampOn(5), 1.0f);
    QTest::mouseClick(gains->linkSwitcher()->button(), Qt::LeftButton);
    QTest::mouseClick(gains->switchButton(1), Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampOn(5), 0.0f);
    EXPECT_EQ(ampOn(4), 0.0f);
    // Both outputs were off, so copying and toggling give the same result here; the phase steps
    // below tell the two apart.
    QTest::mouseClick(gains->switchButton(0), Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampOn(4), 1.0f);
    EXPECT_EQ(ampOn(5), 1.0f);

    // The two panels link independently: the delay box is still unlinked.
    QTest::mouseClick(delays->phaseButton(0), Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampPhase(4), 180.0f);
    EXPECT_EQ(ampPhase(5), 180.0f);
    QTest::mouseClick(delays->linkSwitcher()->button(), Qt::LeftButton);
    // The gain link does not carry over: this click changes output 5 only, and output 6 was
    // already at 180.
    QTest::mouseClick(delays->phaseButton(0), Qt::LeftButton);  // 5 to 0, 6 toggled to 0
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampPhase(4), 0.0f);
    EXPECT_EQ(ampPhase(5), 0.0f);
    QTest::mouseClick(delays->phaseButton(1), Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampPhase(4), 180.0f);
    EXPECT_EQ(ampPhase(5), 180.0f);
    // States that differ stay different: the partner is toggled, not copied.
    dm->setChnPhase(4, 0);
    EXPECT_EQ(delays->phaseButton(0)->text(), "0°");
    QTest::mouseClick(delays->phaseButton(0), Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampPhase(4), 180.0f);
    EXPECT_EQ(ampPhase(5), 0.0f);
    // The button of output 6 follows the toggled value to 0°.
    EXPECT_EQ(delays->phaseButton(1)->text(), "0°");
    ASSERT_TRUE(reload());
    EXPECT_TRUE(delays->phaseButton(0)->isChecked());
    EXPECT_FALSE(delays->phaseButton(1)->isChecked());
    // After reload a checked phase button means 180° and a checked switch means the output is on
    // (ampOn 1).
    EXPECT_TRUE(gains->switchButton(0)->isChecked());
}

TEST_F(GainBoxTest, LinkedDelaysMoveAndClampToFifteen)
{
    start(StandinConfig::for16x16(), [&] { setAmpChn(1, L().delay, 12.5f); });
    GainConfigBox* box = delayBox(0);
    QTest::mouseClick(box->linkSwitcher()->button(), Qt::LeftButton);
    // Typing 1.5 is a delta of +1.5 from 0, so output 2 goes from 12.5 to 14; the next +1.5 would
    // give 15.5, which is clamped to 15.
    type(box->delayEdit(0), "1.5");
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(ampDelay(0), 1.5f);
    EXPECT_FLOAT_EQ(ampDelay(1), 14.0f);
    type(box->delayEdit(0), "3");
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(ampDelay(0), 3.0f);
    EXPECT_FLOAT_EQ(ampDelay(1), 15.0f);
    EXPECT_EQ(box->delayEdit(1)->value(), 15.0);
    ASSERT_TRUE(reload());
    EXPECT_EQ(box->lastSecond(), 15.0);
}

TEST_F(GainBoxTest, PanelsShowOneBoxPerPairOfTheDevice)
{
    for (int outputs : {12, 16}) {
        StandinConfig config = StandinConfig::for16x16();
        config.outputs = quint8(outputs);
        start(config);
        for (GainConfigPanel* panel : {home()->gainMutePanel(), home()->delayPhasePanel()})
            for (int n = 0; n < 8; ++n)
                EXPECT_EQ(panel->box(n)->isVisible(), n < outputs / 2) << outputs << " box " << n;
        // The mute label belongs to the gain panel only and the phase label to the delay panel
        // only.
        EXPECT_TRUE(home()->gainMutePanel()->muteLabel()->isVisible());
        EXPECT_FALSE(home()->gainMutePanel()->phaseLabel()->isVisible());
        EXPECT_TRUE(home()->delayPhasePanel()->phaseLabel()->isVisible());
        // stop() ends the run so that the next output count can start fresh.
        stop();
    }
}

TEST_F(GainBoxTest, HomeScrollBarScrollsBothPanels)
{
    start();
    // The fixed 900-pixel width keeps the columns from fitting, which gives the panel's own bar a
    // range to scroll.
    window->setFixedSize(900, 750);
    QCoreApplication::processEvents();
    QScrollBar* own = home()->gainMutePanel()->scrollArea()->horizontalScrollBar();
    ASSERT_GT(own->maximum(), 0);
    home()->horizontalScrollBar()->setValue(50);
    // Integer math: with a maximum of 301, 50 maps to 150.
    EXPECT_EQ(own->value(), own->maximum() * 50 / 100);
    QScrollBar* other = home()->delayPhasePanel()->scrollArea()->horizontalScrollBar();
    EXPECT_EQ(other->value(), other->maximum() * 50 / 100);
    home()->horizontalScrollBar()->setValue(0);
    EXPECT_EQ(own->value(), 0);
}

// Twelve outputs at the normal window size: when the columns do not all fit, the shared bar is
// there, and at its end the last gain and delay columns are in view.
TEST_F(GainBoxTest, TheLastColumnsOfTwelveOutputsCanBeReached)
{
    start(StandinConfig::for8x12());
    QScrollBar* bar = home()->horizontalScrollBar();
    for (GainConfigPanel* panel : {home()->gainMutePanel(), home()->delayPhasePanel()}) {
        GainConfigBox* last = panel->box(5);  // outputs 11 and 12
        ASSERT_TRUE(last && last->isVisible());
        QWidget* view = panel->scrollArea()->viewport();
        // The box counts as in view only when its whole rectangle, mapped into viewport
        // coordinates, lies inside the viewport.
        const auto inView = [&] { return view->rect().contains(QRect(last->mapTo(view, QPoint(0, 0)), last->size())); };
        if (!inView()) {
            ASSERT_TRUE(bar->isVisible()) << "no way to the last columns";
            bar->setValue(bar->maximum());
        }
        EXPECT_TRUE(inView());
        // Resetting the shared bar lets the next panel start from its first column.
        bar->setValue(0);
    }
}

// Percent and dB of the two main levels: 0 % is -40 dB, 100 % is +6 dB.
TEST_F(GainBoxTest, VolumeBoxesConvertPercentAndDb)
{
    start(StandinConfig::for16x16(), [&] {
        amp->setF32At(L().deviceField(L().dbSourceVolume), -3.0f);
        amp->setF32At(L().deviceField(L().dbMainVolume), 0.0f);
    });
    VolumeBox* in = home()->inVolBox();
    VolumeBox* out = home()->outVolBox();
    EXPECT_EQ(in->titleLabel()->text(), "IN VOL");
    EXPECT_EQ(out->titleLabel()->text(), "OUT VOL");
    EXPECT_EQ(in->edit()->value(), 80);   // -3 dB: 80.43 %
    EXPECT_EQ(out->edit()->value(), 87);  // 0 dB: 86.96 %

    struct Typed { VolumeBox* box; const char* text; int field; float db; };
    // The mapping is linear over 46 dB: 50 % gives -40 + 0.5 × 46 = -17 dB.
    const Typed cases[] = {
        {out, "100", L().dbMainVolume, 6.0f}, {out, "0", L().dbMainVolume, -40.0f},
        {in, "50", L().dbSourceVolume, -17.0f}, {in, "100", L().dbSourceVolume, 6.0f},
    };
    for (const Typed& c : cases) {
        type(c.box->edit(), c.text);
        ASSERT_TRUE(settle());
        EXPECT_NEAR(ampMaster(c.field), c.db, 1e-4) << c.text;
    }
    EXPECT_NEAR(ampMaster(L().dbMainVolume), -40.0f, 1e-4);  // the other level stays

    // The switch: checked clears the level's switch flag.
    QTest::mouseClick(out->switchButton(), Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampMaster(L().dbMainSwitch), 0.0f);
    // Only the main level's flag changes; the source switch stays at 1.
    EXPECT_EQ(ampMaster(L().dbSourceSwitch), 1.0f);

    // Dragging on the bar: a press at the bar's middle is 50 %.
    const QRect bar = out->barRect();
    // A press 50 scaled units to the right of the bar's left edge is read as 50 %, so the main
    // level lands near -17 dB.
    QTest::mousePress(out, Qt::LeftButton, {}, QPoint(bar.left() + int(50 * out->scale()), bar.center().y()));
    QTest::mouseRelease(out, Qt::LeftButton, {}, QPoint(bar.left() + int(50 * out->scale()), bar.center().y()));
    ASSERT_TRUE(settle());
    EXPECT_NEAR(ampMaster(L().dbMainVolume), -17.0f, 0.5f);
    ASSERT_TRUE(reload());
    // The switch and the input level of 100 % must still show after reload().
    EXPECT_TRUE(out->switchButton()->isChecked());
    EXPECT_EQ(in->edit()->value(), 100);
}

// Every 0.01 ms step of the range shows as its own value in cm and in inch and comes back
// as the same delay, so switching the unit and re-entering a shown value never drifts.
TEST(DelayUnitTest, EveryStepRoundTripsInEveryUnit)
{
    for (int unit : {int(DelayUnit::Ms), int(DelayUnit::Cm), int(DelayUnit::Inch)}) {
        // scale is 10 to the power of the unit's decimal places, so multiplying by it, rounding
        // and dividing gives the value as the spin box shows it.
        const double scale = std::pow(10.0, DelayUnit::decimals(unit));
        double previous = -1;
        for (int step = 0; step <= 1500; ++step) {
            const double ms = step * 0.01;
            const double shown = std::round(DelayUnit::fromMs(ms, unit) * scale) / scale;
            // Strictly rising values mean no two 0.01 ms steps from 0 to 15 ms show the same text.
            ASSERT_GT(shown, previous) << unit << " " << ms;
            previous = shown;
            ASSERT_NEAR(DelayUnit::toMs(shown, unit), ms, 1e-9) << unit << " " << ms;
        }
    }
    // At 343 m/s, 1 ms of sound travels 34.3 cm.
    EXPECT_DOUBLE_EQ(DelayUnit::fromMs(1.0, DelayUnit::Cm), 34.3);
    EXPECT_NEAR(DelayUnit::toMs(100.0, DelayUnit::Cm), 2.92, 1e-9);  // 2.915 ms: the nearest step
}

// The delay/phase panel's context menu switches the unit; the device still gets ms.
TEST_F(GainBoxTest, DelayTypedInCentimetresArrivesInMilliseconds)
{
    start();
    GainConfigPanel* panel = home()->delayPhasePanel();
    auto choose = [&](const QString& unit) {
        // The timer is set before the event is sent so that it can run while the menu is open,
        // trigger the action with the given text and close the menu.
        QTimer::singleShot(0, [unit] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions())
                if (a->text() == unit)
                    a->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), panel->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(panel, &event);
    };
    choose("cm");
    GainConfigBox* box = delayBox(0);
    EXPECT_EQ(box->delayUnit(), DelayUnit::Cm);
    EXPECT_EQ(DelayUnit::stored(), DelayUnit::Cm);
    // 15 ms × 34.3 cm/ms = 514.5 cm.
    EXPECT_EQ(box->delayEdit(0)->maximum(), 514.5);
    type(box->delayEdit(0), "100");
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(ampDelay(0), 2.92f);
    // 100 cm is stored as 2.92 ms, and 2.92 × 34.3 = 100.156, which shows as 100.2 with one
    // decimal.
    EXPECT_EQ(box->delayEdit(0)->value(), 100.2);  // 2.92 ms shown back in cm
    choose("inch");
    // 100.156 cm / 2.54 = 39.43 inch.
    EXPECT_EQ(box->delayEdit(0)->text(), "39.43");
    type(box->delayEdit(0), "39.43");  // the shown value again: nothing moves
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(ampDelay(0), 2.92f);
    choose("ms");
    EXPECT_EQ(box->delayEdit(0)->text(), "2.92");
    EXPECT_EQ(DelayUnit::stored(), DelayUnit::Ms);
}

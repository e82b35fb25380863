/*
 * Drives the main panel's output strip with simulated mouse clicks, then compares what the data
 * manager, the boxes and the amplifier's image hold afterwards. The fixture's helpers reach a box
 * by its zero-based channel and turn the EQ list, the lit icons and the link groups into
 * comma-separated one-based strings, so each expectation reads as one short literal. Each test
 * calls start() with a config, and optionally a setup callback, before any box is touched. Edits
 * are followed by settle() or reload() before the amplifier is read back.
 */
#include "outputfixture.h"

#include "ui/outputs/crossoverbox.h"
#include "ui/outputs/gainconfigpanel.h"
#include "ui/outputs/outputconfigpanel.h"
#include "widgets/doublespinbox.h"
#include "protocol/cmdcode.h"
#include "widgets/dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QMenu>
#include <QTimer>

class OutputStripTest : public OutputSetupTest
{
protected:
    OutputConfigPanel* strip() const { return window->mainPanel()->outputConfigPanel(); }
    OutputConfigBox* box(int chn) const { return strip()->box(chn); }

    void clickLink(int chn)
    {
        // Both the press and the release land at the centre of the link icon's rectangle, which
        // sits at the box's right edge, so the click hits the icon and not the box body.
        const QPoint p = box(chn)->linkRect().center();
        QTest::mousePress(box(chn), Qt::LeftButton, {}, p);
        QTest::mouseRelease(box(chn), Qt::LeftButton, {}, p);
    }
    // The point (4, height - 4) is near the lower-left corner, away from the link icon, so this
    // selects the box instead of toggling its link.
    void select(int chn) { QTest::mouseClick(box(chn), Qt::LeftButton, {}, QPoint(4, box(chn)->height() - 4)); }

    QString eqList() const
    {
        QStringList ids;
        // Keeps the data manager's own order, so the expected strings also check the order (the
        // selected output comes last).
        for (OutputChannel* c : dm->eqChannels())
            ids << QString::number(c->index() + 1);
        return ids.join(',');
    }
    QString icons() const
    {
        QStringList ids;
        // Walks the boxes in strip order, so the result is always in ascending channel order,
        // unlike eqList().
        for (OutputConfigBox* b : strip()->boxes())
            if (b->isLinkedOrSelected())
                ids << QString::number(b->channelId() + 1);
        return ids.join(',');
    }
    QString groups(int n) const
    {
        QStringList v;
        // Reads only the first n entries of the link-group array.
        for (int i = 0; i < n; ++i)
            v << QString::number(strip()->linkGroups().at(i));
        return v.join(',');
    }
};

// Outputs are numbered from 1 here (CH1 is channel 0); group values are channel ids.
TEST_F(OutputStripTest, LinkUnlinkAndSelectKeepTheGroupArray)
{
    // The outputs of the later group start apart, so a relative edit shows as one.
    start(StandinConfig::for16x16(), [&] {
        // Only band 31 is given distinct gains, Q values and frequencies per output, so the
        // relative group edit below leaves a different result on each output.
        setAmpBand(0, 31, 0.0f, 80.0f, -3.0f, 0.75f);
        setAmpBand(1, 31, 0.0f, 90.0f, -2.0f, 0.5f);
        setAmpBand(2, 31, 0.0f, 120.0f, -6.0f, 1.0f);
        setAmpBand(4, 31, 0.0f, 60.0f, -1.5f, 1.5f);
    });
    EXPECT_EQ(eqList(), "1");
    EXPECT_TRUE(box(0)->isChecked());
    // 'l' clicks the link icon and any other action selects the box; ch and selected are
    // one-based. Traced groups: linking CH2 gives "1,1", adding CH3 gives every member 2, and
    // unlinking CH2 leaves CH2 at 1 and CH1 and CH3 at 0.
    struct Step { char action; int ch; const char* list; const char* icons; const char* groups; int selected; };
    const Step steps[] = {
        // The selected output is always the last of the list.
        {'l', 2, "2,1", "1,2", "1,1,2,3,4", 1},        // link CH2 while CH1 is selected
        {'s', 3, "3", "3", "1,1,2,3,4", 3},            // CH3 alone
        {'s', 1, "2,1", "1,2", "1,1,2,3,4", 1},        // CH1 brings its group back
        {'l', 3, "2,3,1", "1,2,3", "2,2,2,3,4", 1},
        {'l', 2, "3,1", "1,3", "0,1,0,3,4", 1},        // unlink CH2
        {'s', 2, "2", "2", "0,1,0,3,4", 2},
        {'s', 3, "1,3", "1,3", "0,1,0,3,4", 3},
        {'l', 3, "1,3", "1,3", "0,1,0,3,4", 3},        // the selected box ignores its link icon
        {'l', 5, "1,5,3", "1,3,5", "4,1,4,3,4", 3},
    };
    // Every step checks all four views, and the streamed action and channel name the step that
    // failed.
    for (const Step& s : steps) {
        if (s.action == 'l')
            clickLink(s.ch - 1);
        else
            select(s.ch - 1);
        EXPECT_EQ(eqList(), s.list) << s.action << s.ch;
        EXPECT_EQ(icons(), s.icons) << s.action << s.ch;
        EXPECT_EQ(groups(5), s.groups) << s.action << s.ch;
        EXPECT_EQ(dm->selectedChannel()->index() + 1, s.selected) << s.action << s.ch;
    }
    // CH3 (index 2) is the last one selected in the table, so its box is the one checked.
    EXPECT_TRUE(box(2)->isChecked());

    // The group CH1, CH5, CH3 (selected) takes one edit: gain and Q move each output by the
    // selected one's change (gain within -48..0 dB), the frequency is set on all.
    dm->setEQGain(31, -4.0);
    // These are one gain change, one Q change and one frequency change on the selected CH3,
    // followed by a single settle() before anything is read.
    dm->setEQQValue(31, 1.25);
    dm->setEQFrequency(31, 150);
    ASSERT_TRUE(settle());
    // Worked from the setup: CH3 moves from -6 to -4 dB (+2) and from Q 1.0 to 1.25 (+0.25). CH1
    // gives -3+2 = -1 and 0.75+0.25 = 1.0. CH5 gives -1.5+2 = 0.5, which is held at 0, and
    // 1.5+0.25 = 1.75.
    const struct { int chn; float gain; float q; float freq; } after[] = {
        {0, -1.0f, 1.0f, 150.0f}, {2, -4.0f, 1.25f, 150.0f}, {4, 0.0f, 1.75f, 150.0f},
        {1, -2.0f, 0.5f, 90.0f},  // not linked: untouched
    };
    for (const auto& a : after) {
        SCOPED_TRACE(a.chn);
        EXPECT_EQ(ampGain(a.chn, 31), a.gain);
        EXPECT_EQ(ampQ(a.chn, 31), a.q);
        EXPECT_EQ(ampFreq(a.chn, 31), a.freq);
    }

    // The link group takes the crossover edits: OFF on every linked output.
    QTest::mouseClick(home()->crossOverBox()->modeButton("BP"), Qt::LeftButton);
    ASSERT_TRUE(settle());
    // The enable word of band 31 must read 1.0 on each of CH1, CH3 and CH5 after the BP click.
    for (int c : {0, 2, 4})
        EXPECT_EQ(ampEnable(c, 31), 1.0f) << c;
    // CH2 is outside the group, so bands 31 and 32 must not both read 1.0 there.
    EXPECT_NE(ampEnable(1, 31) == 1.0f && ampEnable(1, 32) == 1.0f, true);
}

TEST_F(OutputStripTest, CaptionsAndSwControlByOutputCount)
{
    struct Case { int outputs; int first; };
    // first is the zero-based channel from which the subwoofer switch is shown. For example, with
    // 10 outputs the switch is shown on CH7 to CH10.
    for (const Case& c : {Case{16, 12}, Case{12, 6}, Case{8, 4}, Case{6, 4}, Case{10, 6}}) {
        StandinConfig config = StandinConfig::for16x16();
        config.outputs = quint8(c.outputs);
        start(config);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(box(i)->isVisible(), i < c.outputs) << c.outputs << " " << i;
            EXPECT_EQ(box(i)->selSpeakerButton()->isVisible(), i >= c.first && i < c.outputs)
                << c.outputs << " " << i;
        }
        // The strip keeps a height of 42 whatever the output count.
        EXPECT_EQ(strip()->height(), 42);
        // Stopping before the next case lets each output count build a new window.
        stop();
    }
    start();
    // Captions are padded to two digits, so CH09 and not CH9.
    EXPECT_EQ(box(8)->caption(), "CH09");
    EXPECT_EQ(box(9)->caption(), "CH10");
    EXPECT_EQ(box(15)->caption(), "CH16");
    // The link icon is as wide as half the box's height, and its right edge is 6 pixels inside the
    // box, since QRect::right() is width - 1.
    EXPECT_EQ(box(0)->linkRect().width(), box(0)->height() / 2);
    EXPECT_EQ(box(0)->linkRect().right(), box(0)->width() - 6 - 1);
}

TEST_F(OutputStripTest, SwControlSetsTheSubwooferRoleOnly)
{
    start(StandinConfig::for16x16(), [&] {
        // Role word 18 on CH13 shows as a checked switch. Band 31 of CH14 is given non-zero values
        // so that a change to its bands would show in the snapshot.
        amp->setU32At(L().channelOffset(12) + L().speakerType, 18);
        amp->setU32At(L().channelOffset(13) + L().speakerType, 0);
        setAmpBand(13, 31, 3, 120, -3, 0.72f);
    });
    EXPECT_TRUE(box(12)->selSpeakerButton()->isChecked());   // SUB2
    EXPECT_FALSE(box(13)->selSpeakerButton()->isChecked());
    // Snapshot of all 33 bands of CH14, 20 bytes each, to prove the switch touches only the role.
    const QByteArray bandsBefore = amp->readImage(L().bandOffset(13, 0), 33 * 20);

    QTest::mouseClick(box(13)->selSpeakerButton(), Qt::LeftButton);
    ASSERT_TRUE(settle());
    // Checking the switch writes role 17, which roleName() gives as SUB1.
    EXPECT_EQ(ampRole(13), 17u);
    EXPECT_EQ(amp->readImage(L().bandOffset(13, 0), 33 * 20), bandsBefore);
    EXPECT_EQ(dm->selectedChannel()->index(), 0);  // the switch does not select the output
    QTest::mouseClick(box(12)->selSpeakerButton(), Qt::LeftButton);
    ASSERT_TRUE(settle());
    // Unchecking CH13's switch clears its role to 0.
    EXPECT_EQ(ampRole(12), 0u);
    // Reloading makes the switch states come from the amplifier and not from widget state.
    ASSERT_TRUE(reload());
    EXPECT_TRUE(box(13)->selSpeakerButton()->isChecked());
    EXPECT_FALSE(box(12)->selSpeakerButton()->isChecked());
    EXPECT_EQ(OutputConfigBox::roleName(17), "SUB1");
    EXPECT_EQ(OutputConfigBox::roleName(21), "NOTUSED");
}

// Copy settings to ...: the checked outputs take the source's values; the role stays.
TEST_F(OutputStripTest, CopySettingsThroughTheContextMenu)
{
    // CH1 is the source with non-default values everywhere. CH6 starts bypassed with role 9, so
    // the test can show that bypass is copied over while the role stays.
    start(StandinConfig::for16x16(), [&] {
        setAmpBand(0, 5, 1, 250, 4.5f, 2.0f);
        setAmpBand(0, 31, 4, 90, -3, 0.733f);
        setAmpBand(0, 32, 2, 3500, -3, 0.7071f);
        setAmpChn(0, L().volume, -7.5f);
        setAmpChn(0, L().delay, 3.25f);
        setAmpChn(0, L().phase, 180);
        setAmpChn(0, L().outputEnable, 0);
        amp->setU32At(L().channelOffset(0) + L().bypass, 0);
        amp->setU32At(L().channelOffset(0) + L().speakerType, 5);
        amp->setU32At(L().channelOffset(5) + L().bypass, 1);   // a bypassed target
        amp->setU32At(L().channelOffset(5) + L().speakerType, 9);
    });
    auto copyVia = [&](int from, QList<int> targets, bool confirm) {
        // This is queued before the context-menu event, so it runs once the open menu spins the
        // event loop, and then picks an entry with Down and Return.
        QTimer::singleShot(0, [] {
            QWidget* menu = QApplication::activePopupWidget();
            ASSERT_NE(menu, nullptr);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // The handler is registered before the menu opens. Each target's checkbox is clicked near
        // its left edge, and the dialog is then confirmed or rejected.
        const auto shown = whenDialogShows([targets, confirm](Dialog* dialog) {
            auto* content = qobject_cast<CopyTargetsContent*>(dialog->content());
            ASSERT_NE(content, nullptr);
            for (int t : targets)
                QTest::mouseClick(content->checkBox(t), Qt::LeftButton, {}, QPoint(4, content->checkBox(t)->height() / 2));
            if (confirm)
                QTest::mouseClick(content->okButton(), Qt::LeftButton);
            else
                dialog->reject();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box(from)->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(box(from), &event);
        // shown is only read after sendEvent() returns, when the menu and the dialog have both
        // run.
        ASSERT_TRUE(*shown) << "no copy dialog";
    };

    copyVia(0, {2}, false);  // cancelled: nothing changes
    ASSERT_TRUE(settle());
    EXPECT_NE(ampVolume(2), -7.5f);

    copyVia(0, {2, 5}, true);
    ASSERT_TRUE(settle());
    for (int t : {2, 5}) {
        SCOPED_TRACE(t);
        // The whole 33-band block of each target must equal the source's block byte for byte.
        EXPECT_EQ(amp->readImage(L().bandOffset(t, 0), 33 * 20), amp->readImage(L().bandOffset(0, 0), 33 * 20));
        EXPECT_EQ(ampVolume(t), -7.5f);
        EXPECT_EQ(ampDelay(t), 3.25f);
        EXPECT_EQ(ampPhase(t), 180.0f);
        EXPECT_EQ(ampOn(t), 0.0f);
        // The target's bypass of 1 is overwritten with the source's 0.
        EXPECT_EQ(amp->u32At(L().channelOffset(t) + L().bypass), 0u);
    }
    EXPECT_EQ(ampRole(5), 9u);  // roles are not copied
    // CH4 was not a target, so it still equals CH2, which was never touched.
    EXPECT_EQ(ampVolume(3), ampVolume(1));  // untouched outputs stay

    // The boxes that show the copied outputs follow at once.
    EXPECT_EQ(home()->gainMutePanel()->box(1)->gainEdit(0)->value(), -7.5);
    EXPECT_EQ(home()->delayPhasePanel()->box(2)->delayEdit(1)->value(), 3.25);

    // Counts only the five command kinds that a copy can send.
    auto writes = [&] {
        return sentCommands({CmdEQBand, CmdHighPass, CmdLowPass, CmdOutputChannel, CmdSpeakerType});
    };
    // Everything equal now: a second copy sends nothing.
    amp->resetCounters();
    // Calls the strip directly, without the menu. Every value already matches, so no command is
    // written.
    strip()->copySettings(0, {2, 5});
    ASSERT_TRUE(settle());
    EXPECT_EQ(writes(), 0);

    // One changed gain: one command.
    setAmpChn(0, L().volume, -9.0f);
    // The volume is changed in the amplifier only, so a reload is needed before the strip's copy
    // can see -9 dB.
    ASSERT_TRUE(reload());
    amp->resetCounters();
    strip()->copySettings(0, {2});
    ASSERT_TRUE(settle());
    EXPECT_EQ(writes(), 1);
    // The one command is an output-channel write carrying the new volume.
    EXPECT_EQ(sentCommands({CmdOutputChannel}), 1);
    EXPECT_EQ(ampVolume(2), -9.0f);
}

/*
 * Tests what closing the main window does with an 8x12 amplifier loaded. On product 0x0102 an
 * edited scene makes the close open a save-position dialog first. Picking a position saves the
 * scene and quits, but a failed save keeps the program open. Cancelling the dialog leads to the
 * unsaved-scene question instead. An unchanged scene, or an edit on product 0x0101, quits without
 * any dialog. The fixture installs a recording prompt that answers the position dialog, and a
 * final test checks that the position panel's Write sends the scene in parts.
 */
#include "common/uifixture.h"

#include "ui/scenes/readwriteoptionbox.h"
#include "ui/scenes/sceneposbutton.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTest>

namespace {

// The recording user, who also answers the position dialog.
class PositionPrompt : public RecordingPrompt
{
public:
    // Records each call as "title|mode" so a case can compare the exact dialog shown, then returns
    // the preset position.
    int chooseScenePosition(const QString& title, int mode) override
    {
        dialogs << QStringLiteral("%1|%2").arg(title).arg(mode);
        return position;
    }
    // Set per case before the close; -1 answers as a cancelled dialog.
    int position = -1;
    QStringList dialogs;
};

class Close8x12 : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Installed after the base SetUp, so the window built later by show() asks this object; as
        // a fixture member it stays valid for the whole test.
        UserPrompt::setInstance(&ask);
    }

    // An 8x12 amplifier of the product, loaded, its window shown.
    void show(unsigned short pid)
    {
        // The assert makes sure later calls through dev8 act on the device the window actually
        // loaded.
        build(StandinConfig::for8x12(pid));
        ASSERT_EQ(dm->currentDevice(), dev8.get());
        window->showCentered();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Sends the close as the window system would. A QEvent starts out accepted, so a false result
    // means the window ignored the close and the program stays.
    bool closeByWindowSystem()
    {
        QCloseEvent event;
        QCoreApplication::sendEvent(window.get(), &event);
        return event.isAccepted();
    }

    // Waits up to 20000 ms for dev8's send queue to empty, so the edit has reached the amplifier
    // before the close is tried.
    bool settle8() { return TestEnv::waitFor([&] { return dev8->queuedCount() == 0; }, 20000); }

    PositionPrompt ask;
};

// The exact question text the recording prompt must have seen when a cancelled dialog leads on to
// the question.
const char* kUnsaved =
    "The scene has not been saved. If you exit, you will lose the current scene data. Do you want to exit?";

} // namespace

// An edit on a 0x0102 amplifier, then close: where to save, and what happens after.
TEST_F(Close8x12, AnEditAsksWhereToSaveBeforeQuitting)
{
    const struct {
        const char* name;
        int position;        // answer of the position dialog (-1: cancelled)
        bool saveFails;
        bool answer;         // answer of the unsaved-scene question
        bool quits;
        bool asked;          // the unsaved-scene question was shown
    } cases[] = {
        {"saved into position 3", 2, false, false, true, false},
        {"save fails: stays", 2, true, false, false, false},
        {"cancelled, then OK", -1, false, true, true, true},
        {"cancelled, then Cancel", -1, false, false, false, true},
    };
    show(0x0102);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lowers CH05 by 1 dB from its current value, so every case makes a fresh edit even after
        // an earlier case's save cleared the modified flag.
        dm->setChnVolume(4, dm->getChnVolume(4) - 1.0, true);
        ASSERT_TRUE(settle8());
        ASSERT_TRUE(dev8->isModified());
        ask.position = c.position;
        ask.answer = c.answer;
        ask.dialogs.clear();
        ask.questions.clear();
        // Faults are cleared each time so a failing save from one case does not carry into the
        // next.
        amp->clearFaults();
        if (c.saveFails)
            amp->addFault({StandinFault::Silence, CmdWriteScenePart, 0, -1, 0});
        // quits counts across all cases, so each case checks the difference from this value.
        const int before = quits;

        EXPECT_EQ(closeByWindowSystem(), c.quits);
        EXPECT_EQ(quits, before + (c.quits ? 1 : 0));
        // Every case sees the position dialog exactly once, with mode 1, whatever happens after
        // it.
        EXPECT_EQ(ask.dialogs, QStringList{"Save to scene ...|1"});
        EXPECT_EQ(ask.questions, c.asked ? QStringList{kUnsaved} : QStringList{});
        if (c.position >= 0 && !c.saveFails) {
            EXPECT_FALSE(dev8->isModified());
            // Only the first 11904 bytes are compared between the amplifier's stored scene and the
            // tool's image.
            EXPECT_EQ(amp->scene(c.position).left(11904), dev8->sceneImage().left(11904));
            EXPECT_TRUE(dev8->scenePresence().at(c.position));
        } else {
            EXPECT_TRUE(dev8->isModified());
        }
    }
    // Leaves no fault behind for teardown.
    amp->clearFaults();
}

TEST_F(Close8x12, AnUnchangedSceneQuitsAtOnce)
{
    show(0x0102);
    dm->setMainVolumePercent(30.0, true);   // the device block is not part of a scene
    ASSERT_TRUE(settle8());
    EXPECT_TRUE(closeByWindowSystem());
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(ask.dialogs.isEmpty());
    EXPECT_TRUE(ask.questions.isEmpty());
}

TEST_F(Close8x12, TheWholeImageProductQuitsAtOnceAfterAnEdit)
{
    show(0x0101);
    dm->setChnVolume(4, -6.0, true);
    ASSERT_TRUE(settle8());
    EXPECT_TRUE(closeByWindowSystem());
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(ask.dialogs.isEmpty());
    EXPECT_TRUE(ask.questions.isEmpty());
}

// The position panel's Write on 0x0102: the device saves its position, then the program's
// parameters go over in six parts, with the transfer's own progress and no counting text.
TEST_F(Close8x12, PositionPanelWriteSendsTheSceneInSixParts)
{
    show(0x0102);
    // Found by object name; the assert stops the test if the home page has no such box.
    auto* box = home()->findChild<ReadWriteOptionBox*>("m_pRwOptionBox");
    ASSERT_TRUE(box);
    dm->setChnVolume(2, -9.0, true);
    ASSERT_TRUE(settle8());
    ASSERT_TRUE(dev8->isModified());
    // Selecting position 0 is what enables the Write button checked next.
    box->posButton(0)->click();
    ASSERT_TRUE(box->writeButton()->isEnabled());
    ask.answer = true;
    ask.notices.clear();
    // Only requests sent after this mark belong to the write.
    const size_t mark = amp->requestLog().size();
    box->writeButton()->click();
    EXPECT_EQ(ask.questions.last(), "Save scene 1?");
    const auto log = amp->requestLog();
    QList<quint32> steps;
    const QList<quint32> sceneCodes{CmdSaveScene, CmdSelectScenePartWrite, CmdWriteScenePart, CmdSelectScene,
                                    CmdWriteScene};
    // Consecutive repeats of one code collapse into one step. So six separate select and write
    // steps can only come from six parts sent one after another, not from retries of one part.
    for (size_t i = mark; i < log.size(); ++i) {
        const quint32 c = log[i].command;
        if (sceneCodes.contains(c) && (steps.isEmpty() || steps.last() != c))
            steps.append(c);
    }
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.first(), quint32(CmdSaveScene));
    EXPECT_EQ(steps.count(CmdSelectScenePartWrite), 6);
    EXPECT_EQ(steps.count(CmdWriteScenePart), 6);
    EXPECT_EQ(steps.count(CmdWriteScene), 0);
    EXPECT_FALSE(dev8->isModified());
    EXPECT_EQ(amp->scene(0).left(11904), dev8->sceneImage().left(11904));
    // Progress notices arrive with an empty title, hence the leading "|".
    EXPECT_TRUE(ask.notices.contains("|Writing ... 100%"));
    EXPECT_FALSE(ask.notices.join(";").contains("Saving ..."));
    EXPECT_TRUE(box->posButton(0)->isSceneLoaded() || box->posButton(0)->isSceneDefault());
}

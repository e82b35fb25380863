#include "scenes/scenefixture.h"

#include "core/flowguard.h"
#include "ui/scenes/readwriteoptionbox.h"
#include "ui/scenes/scenefileselctor.h"
#include "ui/scenes/sceneposbutton.h"
#include "ui/scenes/sceneselector.h"
#include "widgets/combobox.h"

#include <QButtonGroup>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {
// Groups the enabled state of the read, write and delete buttons so that one row of expectations
// compares in a single check.
struct Enabled {
    bool read, write, del;
    bool operator==(const Enabled& o) const { return read == o.read && write == o.write && del == o.del; }
};
// Lets gtest print an Enabled readably when a comparison fails.
void PrintTo(const Enabled& e, std::ostream* os) { *os << "read " << e.read << " write " << e.write << " delete " << e.del; }

Enabled enabled(const ReadWriteOptionBox& box)
{
    return {box.readButton()->isEnabled(), box.writeButton()->isEnabled(), box.deleteButton()->isEnabled()};
}
} // namespace

using PanelTest = SceneTest;

// ---- position panel ------------------------------------------------------------------------

TEST_F(PanelTest, ButtonsFollowPresenceAndTheCheckedPosition)
{
    // The rows run in order on one panel. Each row stores its scenes again, with the first present
    // position as default (0 when none are present), and reloads before clicking. So each
    // expectation reflects the state after both the reload and the click.
    const struct {
        QList<int> present;
        int checked;
        Enabled expected;
    } cases[] = {
        {{0, 1}, 3, {false, false, false}},  // a gap before it: not the next free position
        {{0, 1}, 2, {false, true, false}},   // the next free position
        {{0, 1}, 1, {true, true, true}},
        {{0}, 0, {true, true, false}},       // the only stored scene cannot be deleted
        {{}, 0, {false, true, false}},
        {{4}, 4, {true, false, false}},
    };
    build();
    ReadWriteOptionBox box;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checked);
        storeScenes(c.present, c.present.isEmpty() ? 0 : c.present.first());
        box.posButton(c.checked)->click();
        EXPECT_EQ(enabled(box), c.expected);
    }
}

TEST_F(PanelTest, SyncDisplayMarksStoredDefaultAndLoadedPositions)
{
    build();
    ReadWriteOptionBox box;
    // After the reload, 3 is both default and loaded. Setting the default to 2 moves only the red
    // default mark, so loaded and checked stay on 3.
    storeScenes({0, 2, 3}, 3);       // the reload makes 3 default and loaded
    ASSERT_TRUE(dm->setDefaultScene(2));  // paramStateChanged: the panel follows
    for (int i = 0; i < ReadWriteOptionBox::kPositions; ++i) {
        SCOPED_TRACE(i);
        // A flat button means no scene is stored at that position.
        EXPECT_EQ(box.posButton(i)->isFlat(), !(i == 0 || i == 2 || i == 3));
        EXPECT_EQ(box.posButton(i)->isSceneDefault(), i == 2);
        EXPECT_EQ(box.posButton(i)->isSceneLoaded(), i == 3);
    }
    EXPECT_EQ(box.buttonGroup()->checkedId(), 3);
    EXPECT_EQ(enabled(box), (Enabled{true, true, true}));
}

TEST_F(PanelTest, PositionButtonsShowTheModelsSceneCount)
{
    StandinConfig cfg = StandinConfig::for16x16();
    cfg.productCode = 0x4600A101;
    amp.setConfig(cfg);
    build();
    ReadWriteOptionBox box;
    box.show();
    for (int i = 0; i < ReadWriteOptionBox::kPositions; ++i)
        EXPECT_EQ(box.posButton(i)->isVisible(), i < 6) << i;
}

TEST_F(PanelTest, EveryButtonAnswersDspDisconnectWithoutDevice)
{
    // With no amplifier, each button is forced on so its click reaches the handler. The handler
    // then reports the disconnect without asking a question.
    build(false);
    ReadWriteOptionBox box;
    for (QPushButton* b : {box.writeButton(), box.readButton(), box.deleteButton()}) {
        b->setEnabled(true);
        b->click();
    }
    EXPECT_EQ(prompt.texts(), (QStringList{"Dsp disconnect", "Dsp disconnect", "Dsp disconnect"}));
    EXPECT_TRUE(prompt.questions.isEmpty());
}

TEST_F(PanelTest, WriteSavesIntoTheCheckedPositionAfterTheQuestion)
{
    build();
    storeScenes({0, 1}, 0);
    ReadWriteOptionBox box;
    box.posButton(2)->click();
    // Remembers how long the request log is, so steps(from) sees only the requests sent after this
    // point.
    size_t from = mark();
    // The first answer is Cancel: the question is still asked, but nothing is sent.
    prompt.answers = {false};
    box.writeButton()->click();
    EXPECT_EQ(prompt.questions, QStringList{"Save scene 3?"});
    EXPECT_TRUE(steps(from).isEmpty());

    prompt.answers = {true};
    box.writeButton()->click();
    // The payload word is the zero-based position 2, while the question counts from one ("scene
    // 3").
    EXPECT_EQ(steps(from), (QList<QPair<quint32, qint32>>{{CmdSaveScene, 2}}));
    EXPECT_TRUE(amp.presenceMask() & (1u << 2));
    // Saving reports progress in 100 steps from 1% to 100%, then asks for the notice to close
    // after 1000 ms.
    ASSERT_EQ(prompt.notices.size(), 100);
    EXPECT_EQ(prompt.notices.first().text, "Saving ... 1%");
    EXPECT_EQ(prompt.notices.last().text, "Saving ... 100%");
    EXPECT_EQ(prompt.closeAfter, QList<int>{1000});
    // The panel has followed: 2 is stored and loaded now, so 3 may be written next.
    EXPECT_FALSE(box.posButton(2)->isFlat());
    EXPECT_TRUE(box.posButton(2)->isSceneLoaded());

    prompt.notices.clear();
    amp.addFault({StandinFault::Silence, CmdSaveScene, 0, -1, 0});
    prompt.answers = {true};
    box.writeButton()->click();
    EXPECT_EQ(prompt.texts(), QStringList{"Failed to save current configuration !"});
}

TEST_F(PanelTest, ReadRecallsAndReloads)
{
    build();
    storeScenes({0, 1}, 0);
    ReadWriteOptionBox box;
    box.posButton(1)->click();
    const size_t from = mark();
    prompt.answers = {true};
    // The spy is made before the click, because the reload that follows the load ends in
    // dspParamLoaded and may arrive at any time.
    QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
    box.readButton()->click();
    EXPECT_EQ(prompt.questions, QStringList{"Read scene 2?"});
    ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000));
    const auto s = steps(from);
    ASSERT_GE(s.size(), 2);
    EXPECT_EQ(s.at(0), (QPair<quint32, qint32>{CmdLoadScene, 1}));
    EXPECT_EQ(s.at(1).first, quint32(CmdReadParams));
    EXPECT_EQ(prompt.notices.first().text, "Loading ...");
    EXPECT_EQ(dm->sceneImage(), amp.scene(1));
}

TEST_F(PanelTest, DeleteReportsAndChecksTheLoadedPosition)
{
    build();
    storeScenes({0, 1, 2}, 0);
    ReadWriteOptionBox box;
    box.posButton(2)->click();
    prompt.answers = {true};
    box.deleteButton()->click();
    EXPECT_EQ(prompt.questions, QStringList{"Delete scene 3?"});
    EXPECT_EQ(prompt.texts(), (QStringList{"Delete sence 3 ...", "Delete sence 3 successfully !"}));
    EXPECT_FALSE(amp.presenceMask() & (1u << 2));
    EXPECT_TRUE(box.posButton(2)->isFlat());
    // After the delete, the check returns from the emptied position 2 to position 0, which holds
    // the loaded scene.
    EXPECT_EQ(box.buttonGroup()->checkedId(), 0);  // back on the loaded position

    prompt.notices.clear();
    // The same silence fault on CmdDeleteScene makes the second delete report failure.
    amp.addFault({StandinFault::Silence, CmdDeleteScene, 0, -1, 0});
    box.posButton(1)->click();
    prompt.answers = {true};
    box.deleteButton()->click();
    EXPECT_EQ(prompt.texts().last(), "Delete sence 2 failed !");
}

TEST_F(PanelTest, PanelButtonsRefuseWhileAnotherFlowRuns)
{
    build();
    storeScenes({0, 1}, 0);
    ReadWriteOptionBox box;
    box.posButton(1)->click();
    const size_t from = mark();
    // While this guard lives, the named flow counts as running. Each button click then shows
    // exactly one refusal notice, asks nothing and sends nothing.
    FlowGuard running("exportWholeScene");
    for (QPushButton* b : {box.writeButton(), box.readButton(), box.deleteButton()}) {
        prompt.answers = {true};
        b->click();
    }
    EXPECT_TRUE(prompt.questions.isEmpty());
    // Each refused click says why, and nothing else.
    ASSERT_EQ(prompt.notices.size(), 3);
    for (const auto& n : prompt.notices)
        EXPECT_EQ(n.text, QStringLiteral("Another operation is still running. Please try again when it has finished."));
    EXPECT_TRUE(steps(from).isEmpty());
}

TEST_F(PanelTest, LanguageChangeKeepsDeleteWithoutText)
{
    build(false);
    ReadWriteOptionBox box;
    EXPECT_TRUE(box.deleteButton()->text().isEmpty());
    // A language change retranslates the panel. The delete button must remain without text, while
    // the object names stay as they were.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&box, &change);
    EXPECT_TRUE(box.deleteButton()->text().isEmpty());
    EXPECT_EQ(box.writeButton()->text(), "Write");
    EXPECT_EQ(box.writeButton()->objectName(), "RWButton");
    EXPECT_EQ(box.deleteButton()->objectName(), "DelButton");
}

TEST(ScenePosButtonTest, FramesTheDefaultRedAndOtherwiseTheLoadedGreen)
{
    // A frame of 0 means no frame is expected. When both flags are set, red wins.
    const struct {
        bool def, loaded;
        QRgb frame;  // 0: no frame
    } cases[] = {{false, false, 0}, {true, false, qRgb(255, 0, 0)}, {false, true, qRgb(0, 255, 0)}, {true, true, qRgb(255, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.def << c.loaded);
        ScenePosButton b(QStringLiteral("3"));
        // At 26x22, the points (0,0), (25,21), (12,0) and (0,11) all lie on the border.
        b.resize(26, 22);
        b.setSceneDefault(c.def);
        b.setSceneLoaded(c.loaded);
        const QImage img = b.grab().toImage();
        for (const QPoint p : {QPoint(0, 0), QPoint(25, 21), QPoint(12, 0), QPoint(0, 11)}) {
            // Masking with 0xFFFFFF drops alpha. Without a frame, the border only has to be
            // something other than red.
            if (c.frame)
                EXPECT_EQ(img.pixel(p) & 0xFFFFFF, c.frame & 0xFFFFFF) << p.x() << "," << p.y();
            else
                EXPECT_NE(img.pixel(p) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
        }
    }
}

// ---- selectors -----------------------------------------------------------------------------

TEST_F(PanelTest, SceneSelectorOffersStoredPositionsOrAllTen)
{
    build();
    storeScenes({}, 0);
    {
        // Mode 0 lists only stored positions. With none stored, it offers a single "None" entry
        // that selects -1.
        SceneSelector none(0);
        ASSERT_EQ(none.comboBox()->count(), 1);
        EXPECT_EQ(none.comboBox()->itemText(0), "None");
        EXPECT_EQ(none.selectedPosition(), -1);
        EXPECT_EQ(none.preferredSize(), QSize(280, 150));
    }
    storeScenes({1, 4}, 1);
    SceneSelector stored(0);
    ASSERT_EQ(stored.comboBox()->count(), 2);
    // With positions 1 and 4 stored, index 1 is "Scene 5", which selects position 4.
    EXPECT_EQ(stored.comboBox()->itemText(1), "Scene 5");
    stored.comboBox()->setCurrentIndex(1);
    EXPECT_EQ(stored.selectedPosition(), 4);

    // Mode 1 lists all ten positions whatever is stored.
    SceneSelector all(1);
    ASSERT_EQ(all.comboBox()->count(), 10);
    EXPECT_EQ(all.comboBox()->itemText(9), "Scene 10");
    all.comboBox()->setCurrentIndex(9);
    EXPECT_EQ(all.selectedPosition(), 9);
    QSignalSpy close(&all, &DialogContent::closeRequest);
    all.doOkBtnClicked();
    all.doCancelBtnClicked();
    // OK sends closeRequest with 0, and Cancel sends it with 1.
    ASSERT_EQ(close.count(), 2);
    EXPECT_EQ(close.at(0).at(0).toInt(), 0);
    EXPECT_EQ(close.at(1).at(0).toInt(), 1);
}

TEST_F(PanelTest, SceneFileSelectorPlacesFilesByHeaderOrByLine)
{
    build(false);
    const QByteArray s4 = pattern(4), s4b = pattern(44), s7 = pattern(7);
    const QString pos4 = makeFile("a.dspcfg3", s4, 4);
    const QString pos4b = makeFile("b.dspcfg3", s4b, 4);
    const QString pos7 = makeFile("c.dspcfg3", s7, 7);
    // The header of this file holds position 12, and shortFile is cut to 100 bytes. The selector
    // refuses both.
    const QString pos12 = makeFile("d.dspcfg3", s7, 12);
    const QString shortFile = makeFile("e.dspcfg3", s7, 1, 100);

    SceneFileSelctor all(-1);
    EXPECT_EQ(all.preferredSize(), QSize(600, 500));
    // A single multi-select returns five files. Each accepted file fills the line of its header
    // position, while refused ones leave no trace.
    prompt.openFileLists = {{pos4, pos12, shortFile, pos7, pos4b}};
    all.selectButton()->click();
    EXPECT_EQ(prompt.captions, QStringList{"Select scene files ...|*.dspcfg3"});
    EXPECT_EQ(all.pathEdit(4)->text(), pos4b);  // a later file for a position replaces an earlier one
    EXPECT_EQ(all.pathEdit(7)->text(), pos7);
    for (int n : {0, 1, 2, 3, 5, 6, 8, 9})
        EXPECT_TRUE(all.pathEdit(n)->text().isEmpty()) << n;
    EXPECT_TRUE(prompt.notices.isEmpty());  // refused files are skipped silently

    // "Look up ..." puts a valid file into any line; the line decides the position.
    prompt.openFiles = {pos4, pos12};
    all.lookupButton(1)->click();
    EXPECT_EQ(all.pathEdit(1)->text(), pos4);
    all.lookupButton(2)->click();
    EXPECT_TRUE(all.pathEdit(2)->text().isEmpty());
    EXPECT_EQ(prompt.texts(), QStringList{"Invalid scene file !"});

    const QList<ChosenSceneFile> chosen = all.selectedScenes();
    ASSERT_EQ(chosen.size(), 3);
    EXPECT_EQ(chosen.at(0).position, 1);
    EXPECT_EQ(chosen.at(0).data, s4);
    EXPECT_EQ(chosen.at(1).position, 4);
    EXPECT_EQ(chosen.at(1).data, s4b);
    EXPECT_EQ(chosen.at(2).position, 7);

    // A path that went bad after it was chosen is left out of the result.
    all.pathEdit(7)->setText(shortFile);
    EXPECT_EQ(all.selectedScenes().size(), 2);
}

TEST_F(PanelTest, SceneFileSelectorForOnePositionShowsOnlyItsLine)
{
    build(false);
    // A one-position selector hides the multi-select button and every line but 3. A file whose
    // header says 9 still lands on position 3.
    SceneFileSelctor one(3);
    one.show();
    EXPECT_EQ(one.preferredSize(), QSize(600, 160));
    EXPECT_FALSE(one.selectButton()->isVisible());
    for (int n = 0; n < SceneFileSelctor::kLines; ++n)
        EXPECT_EQ(one.pathEdit(n)->isVisible(), n == 3) << n;
    prompt.openFiles = {makeFile("x.dspcfg3", pattern(3), 9)};
    one.lookupButton(3)->click();
    const QList<ChosenSceneFile> chosen = one.selectedScenes();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().position, 3);
}

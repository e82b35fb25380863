/*
 * Exercises every scene flow of SceneFlows against the fixture's scripted amplifier and scripted
 * user. Each test queues the user's answers in prompt (positions, scene files, save paths,
 * directories) before calling a flow. It then checks three results: the device commands sent since
 * mark(), read as (command, argument) pairs through steps(); the scene bytes on the amplifier, in
 * the data manager or on disk; and the notices and dialog captions the prompt recorded. Scene
 * texts count positions from one, so position 6 shows as "scene 7". The last test checks that
 * FlowGuard lets only one flow run at a time.
 */
#include "scenes/scenefixture.h"

#include "core/flowguard.h"
#include "core/qeventwaiter.h"
#include "ui/scenes/scenefileselctor.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
using Step = QPair<quint32, qint32>;

// Answers the scene file dialog through the real selector: the given files go into the
// given lines, and the selector's result is what the flow gets.
std::function<QList<ChosenSceneFile>(int)> throughSelector(const QList<QPair<int, QString>>& lines)
{
    // The lambda keeps its own copy of lines and is called with the position the flow asks about.
    // Each pair's path is typed into that pair's line, so an empty list gives the selector's
    // result with no file chosen.
    return [lines](int position) {
        SceneFileSelctor sel(position);
        for (const auto& l : lines)
            sel.pathEdit(l.first)->setText(l.second);
        return sel.selectedScenes();
    };
}
} // namespace

// ---- default scene ---------------------------------------------------------------------------

TEST_F(SceneTest, LoadDefaultSceneRecallsTheDefaultAndReloads)
{
    build();
    storeScenes({1, 4}, 4);
    // mark() records where the command log stands, so steps(from) holds only this flow's commands
    // and not those of the set-up reload.
    const size_t from = mark();
    QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
    flows->loadDefaultScene();
    EXPECT_EQ(loaded.count(), 1);
    // Position 4 is the default stored above, so the recall carries 4, and the reload follows as a
    // parameter read with argument 0.
    EXPECT_EQ(steps(from), (QList<Step>{{CmdLoadScene, 4}, {CmdReadParams, 0}}));
    ASSERT_FALSE(prompt.notices.isEmpty());
    EXPECT_EQ(prompt.notices.first().text, "Loading default scene ...");
    // The first status notice has no OK button; only the final progress of the load may be closed
    // by the user.
    EXPECT_FALSE(prompt.notices.first().withOk);
    EXPECT_TRUE(prompt.notices.last().withOk);  // the load's own progress, closable
}

TEST_F(SceneTest, LoadDefaultSceneEndsWithOkWhenRecallOrReloadFails)
{
    build();
    storeScenes({2}, 2);
    // The recall is not acknowledged.
    amp.addFault({StandinFault::Silence, CmdLoadScene, 0, -1, 0});
    flows->loadDefaultScene();
    // Default position 2 is shown as scene 3, and with the recall failing this is the only flow
    // text.
    EXPECT_EQ(prompt.flowTexts(), QStringList{"Load default scene 3 failed !"});
    // Clearing here lets the second run get past the recall and reach the reload fault.
    amp.clearFaults();

    // The device leaves the bus when the reload starts: the status line without OK must not
    // stay on screen.
    prompt.notices.clear();
    // The device drops off the bus when the parameter read starts, after the recall was
    // acknowledged.
    amp.addFault({StandinFault::Unplug, CmdReadParams, 0, 1, -1});
    flows->loadDefaultScene();
    ASSERT_FALSE(prompt.notices.isEmpty());
    EXPECT_EQ(prompt.notices.last().text, "Refresh parameter failed !");
    EXPECT_TRUE(prompt.notices.last().withOk);
}

TEST_F(SceneTest, SaveAsDefaultSceneOffersStoredPositionsAndSetsTheChosenOne)
{
    build();
    storeScenes({0, 3, 6}, 0);
    size_t from = mark();
    // A position answer of -1 is the dialog cancelled: no command and no notice, only the dialog's
    // caption and mode 0 are recorded.
    prompt.positions = {-1};  // cancelled
    flows->saveAsDefaultScene();
    EXPECT_TRUE(steps(from).isEmpty());
    EXPECT_TRUE(prompt.notices.isEmpty());
    EXPECT_EQ(prompt.captions, QStringList{"Select a scene ..."});
    EXPECT_EQ(prompt.positionModes, QList<int>{0});

    prompt.positions = {6};
    flows->saveAsDefaultScene();
    // Waits for the flow's traffic to settle before the log and the amplifier's default are
    // checked.
    ASSERT_TRUE(settle());
    EXPECT_EQ(steps(from), (QList<Step>{{CmdSetDefaultScene, 6}}));
    EXPECT_EQ(amp.defaultScene(), 6);
    EXPECT_EQ(prompt.flowTexts(), QStringList{"Save scene 7 as default successful !"});

    // A command the amplifier never acknowledges is no success either, and the success is
    // only said once the acknowledgement is in.
    prompt.notices.clear();
    amp.addFault({StandinFault::Silence, CmdSetDefaultScene, 0, -1, 0});
    prompt.positions = {0};
    flows->saveAsDefaultScene();
    EXPECT_EQ(prompt.flowTexts(), QStringList{"Failed to save scene 1 as default !"});
    // The unacknowledged command leaves the default at 6, from the run before.
    EXPECT_EQ(amp.defaultScene(), 6);
    amp.clearFaults();
    prompt.notices.clear();
    prompt.positions = {3};
    flows->saveAsDefaultScene();
    EXPECT_EQ(prompt.flowTexts(), QStringList{"Save scene 4 as default successful !"});
    EXPECT_EQ(amp.defaultScene(), 3) << "acknowledged before the success was shown";

    // Nothing can reach the amplifier once it is gone: no success may be reported.
    prompt.notices.clear();
    amp.unplug();
    // Unplugging is not enough on its own: the test waits until the data manager has closed, so
    // the flow starts with no open device.
    ASSERT_TRUE(TestEnv::waitFor([&] { return !dm->isOpen(); }));
    prompt.positions = {3};
    flows->saveAsDefaultScene();
    EXPECT_EQ(prompt.flowTexts(), QStringList{"Failed to save scene 4 as default !"});
}

TEST_F(SceneTest, DelDefaultSceneDeletesTheDefaultPosition)
{
    build();
    // With default 5 among stored 2 and 5, the first command must delete 5, and bit 5 of the
    // presence mask must clear.
    storeScenes({2, 5}, 5);
    const size_t from = mark();
    flows->delDefaultScene();
    const auto s = steps(from);
    ASSERT_FALSE(s.isEmpty());
    EXPECT_EQ(s.first(), (Step{CmdDeleteScene, 5}));
    EXPECT_FALSE(amp.presenceMask() & (1u << 5));
    EXPECT_EQ(prompt.flowTexts(), (QStringList{"Deleting default scene ...", "Delete default sence successfully !"}));

    prompt.notices.clear();
    // With the delete unacknowledged, only the last text is checked, and it must be the failure.
    amp.addFault({StandinFault::Silence, CmdDeleteScene, 0, -1, 0});
    flows->delDefaultScene();
    EXPECT_EQ(prompt.flowTexts().last(), "Delete default sence failed !");
}

// ---- one scene from and to a file ------------------------------------------------------------

TEST_F(SceneTest, ImportSceneWritesTheCorrectedFileIntoTheChosenPositionAndRecallsIt)
{
    build();
    storeScenes({0}, 0);
    // The file says position 7; the user picked position 4 in the dialog, so 4 it is.
    const QByteArray scene = pattern(42);
    const QString path = makeFile("one.dspcfg3", scene, 7);
    prompt.positions = {4};
    prompt.sceneFiles = {throughSelector({{4, path}})};
    const size_t from = mark();
    flows->importScene();

    EXPECT_EQ(prompt.captions, (QStringList{"Import to scene ...", "Select scene file ..."}));
    EXPECT_EQ(prompt.positionModes, QList<int>{1});
    // The scene file dialog was asked for position 4, the one the user picked, not the 7 in the
    // file header.
    EXPECT_EQ(prompt.sceneFilePositions, QList<int>{4});
    EXPECT_EQ(amp.scene(4), corrected(scene));
    // Proves the correction changes this pattern, so the check above could not pass with the file
    // written uncorrected.
    EXPECT_NE(corrected(scene), scene);
    EXPECT_TRUE(amp.presenceMask() & (1u << 4));
    // Order matters: select the target, write the data, recall it, then read the parameters back.
    EXPECT_EQ(steps(from), (QList<Step>{{CmdSelectScene, 4}, {CmdWriteScene, 0}, {CmdLoadScene, 4}, {CmdReadParams, 0}}));
    EXPECT_EQ(dm->sceneImage(), corrected(scene));  // the reload brought the imported scene in
    EXPECT_EQ(prompt.flowTexts(), (QStringList{"Write data to scene 5 ...", "Write data to scene 5 success !",
                                               "Refresh parameter ..."}));
    EXPECT_TRUE(prompt.notices.last().withOk);
}

TEST_F(SceneTest, ImportSceneStopsOnCancelAndReportsAFailedWrite)
{
    build();
    storeScenes({0}, 0);
    const QString path = makeFile("one.dspcfg3", pattern(5), 1);
    size_t from = mark();
    // Two early exits: first the position dialog is cancelled, then a position is chosen but no
    // file is entered. Neither may send a command or show a notice.
    prompt.positions = {-1};
    flows->importScene();
    prompt.positions = {2};
    prompt.sceneFiles = {throughSelector({})};  // no file chosen
    flows->importScene();
    EXPECT_TRUE(steps(from).isEmpty());
    EXPECT_TRUE(prompt.notices.isEmpty());

    // The select is never acknowledged, so the write fails before any data goes out. The send
    // failure text sits between scene 3's start text and its failure text.
    amp.addFault({StandinFault::Silence, CmdSelectScene, 0, -1, 0});
    prompt.positions = {2};
    prompt.sceneFiles = {throughSelector({{2, path}})};
    from = mark();
    flows->importScene();
    EXPECT_EQ(prompt.flowTexts(), (QStringList{"Write data to scene 3 ...", "Send request failed !",
                                               "Write data to scene 3 failed !"}));
    // A failed write must not be followed by a recall.
    EXPECT_EQ(count(CmdLoadScene, from), 0);
}

TEST_F(SceneTest, ImportSceneWithoutDeviceReplacesTheParametersOrRefusesTheFile)
{
    // build(false) leaves no device open, so an import replaces the data manager's parameters
    // instead of writing to the amplifier.
    build(false);
    ASSERT_FALSE(dm->isOpen());
    const QByteArray scene = pattern(9);
    // Header position 9 is accepted, while 10 and -1 are refused. A file one byte shorter than the
    // 16476 bytes the export writes is refused, and a longer one is accepted.
    const struct {
        const char* name;
        int position;
        int size;
        bool accepted;
    } cases[] = {
        {"pos10.dspcfg3", 10, -1, false},
        {"neg.dspcfg3", -1, -1, false},
        {"short.dspcfg3", 3, 16475, false},
        {"pos9.dspcfg3", 9, -1, true},
        {"long.dspcfg3", 0, 16480, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.notices.clear();
        prompt.captions.clear();
        // Kept so that a refusal can be shown to leave the parameters untouched.
        const QByteArray before = dm->sceneImage();
        prompt.openFiles = {makeFile(c.name, scene, c.position, c.size)};
        QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
        flows->importScene();
        EXPECT_EQ(prompt.captions, QStringList{"Select a scene file to import ...|*.dspcfg3"});
        if (!c.accepted) {
            EXPECT_EQ(prompt.flowTexts(), QStringList{"The selected file is invalid!"});
            EXPECT_EQ(dm->sceneImage(), before);
            EXPECT_EQ(loaded.count(), 0);
        } else {
            EXPECT_EQ(prompt.flowTexts(), (QStringList{"Importing scene file ...", "Scene file imported successfully!"}));
            // Even without a device, an accepted file is stored corrected, and dspParamLoaded
            // fires once.
            EXPECT_EQ(dm->sceneImage(), corrected(scene));
            EXPECT_EQ(loaded.count(), 1);
        }
    }
}

TEST_F(SceneTest, ExportSceneWritesTheDefaultPositionIntoTheHeader)
{
    build();
    storeScenes({1, 2, 6}, 1);
    ASSERT_TRUE(dm->loadScene(2));  // the user recalled 2 ...
    ASSERT_TRUE(dm->setDefaultScene(6));  // ... and made 6 the default afterwards
    ASSERT_EQ(dm->loadedScene(), 2);
    const QString path = tmp.filePath("out.dspcfg3");
    prompt.saveFiles = {path};
    const size_t from = mark();
    flows->exportScene();

    EXPECT_EQ(prompt.captions, QStringList{"Select a file to save scene ...|*.dspcfg3"});
    const QByteArray file = fileBytes(path);
    // The file must equal a freshly built 16x16 record of the current parameters, under default
    // position 6 and not the recalled 2.
    EXPECT_EQ(file, buildSceneFile(SceneFamily::I16O16, dm->sceneImage(), manager->firstInputCount(),
                                   manager->outputCount(), 6));
    // Bytes 20 to 23 of the header hold the position as a little-endian 32-bit value.
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 20), 6);
    EXPECT_EQ(count(CmdReadScene, from), 0);  // the current parameters, no transfer
    // The texts name scene 7, the default, although the read step itself sends no command.
    EXPECT_EQ(prompt.flowTexts(), (QStringList{"Reading scene 7 from device ...", "Write scene 7 to file ...",
                                               "Write scene 7 to file successful !"}));
}

TEST_F(SceneTest, ExportSceneWithoutDeviceWritesPositionZeroInTheCurrentFamilysFormat)
{
    build(false);
    const QString path = tmp.filePath("out.dspcfg3");
    prompt.saveFiles = {path};
    flows->exportScene();
    const QByteArray file = fileBytes(path);
    // 16476 bytes: a 24-byte header followed by the scene image, as the mid(24) check shows.
    ASSERT_EQ(file.size(), 16476);
    // With no device, the header's position field is 0.
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 20), 0);
    EXPECT_EQ(file.mid(24), dm->sceneImage());
    EXPECT_EQ(prompt.flowTexts(), (QStringList{"Writing current scene configuration to file...",
                                               "Save the current scene configuration to the file successfully!"}));

    // With the 8x12 object current, the file is that family's record (".dspcfg2").
    manager->setCurrentDevice(dev8.get());
    prompt.notices.clear();
    prompt.captions.clear();
    const QString path8 = tmp.filePath("out.dspcfg2");
    prompt.saveFiles = {path8};
    flows->exportScene();
    EXPECT_EQ(prompt.flowTexts().last(), "Save the current scene configuration to the file successfully!");
    EXPECT_TRUE(prompt.captions.last().endsWith("|*.dspcfg2"));
    const QByteArray file8 = fileBytes(path8);
    ASSERT_EQ(file8.size(), 11932);
    // Bytes 16 to 19 hold the image size, 11908; with the 24-byte header that gives the 11932
    // checked above.
    EXPECT_EQ(qFromLittleEndian<quint32>(file8.constData() + 16), 11908u);
    EXPECT_EQ(file8.mid(24), dev8->sceneImage());
    // Exporting the 8x12 file leaves the earlier 16x16 file untouched.
    EXPECT_EQ(fileBytes(path), file);
}

// ---- whole scene -----------------------------------------------------------------------------

TEST_F(SceneTest, ExportWholeSceneWithNoStoredPositionOpensNoDialog)
{
    build();
    storeScenes({}, 0);
    flows->exportWholeScene();
    // With nothing stored, the flow stops before asking for a directory.
    EXPECT_EQ(prompt.flowTexts(), QStringList{"No valid scene !"});
    EXPECT_TRUE(prompt.captions.isEmpty());
}

TEST_F(SceneTest, ExportWholeSceneSkipsOnlyThePositionWhoseReadFails)
{
    build();
    storeScenes({1, 3, 5}, 1);
    // The second select (position 3) is not acknowledged.
    // (four times: the first send and the engine's resends).
    amp.addFault({StandinFault::Silence, CmdSelectScene, 1, 4, 0});
    prompt.directories = {tmp.path()};
    flows->exportWholeScene();

    EXPECT_EQ(prompt.captions, QStringList{"Select a directory to save scene ..."});
    // Positions 1 and 5 go to scene-2 and scene-6, each a full record with its own position in the
    // header.
    for (int p : {1, 5}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(fileBytes(tmp.filePath(QStringLiteral("scene-%1.dspcfg3").arg(p + 1))),
                  buildSceneFile(SceneFamily::I16O16, amp.scene(p), 16, 16, p));
    }
    // Position 3's read failed, so no scene-4 file exists and no write text for it appears, yet
    // the export goes on to position 5 and finishes.
    EXPECT_FALSE(QFile::exists(tmp.filePath("scene-4.dspcfg3")));
    const QStringList t = prompt.flowTexts();
    EXPECT_TRUE(t.contains("Read scene 4 failed !"));
    EXPECT_FALSE(t.contains("Write scene 4 to file ..."));
    EXPECT_TRUE(t.contains("Write scene 6 to file successful !"));
    EXPECT_EQ(t.last(), "Export scene finished !");
}

TEST_F(SceneTest, ImportWholeSceneReloadsOnlyWhenTheDefaultWasRewritten)
{
    const struct {
        int def;
        bool reload;
    } cases[] = {{5, true}, {7, false}};
    build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.def);
        // Each case stores its own default and reloads, so the second case does not inherit the
        // first one's state.
        storeScenes({0, 5, 7}, c.def);
        prompt.notices.clear();
        const QByteArray s2 = pattern(20), s5 = pattern(50);
        prompt.sceneFiles = {throughSelector({{2, makeFile("a.dspcfg3", s2, 2)}, {5, makeFile("b.dspcfg3", s5, 5)}})};
        const size_t from = mark();
        flows->importWholeScene();

        // Written as stored: no crossover correction in this flow.
        EXPECT_EQ(amp.scene(2), s2);
        EXPECT_EQ(amp.scene(5), s5);
        EXPECT_EQ(count(CmdLoadScene, from), c.reload ? 1 : 0);
        EXPECT_EQ(count(CmdReadParams, from) > 0, c.reload);
        QStringList expected{"Write data to scene 3 ...", "Write data to scene 3 success !",
                             "Write data to scene 6 ...", "Write data to scene 6 success !", "Import scene finished !"};
        if (c.reload)
            expected << "Refresh parameter ...";
        EXPECT_EQ(prompt.flowTexts(), expected);
        // In both cases the last notice must be closable.
        EXPECT_TRUE(prompt.notices.last().withOk);
    }
}

TEST_F(SceneTest, WholeSceneFilesRoundTripThroughDiskByteForByte)
{
    build();
    storeScenes({0, 4, 9}, 4);
    // Taken before the positions are zeroed below, for comparison after the import.
    const QList<QByteArray> original{amp.scene(0), amp.scene(4), amp.scene(9)};
    prompt.directories = {tmp.path()};
    flows->exportWholeScene();
    for (int p : {0, 4, 9})
        EXPECT_EQ(fileBytes(tmp.filePath(QStringLiteral("scene-%1.dspcfg3").arg(p + 1))).mid(24), amp.scene(p)) << p;

    // Clear the device's positions, then load the files back through "Select sence files ...".
    for (int p : {0, 4, 9})
        amp.setScene(p, QByteArray(kScene, '\0'));
    amp.setPresenceMask(0);
    QStringList files;
    // The files are listed in the order 9, 0, 4, so the checks below show each file still lands at
    // its own position.
    for (int p : {9, 0, 4})
        files << tmp.filePath(QStringLiteral("scene-%1.dspcfg3").arg(p + 1));
    prompt.openFileLists = {files};
    // The selector's button opens the file list dialog, which is answered with the three paths
    // queued above.
    prompt.sceneFiles = {[](int position) {
        SceneFileSelctor sel(position);
        sel.selectButton()->click();
        return sel.selectedScenes();
    }};
    flows->importWholeScene();

    EXPECT_EQ(amp.scene(0), original.at(0));
    EXPECT_EQ(amp.scene(4), original.at(1));
    EXPECT_EQ(amp.scene(9), original.at(2));
    // Only bits 0, 4 and 9 are set, 1 + 16 + 512 = 0x211.
    EXPECT_EQ(amp.presenceMask(), (1u << 0) | (1u << 4) | (1u << 9));
    // And out again: the same files.
    QTemporaryDir again;
    prompt.directories = {again.path()};
    // The reload must succeed before exporting again; the files written then must match the first
    // export byte for byte.
    ASSERT_TRUE(reload());
    flows->exportWholeScene();
    for (int p : {0, 4, 9}) {
        const QString name = QStringLiteral("scene-%1.dspcfg3").arg(p + 1);
        EXPECT_EQ(fileBytes(QDir(again.path()).filePath(name)), fileBytes(tmp.filePath(name))) << p;
    }
}

// ---- one flow at a time ----------------------------------------------------------------------

namespace {
// The exact text each refused flow shows, once and with an OK button.
const QString kBusyText =
    QStringLiteral("Another operation is still running. Please try again when it has finished.");
} // namespace

TEST_F(SceneTest, NoFlowStartsWhileAnotherRuns)
{
    build();
    storeScenes({0, 1}, 0);
    // Member pointers for all seven flows, each named for the trace.
    const QList<std::pair<const char*, void (SceneFlows::*)()>> allFlows{
        {"loadDefaultScene", &SceneFlows::loadDefaultScene},   {"saveAsDefaultScene", &SceneFlows::saveAsDefaultScene},
        {"delDefaultScene", &SceneFlows::delDefaultScene},     {"importScene", &SceneFlows::importScene},
        {"exportScene", &SceneFlows::exportScene},             {"importWholeScene", &SceneFlows::importWholeScene},
        {"exportWholeScene", &SceneFlows::exportWholeScene},
    };
    const size_t from = mark();
    {
        // Holding a guard under another name is enough to make every flow refuse.
        FlowGuard running("firmware upgrade");
        ASSERT_TRUE(running.acquired());
        for (const auto& f : allFlows) {
            SCOPED_TRACE(f.first);
            // Answers are queued for each flow, so a refusal cannot come from a missing answer.
            prompt.positions = {1};
            prompt.saveFiles = {tmp.filePath("x.dspcfg3")};
            prompt.directories = {tmp.path()};
            prompt.notices.clear();
            (flows.get()->*f.second)();
            // Only the short word that something else is running; no step of the flow.
            ASSERT_EQ(prompt.notices.size(), 1);
            EXPECT_EQ(prompt.notices.first().text, kBusyText);
            EXPECT_TRUE(prompt.notices.first().withOk);
            // No caption means no dialog was opened.
            EXPECT_TRUE(prompt.captions.isEmpty());
        }
    }
    EXPECT_TRUE(steps(from).isEmpty());
    // The guard is released when running leaves its scope.
    EXPECT_FALSE(FlowGuard::isBusy());

    // A flow started from inside another flow's wait (a menu click while the notice box is
    // closed) is refused too; the running one finishes.
    bool nestedCalled = false, nestedDuringOuter = false, nestedRan = false, nestedRefused = false;
    // The zero-delay timer can only fire once the outer flow waits on the event loop, so isBusy is
    // read while the outer flow holds the guard.
    QTimer::singleShot(0, [&] {
        nestedCalled = true;
        nestedDuringOuter = FlowGuard::isBusy();
        const qsizetype before = prompt.notices.size();
        flows->loadDefaultScene();
        // Only notices added after the nested call are scanned, to tell a refusal apart from the
        // start of a load.
        for (qsizetype i = before; i < prompt.notices.size(); ++i) {
            nestedRan = nestedRan || prompt.notices.at(i).text.startsWith("Loading default");
            nestedRefused = nestedRefused || prompt.notices.at(i).text == kBusyText;
        }
    });
    prompt.directories = {tmp.path()};
    flows->exportWholeScene();
    // The inner flow was really tried, while the outer one held the guard, and refused.
    EXPECT_TRUE(nestedCalled);
    EXPECT_TRUE(nestedDuringOuter);
    EXPECT_TRUE(nestedRefused);
    EXPECT_FALSE(nestedRan);
    // No recall reached the device at any point in this test.
    EXPECT_EQ(count(CmdLoadScene, from), 0);
    EXPECT_EQ(prompt.flowTexts().last(), "Export scene finished !");
    // Position 1 was exported, so the outer flow ran to its end despite the nested attempt.
    EXPECT_TRUE(QFile::exists(tmp.filePath("scene-2.dspcfg3")));
}

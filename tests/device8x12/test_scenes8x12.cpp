/*
 * Exercises the ten scene positions of both 8x12 products: 0x0101 moves a scene in one piece and
 * 0x0102 in six parts. The tests cover rejected arguments that must send nothing, save, load and
 * default changes, and the new default picked when the default position is deleted. They also
 * cover write-and-read round trips, transfer failures and the modified flag. Each test compares
 * the device object's presence, default and loaded position with the amplifier's own state and
 * with its request log, counted from a mark taken after loading.
 */
#include "fixture8x12.h"

#include "usb/datatransfer.h"

using namespace Bytes;

TEST_F(Fixture8x12, SceneOperationsOutOfRangeSendNothing)
{
    // Both products run the same checks, each with a new device on a new amplifier.
    for (unsigned short pid : {0x0101, 0x0102}) {
        SCOPED_TRACE(pid);
        dev.reset();
        useAmp(StandinConfig::for8x12(pid));
        start();
        prompt.notices.clear();
        // Notices and requests are counted from here, so any rejected call that still sent or
        // showed something fails the last two checks.
        const size_t mark = amp->requestLog().size();
        // The presence list has ten entries, so positions 10 and -1 are refused, as is operation
        // value 3.
        EXPECT_FALSE(dev->paraOperation(SceneOperation::Save, 10));
        EXPECT_FALSE(dev->paraOperation(SceneOperation::Load, -1));
        EXPECT_FALSE(dev->paraOperation(static_cast<SceneOperation>(3), 1));
        EXPECT_FALSE(dev->setDefaultScene(10));
        EXPECT_FALSE(dev->setDefaultScene(-1));
        QByteArray buf(kScene, '\0');
        EXPECT_FALSE(dev->readScene(buf.data(), kScene, 10));
        EXPECT_FALSE(dev->writeScene(buf.constData(), kScene, 10));
        // Six parts need a whole scene: one byte short sends nothing.
        if (pid == 0x0102) {
            EXPECT_FALSE(dev->writeScene(buf.constData(), kScene - 1, 1));
            // The six-part read also needs room for a whole scene: 11904 bytes, which is what the
            // parts carry, is still too few.
            EXPECT_FALSE(dev->readScene(buf.data(), 11904, 1));
        }
        // A real-time wait lets any queued request reach the log before it is read.
        idle(100);
        EXPECT_TRUE(requestCodes(mark).isEmpty());
        EXPECT_TRUE(prompt.texts().isEmpty());
    }
}

TEST_F(Fixture8x12, SaveLoadAndDefaultMoveTheDevicesPositions)
{
    start();
    // Saving to 4 marks it present on both sides and also makes it the default and the loaded
    // position.
    ASSERT_TRUE(dev->paraOperation(SceneOperation::Save, 4));
    EXPECT_EQ(i32At(amp->lastPayload(CmdSaveScene), 0), 4);
    EXPECT_TRUE(dev->scenePresence().at(4));
    EXPECT_EQ(dev->getDefaultScene(), 4);
    EXPECT_EQ(dev->loadedScene(), 4);
    EXPECT_TRUE(amp->presenceMask() & (1u << 4));

    ASSERT_TRUE(dev->paraOperation(SceneOperation::Load, 7));  // empty: loaded but not present
    EXPECT_EQ(dev->getDefaultScene(), 7);
    // The default follows the load even though position 7 is empty, while loadedScene reports -1.
    EXPECT_EQ(dev->loadedScene(), -1);

    ASSERT_TRUE(dev->setDefaultScene(4));
    // settle() lets the request go out before the amplifier's default is read.
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp->defaultScene(), 4);
    EXPECT_EQ(dev->getDefaultScene(), 4);

    // Not acknowledged: nothing changes here.
    amp->addFault({StandinFault::Silence, CmdSaveScene, 0, -1, 0});
    // With the save unanswered, the call returns false and neither the presence nor the default
    // moves.
    EXPECT_FALSE(dev->paraOperation(SceneOperation::Save, 6));
    EXPECT_FALSE(dev->scenePresence().at(6));
    EXPECT_EQ(dev->getDefaultScene(), 4);
}

// Deleting the default position picks the nearest present one below, then above, and
// reloads: on 0x0101 the whole image, on 0x0102 the device block and the new default's scene.
TEST_F(Fixture8x12, DeletingTheDefaultPositionPicksTheNearestBelowThenAbove)
{
    // The default is 3 in every case. With 1, 3 and 5 present, the nearest below is 1. With only 3
    // and 5, nothing is below, so 5. With 3 alone nothing remains, and -1 means no reload. The
    // 0x0102 case with 3 and 8 shows that the search above skips gaps.
    const struct { unsigned short pid; quint32 present; int expected; } cases[] = {
        {0x0101, (1u << 1) | (1u << 3) | (1u << 5), 1},
        {0x0101, (1u << 3) | (1u << 5), 5},
        {0x0101, (1u << 3), -1},
        {0x0102, (1u << 1) | (1u << 3) | (1u << 5), 1},
        {0x0102, (1u << 3) | (1u << 8), 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("pid %1 mask %2").arg(c.pid, 0, 16).arg(c.present).toStdString());
        dev.reset();
        useAmp(StandinConfig::for8x12(c.pid));
        amp->setPresenceMask(c.present);
        amp->setDefaultScene(3);
        // Only the position expected to become the default gets a marked scene, so the reloaded
        // image shows which one was loaded.
        if (c.expected >= 0)
            amp->setScene(c.expected, patternScene(char(c.expected)));
        start();
        ASSERT_EQ(dev->getDefaultScene(), 3);
        const size_t mark = amp->requestLog().size();
        QSignalSpy loaded(dev.get(), &DSPDevice::dspParamLoaded);
        ASSERT_TRUE(dev->paraOperation(SceneOperation::Delete, 3));
        EXPECT_FALSE(dev->scenePresence().at(3));
        if (c.expected < 0) {
            idle(150);
            EXPECT_EQ(requestCodes(mark), (QList<quint32>{CmdDeleteScene}));
            EXPECT_EQ(dev->loadedScene(), -1);
            continue;
        }
        ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000));
        // The order is fixed: delete, set the new default, load it, then the product's read. That
        // read is the whole image on 0x0101 and the device block on 0x0102.
        const QList<quint32> head{CmdDeleteScene, CmdSetDefaultScene, CmdLoadScene};
        EXPECT_EQ(requestSteps(mark).mid(0, 3), head);
        EXPECT_EQ(requestSteps(mark).at(3), c.pid == 0x0101 ? quint32(CmdReadParams) : quint32(CmdReadDeviceBlock));
        EXPECT_EQ(i32At(amp->lastPayload(CmdLoadScene), 0), c.expected);
        EXPECT_EQ(dev->getDefaultScene(), c.expected);
        EXPECT_EQ(dev->loadedScene(), c.expected);
        // Only the first 11904 bytes are compared, the part that the six-part read carries.
        EXPECT_EQ(dev->sceneImage().left(11904), patternScene(char(c.expected)).left(11904));
    }
}

TEST_F(Fixture8x12, DeletingAnotherPositionOnlyClearsItsPresence)
{
    amp->setPresenceMask((1u << 2) | (1u << 6));
    amp->setDefaultScene(2);
    start();
    const size_t mark = amp->requestLog().size();
    ASSERT_TRUE(dev->paraOperation(SceneOperation::Delete, 6));
    idle(150);
    // Default position 2 stays loaded; only the delete goes out and position 6's flag clears.
    EXPECT_EQ(requestCodes(mark), (QList<quint32>{CmdDeleteScene}));
    EXPECT_EQ(dev->scenePresence(),
              (QList<bool>{false, false, true, false, false, false, false, false, false, false}));
    EXPECT_EQ(dev->loadedScene(), 2);
}

// One position written and read back with each product's transfer: 0x0101 in one piece,
// 0x0102 in six parts (which also become the saved scene).
TEST_F(Fixture8x12, ScenesRoundTripThroughAPosition)
{
    const struct {
        unsigned short pid;
        QList<quint32> writeSteps;
        QList<quint32> readSteps;
        QString readText, writeText;
    } cases[] = {
        {0x0101, {CmdSelectScene, CmdWriteScene}, {CmdSelectScene, CmdReadScene}, "Reading ... 100%",
         "Writing ... 100%"},
        {0x0102,
         {CmdSelectScenePartWrite, CmdWriteScenePart, CmdSelectScenePartWrite, CmdWriteScenePart,
          CmdSelectScenePartWrite, CmdWriteScenePart, CmdSelectScenePartWrite, CmdWriteScenePart,
          CmdSelectScenePartWrite, CmdWriteScenePart, CmdSelectScenePartWrite, CmdWriteScenePart},
         {CmdSelectScenePartRead, CmdReadScenePart, CmdSelectScenePartRead, CmdReadScenePart,
          CmdSelectScenePartRead, CmdReadScenePart, CmdSelectScenePartRead, CmdReadScenePart,
          CmdSelectScenePartRead, CmdReadScenePart, CmdSelectScenePartRead, CmdReadScenePart},
         "Reading ... 100%", "Writing ... 100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pid);
        dev.reset();
        useAmp(StandinConfig::for8x12(c.pid));
        start();
        prompt.notices.clear();
        prompt.closeAfter.clear();
        const QByteArray scene = patternScene(3);
        size_t mark = amp->requestLog().size();
        ASSERT_TRUE(dev->writeScene(scene.constData(), kScene, 6));
        EXPECT_EQ(requestSteps(mark), c.writeSteps);
        // A six-part transfer carries 11904 of the 11908 scene bytes, so only that much can match
        // on the amplifier.
        const int carried = c.pid == 0x0102 ? 11904 : kScene;
        EXPECT_EQ(amp->scene(6).left(carried), scene.left(carried));
        EXPECT_TRUE(dev->scenePresence().at(6));
        EXPECT_TRUE(amp->presenceMask() & (1u << 6));
        EXPECT_TRUE(prompt.texts().contains(c.writeText));
        EXPECT_TRUE(prompt.closeAfter.contains(2000));
        if (c.pid == 0x0102)
            EXPECT_EQ(dev->savedScene(), scene);
        else
            EXPECT_NE(dev->savedScene(), scene) << "only six-part transfers move the saved scene";

        // Sixteen guard bytes behind a scene-sized buffer show that the read writes no more than
        // kScene bytes.
        QByteArray back(kScene + 16, '\x5A');  // guard bytes behind the scene
        mark = amp->requestLog().size();
        ASSERT_TRUE(dev->readScene(back.data(), kScene, 6));
        EXPECT_EQ(requestSteps(mark), c.readSteps);
        EXPECT_EQ(back.left(carried), scene.left(carried));
        EXPECT_EQ(back.mid(kScene), QByteArray(16, '\x5A'));
        EXPECT_TRUE(prompt.texts().contains(c.readText));

        // The current image: never more than len bytes.
        QByteArray head(120, '\x5A');
        // Position -1 copies the current image without a transfer, and only the 100 bytes asked
        // for.
        ASSERT_TRUE(dev->readScene(head.data(), 100, -1));
        EXPECT_EQ(head.left(100), dev->image().bytes().left(100));
        EXPECT_EQ(head.mid(100), QByteArray(20, '\x5A'));
    }
}

TEST_F(Fixture8x12, SixPartFailuresReportAndChangeNothing)
{
    useAmp(StandinConfig::for8x12(0x0102));
    start();
    const QByteArray saved = dev->savedScene();
    const QByteArray scene = patternScene(4);

    // One failure per stage of the write: an unanswered part selection and an unanswered part
    // write each give their own notice.
    const struct { StandinFault fault; const char* text; } cases[] = {
        {{StandinFault::Silence, CmdSelectScenePartWrite, 2, -1, 0}, "Send request failed !"},
        {{StandinFault::Silence, CmdWriteScenePart, 40, -1, 0}, "Write data failed !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        amp->clearFaults();
        amp->addFault(c.fault);
        prompt.notices.clear();
        EXPECT_FALSE(dev->writeScene(scene.constData(), kScene, 5));
        EXPECT_TRUE(prompt.texts().contains(c.text));
        EXPECT_FALSE(dev->scenePresence().at(5));
        // A failed write marks nothing present and keeps the saved scene.
        EXPECT_EQ(dev->savedScene(), saved);
    }
    amp->clearFaults();
    // A read whose first selection goes unanswered stops before any part is requested, shows only
    // that notice and leaves the buffer untouched.
    amp->addFault({StandinFault::Silence, CmdSelectScenePartRead, 0, -1, 0});
    prompt.notices.clear();
    const int reads = amp->requestCount(CmdReadScenePart);
    QByteArray buf(kScene, '\x11');
    EXPECT_FALSE(dev->readScene(buf.data(), kScene, 0));
    EXPECT_EQ(prompt.texts(), QStringList{"Send request failed !"});
    EXPECT_EQ(buf, QByteArray(kScene, '\x11'));
    EXPECT_EQ(amp->requestCount(CmdReadScenePart), reads);
    amp->clearFaults();
}

// What the close question relies on: an edit makes the scene differ from the last
// transferred one, a save of the current parameters makes them equal again.
TEST_F(Fixture8x12, IsModifiedFollowsEditsAndSaves)
{
    useAmp(StandinConfig::for8x12(0x0102));
    start();
    EXPECT_FALSE(dev->isModified());
    dev->setMainVolume(-10.0, -10.0, true, true);   // the device block is not part of a scene
    EXPECT_FALSE(dev->isModified());
    dev->setChnVolume(1, -5.0, true);
    EXPECT_TRUE(dev->isModified());
    dev->setChnVolume(1, 0.0, true);                // back to what was loaded
    // The flag clears once the value matches again, so it compares contents rather than counting
    // edits.
    EXPECT_FALSE(dev->isModified());

    dev->setEQBand(3, 7, 900, 3.0, 2.0, 1, true);
    ASSERT_TRUE(dev->isModified());
    // settle() lets the band request finish before the save, so the stored scene includes it.
    ASSERT_TRUE(settle());
    ASSERT_TRUE(dev->saveCurrentToScene(2));
    EXPECT_FALSE(dev->isModified());
    EXPECT_EQ(amp->scene(2).left(11904), dev->sceneImage().left(11904));
    EXPECT_TRUE(dev->scenePresence().at(2));

    // Writing a file's scene into the image (no transfer) leaves it unsaved.
    const QByteArray scene = patternScene(1);
    // Position -1 writes only into the image, so sceneImage takes the file's scene while the flag
    // turns on.
    ASSERT_TRUE(dev->writeScene(scene.constData(), kScene, -1));
    EXPECT_TRUE(dev->isModified());
    EXPECT_EQ(dev->sceneImage(), scene);
}

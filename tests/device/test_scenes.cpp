#include "bytes.h"
#include "devicefixture.h"

#include "core/flowguard.h"
#include "core/qeventwaiter.h"
#include "usb/datatransfer.h"

#include <QTimer>

using namespace Bytes;

namespace {
// Byte length of one scene. A write into the current image must be exactly this long (one byte
// short is refused below), and the device block starts right after it in the image bytes.
constexpr int kScene = 16452;

// Deterministic fill: byte i is seed + 7*i, wrapping as a char, so seed 3 gives 3, 10, 17, ….
// Different seeds give scenes that can be told apart.
QByteArray patternScene(char seed)
{
    QByteArray s(kScene, '\0');
    for (int i = 0; i < kScene; ++i)
        s[i] = char(seed + i * 7);
    return s;
}
} // namespace

TEST_F(DeviceFixture, SceneOperationsOutOfRangeSendNothing)
{
    start();
    // Only requests logged after this mark are checked, so the traffic from `start()` is ignored.
    const size_t mark = amp.requestLog().size();
    EXPECT_FALSE(dev->paraOperation(SceneOperation::Save, 10));
    EXPECT_FALSE(dev->paraOperation(SceneOperation::Load, -1));
    // A value cast into the enum that the device does not accept as an operation.
    EXPECT_FALSE(dev->paraOperation(static_cast<SceneOperation>(3), 1));
    EXPECT_FALSE(dev->setDefaultScene(10));
    char buf[8];
    EXPECT_FALSE(dev->readScene(buf, 8, 10));
    EXPECT_FALSE(dev->writeScene(buf, 8, 10));
    // Runs the event loop briefly, so any send the calls had queued would show up in the log
    // before it is checked for emptiness.
    QEventWaiter w(50);
    EXPECT_TRUE(requestCodes(mark).isEmpty());
}

TEST_F(DeviceFixture, SaveAndLoadMovePresenceDefaultAndLoadedPosition)
{
    start();
    ASSERT_TRUE(dev->paraOperation(SceneOperation::Save, 4));
    EXPECT_TRUE(dev->scenePresence().at(4));
    EXPECT_EQ(dev->getDefaultScene(), 4);
    EXPECT_EQ(dev->loadedScene(), 4);
    EXPECT_TRUE(amp.presenceMask() & (1u << 4));

    ASSERT_TRUE(dev->paraOperation(SceneOperation::Load, 7));  // position 7 is empty: loaded but not present
    EXPECT_EQ(dev->getDefaultScene(), 7);
    EXPECT_EQ(dev->loadedScene(), -1);
}

TEST_F(DeviceFixture, DeletingTheDefaultPositionPicksTheNearestBelowThenAbove)
{
    // Position 3 is the default in every case and gets deleted. With 1, 3 and 5 present, the
    // nearest one below (1) wins. With only 3 and 5, nothing lies below, so 5 is taken. With 3
    // alone, nothing is chosen and the result is -1.
    const struct { quint32 present; int expected; } cases[] = {
        {(1u << 1) | (1u << 3) | (1u << 5), 1},
        {(1u << 3) | (1u << 5), 5},
        {(1u << 3), -1},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.present);
        amp.setPresenceMask(c.present);
        amp.setDefaultScene(3);
        dev->loadDspConfigs();
        ASSERT_TRUE(waitLoad());
        ASSERT_EQ(dev->getDefaultScene(), 3);
        const size_t mark = amp.requestLog().size();
        QSignalSpy loaded(dev.get(), &DSPDevice::dspParamLoaded);
        ASSERT_TRUE(dev->paraOperation(SceneOperation::Delete, 3));
        EXPECT_FALSE(dev->scenePresence().at(3));
        // When no other position is present, only the delete goes out and nothing counts as
        // loaded.
        if (c.expected < 0) {
            QEventWaiter w(1500);
            EXPECT_EQ(requestCodes(mark), (QList<quint32>{CmdDeleteScene}));
            EXPECT_EQ(dev->loadedScene(), -1);
            continue;
        }
        ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000));
        EXPECT_EQ(requestSteps(mark),
                  (QList<quint32>{CmdDeleteScene, CmdSetDefaultScene, CmdLoadScene, CmdReadParams}));
        // The load request's first word names the position chosen by the rule above.
        EXPECT_EQ(i32At(amp.lastPayload(CmdLoadScene), 0), c.expected);
        EXPECT_EQ(dev->getDefaultScene(), c.expected);
        EXPECT_EQ(amp.defaultScene(), c.expected);
    }
}

TEST_F(DeviceFixture, DeletingAnotherPositionOnlyClearsItsPresence)
{
    amp.setPresenceMask((1u << 2) | (1u << 6));
    amp.setDefaultScene(2);
    start();
    const size_t mark = amp.requestLog().size();
    ASSERT_TRUE(dev->paraOperation(SceneOperation::Delete, 6));
    QEventWaiter w(1500);
    EXPECT_EQ(requestCodes(mark), (QList<quint32>{CmdDeleteScene}));
    // Ten positions. Only 2, the default, is still present, and it stays loaded.
    EXPECT_EQ(dev->scenePresence(), (QList<bool>{false, false, true, false, false, false, false, false, false, false}));
    EXPECT_EQ(dev->loadedScene(), 2);
}

TEST_F(DeviceFixture, ScenesRoundTripThroughAPosition)
{
    start();
    const QByteArray scene = patternScene(3);
    ASSERT_TRUE(dev->writeScene(scene.constData(), kScene, 6));
    EXPECT_EQ(amp.scene(6), scene);
    EXPECT_TRUE(dev->scenePresence().at(6));
    EXPECT_TRUE(prompt.texts().contains("Writing ... 100%"));

    // The guard bytes past `len` must come back untouched, which shows the read writes no further
    // than `len`.
    QByteArray back(kScene + 16, '\x5A');  // guard bytes behind the scene
    ASSERT_TRUE(dev->readScene(back.data(), kScene, 6));
    EXPECT_EQ(back.left(kScene), scene);
    EXPECT_EQ(back.mid(kScene), QByteArray(16, '\x5A'));
    EXPECT_TRUE(prompt.texts().contains("Reading ... 100%"));

    // The current image: never more than len bytes.
    QByteArray head(120, '\x5A');
    // A position of -1 reads from the current image, not from a stored scene.
    ASSERT_TRUE(dev->readScene(head.data(), 100, -1));
    EXPECT_EQ(head.left(100), dev->image().bytes().left(100));
    EXPECT_EQ(head.mid(100), QByteArray(20, '\x5A'));

    // saveCurrentToScene writes the image's scene part.
    ASSERT_TRUE(dev->saveCurrentToScene(1));
    EXPECT_EQ(amp.scene(1), dev->sceneImage());

    // Into the current image (pos < 0): whole scenes only.
    QSignalSpy loaded(dev.get(), &DSPDevice::dspParamLoaded);
    // One byte short of a whole scene is refused before anything is written.
    EXPECT_FALSE(dev->writeScene(scene.constData(), kScene - 1, -1));
    ASSERT_TRUE(dev->writeScene(scene.constData(), kScene, -1));
    EXPECT_EQ(dev->sceneImage(), scene);
    EXPECT_EQ(loaded.count(), 1);
}

TEST_F(DeviceFixture, UnplugDuringASceneWriteReportsTheFailure)
{
    start();
    amp.setLatencyUs(300);
    bool unplugged = false;
    // Unplugs once, as soon as the scene write reports progress past 100, so the failure lands in
    // the middle of the transfer.
    QObject::connect(dev->transfer(), &DataTransfer::progressChanged, [&](CmdCode cmd, int cur, int) {
        if (cmd == CmdWriteScene && cur > 100 && !unplugged) {
            unplugged = true;
            amp.unplug();
        }
    });
    const QByteArray scene = patternScene(9);
    EXPECT_FALSE(dev->writeScene(scene.constData(), kScene, 2));
    EXPECT_TRUE(unplugged);
    EXPECT_FALSE(dev->scenePresence().at(2));
    EXPECT_TRUE(prompt.texts().contains("Write data failed !"));

    // Without a device: the current image is copied and the result is false.
    ASSERT_TRUE(TestEnv::waitFor([&] { return !dev->isOpen(); }));
    QByteArray buf(50, '\0');
    EXPECT_FALSE(dev->readScene(buf.data(), 50, 2));
    EXPECT_EQ(buf, dev->image().bytes().left(50));
    EXPECT_FALSE(dev->writeScene(scene.constData(), kScene, 2));
}

TEST_F(DeviceFixture, ASelectThatIsNotAcknowledgedStopsTheRead)
{
    start();
    // A count of -1 silences every select. The read must stop there: the buffer stays unchanged
    // and no read request is sent.
    amp.addFault({StandinFault::Silence, CmdSelectScene, 0, -1, 0});
    QByteArray buf(kScene, '\x11');
    EXPECT_FALSE(dev->readScene(buf.data(), kScene, 0));
    EXPECT_EQ(buf, QByteArray(kScene, '\x11'));
    EXPECT_TRUE(prompt.texts().contains("Send request failed !"));
    EXPECT_EQ(amp.requestCount(CmdReadScene), 0);
}

TEST_F(DeviceFixture, ADeviceBlockOfAnotherProductLoadsItsDefaultScene)
{
    start();
    const QByteArray scene = patternScene(5);
    amp.setScene(2, scene);
    // The device block is the image after the scene part. Offsets 88, 92 and 96 carry the default
    // position, the presence mask and the product code.
    QByteArray block = dev->image().bytes().mid(kScene);
    putI32(block, 88, 2);                  // default scene
    putI32(block, 92, 1 << 2);             // present
    putI32(block, 96, qint32(0x8C00A101)); // not the family's own code
    QSignalSpy loaded(dev.get(), &DSPDevice::dspParamLoaded);
    // Feeds the block through the transfer's receive signal, as if it had been read from the
    // device.
    emit dev->transfer()->dataRecieved(CmdReadDeviceBlock, block, 0x0103);
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(dev->sceneImage(), scene);
    EXPECT_EQ(dev->loadedScene(), 2);
    EXPECT_EQ(dev->productCode(), 0x8C00A101u);

    // The own product code loads nothing more; a cut block is dropped.
    putI32(block, 96, qint32(0xCC00B101));
    emit dev->transfer()->dataRecieved(CmdReadDeviceBlock, block, 0x0103);
    // A block cut to 100 bytes is ignored, as is a repeat carrying the family's own code, so the
    // load count stays at 1.
    emit dev->transfer()->dataRecieved(CmdReadDeviceBlock, block.left(100), 0x0103);
    EXPECT_EQ(loaded.count(), 1);
}

TEST_F(DeviceFixture, FactoryReset)
{
    start();
    dev->setChnVolume(3, -9.0, true);
    ASSERT_TRUE(settle());
    ASSERT_EQ(amp.f32At(3 * 1028), -9.0f);

    // Each entry answers one confirmation question. False declines the reset, so nothing is sent.
    prompt.answers = {false};
    EXPECT_FALSE(dev->factoryReset());
    EXPECT_EQ(amp.requestCount(CmdFactoryReset), 0);

    {   // another long flow holds the device: the reset does not even ask
        // While a flow guard with this name is alive, all three long flows return false without
        // asking any question.
        FlowGuard sceneFlow("exportWholeScene");
        prompt.answers = {true};
        prompt.questions.clear();
        EXPECT_FALSE(dev->factoryReset());
        EXPECT_FALSE(dev->firmwareUpgrde());
        EXPECT_FALSE(dev->remoteFirmwareUpgrade());
        EXPECT_TRUE(prompt.questions.isEmpty());
        EXPECT_EQ(amp.requestCount(CmdFactoryReset), 0);
    }

    prompt.answers = {true};
    prompt.notices.clear();
    QSignalSpy loaded(dev.get(), &DSPDevice::dspParamLoaded);
    EXPECT_TRUE(dev->factoryReset());
    ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000));
    EXPECT_EQ(dev->getChnVolume(3), 0.0);
    const QStringList t = prompt.texts();
    ASSERT_GE(t.size(), 2);
    EXPECT_EQ(t.at(0), "Factory reseting, please wait ...");
    // The waiting notice has no OK button, and the result notice follows it.
    EXPECT_FALSE(prompt.notices.at(0).withOk);
    EXPECT_EQ(t.at(1), "Factory reset success !");

    // With every reset request left unanswered, the flow ends in the failure notice.
    amp.addFault({StandinFault::Silence, CmdFactoryReset, 0, -1, 0});
    prompt.answers = {true};
    EXPECT_FALSE(dev->factoryReset());
    EXPECT_EQ(prompt.texts().last(), "Factory reset failed !");
}

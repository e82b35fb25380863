// The user's order of actions is the amplifier's order: a reload, a read for a compare and
// every scene operation start only after the edits made before them have reached the
// amplifier (or been reported), and an edit made while the tool's values are being replaced
// never writes a record built from the values being replaced.
#include "bytes.h"
#include "devicefixture.h"

#include "protocol/imagelayout.h"

#include <QTimer>

namespace {

float f32Of(const QByteArray& bytes, int offset)
{
    return offset + 4 <= bytes.size() ? qFromLittleEndian<float>(bytes.constData() + offset) : -999.0f;
}

} // namespace

// Edits still queued when a reload starts: the reload waits for them, so the screen shows
// what the amplifier holds, and holds what the user set last. An edit made while the
// reload runs is not sent over the values it replaces.
TEST_F(DeviceFixture, AReloadWaitsForTheEditsQueuedBeforeIt)
{
    start();
    const ImageLayout& l = dev->image().layout();
    amp.setLatencyUs(3000);
    // Output 1's record is among the first bytes the load reads.
    for (int i = 1; i <= 12; ++i)
        dev->setChnVolume(0, -0.5 * i, true);
    ASSERT_TRUE(dev->reload());
    dev->setChnVolume(2, -4.0, true);   // while the reload runs
    ASSERT_TRUE(waitLoad());
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp.f32At(l.record(0) + OutputHead::Volume), -6.0f);
    EXPECT_EQ(dev->getChnVolume(0), -6.0);
    EXPECT_EQ(dev->getChnVolume(2), double(amp.f32At(l.record(2) + OutputHead::Volume)));
}

// A read of the amplifier (a compare, "take the amplifier's values") sees every edit made
// before it, so taking its values cannot turn the screen back while the amplifier keeps the
// edit.
TEST_F(DeviceFixture, AReadOfTheAmplifierWaitsForTheEditsQueuedBeforeIt)
{
    start();
    const ImageLayout& l = dev->image().layout();
    amp.setLatencyUs(3000);
    for (int i = 1; i <= 12; ++i)
        dev->setChnDelay(0, 0.25 * i);
    QByteArray image, subMix;
    ASSERT_TRUE(dev->readAmplifierImage(&image, &subMix));
    EXPECT_EQ(f32Of(image, l.record(0) + OutputHead::Delay), 3.0f);
    ASSERT_TRUE(dev->takeAmplifierValues(image, subMix));
    ASSERT_TRUE(settle());
    EXPECT_EQ(dev->getChnDelay(0), double(amp.f32At(l.record(0) + OutputHead::Delay)));
    EXPECT_EQ(dev->getChnDelay(0), 3.0);
}

// A write left unanswered three times is sent again before the scene operation the user
// asked for after it: the saved scene holds it, and a recalled scene is not overwritten by it.
TEST_F(DeviceFixture, AWriteSentAgainStaysAheadOfLaterSceneOperations)
{
    start();
    const ImageLayout& l = dev->image().layout();
    const int volume = l.record(1) + OutputHead::Volume;
    {
        SCOPED_TRACE("save");
        amp.addFault({StandinFault::Silence, CmdOutputChannel, 0, 3, 0});
        dev->setChnVolume(1, -7.0, true);
        ASSERT_TRUE(dev->paraOperation(SceneOperation::Save, 5));
        EXPECT_EQ(f32Of(amp.scene(5), volume), -7.0f);
        ASSERT_TRUE(settle());
        EXPECT_EQ(amp.f32At(volume), -7.0f);
    }
    {
        SCOPED_TRACE("recall");
        QByteArray scene = amp.scene(5);
        qToLittleEndian<float>(-2.0f, scene.data() + volume);
        amp.setScene(3, scene);
        amp.setPresenceMask(amp.presenceMask() | (1u << 3));
        amp.addFault({StandinFault::Silence, CmdOutputChannel, 0, 3, 0});
        dev->setChnVolume(1, -9.0, true);
        ASSERT_TRUE(dev->paraOperation(SceneOperation::Load, 3));
        dev->loadDspConfigs();
        ASSERT_TRUE(waitLoad());
        ASSERT_TRUE(settle());
        EXPECT_EQ(amp.f32At(volume), -2.0f) << "the recall came after the edit";
        EXPECT_EQ(dev->getChnVolume(1), -2.0);
    }
}

// Between a scene recall and the reload that follows it the tool still holds the old
// scene's values: an edit then must not write a whole record built from them over the
// recalled scene.
TEST_F(DeviceFixture, AnEditBetweenARecallAndItsReloadDoesNotWriteTheOldScene)
{
    start();
    const ImageLayout& l = dev->image().layout();
    const int head = l.record(1);
    QByteArray scene = amp.scene(0);
    qToLittleEndian<float>(2.5f, scene.data() + head + OutputHead::Delay);
    qToLittleEndian<float>(-3.0f, scene.data() + head + OutputHead::Volume);
    amp.setScene(4, scene);
    amp.setPresenceMask(amp.presenceMask() | (1u << 4));
    ASSERT_TRUE(dev->paraOperation(SceneOperation::Load, 4));
    dev->setChnVolume(1, -5.0, true);   // in the recall's wait, before the reload
    dev->loadDspConfigs();
    ASSERT_TRUE(waitLoad());
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp.f32At(head + OutputHead::Delay), 2.5f) << "the recalled scene's delay was overwritten";
    EXPECT_EQ(dev->getChnDelay(1), 2.5);
    EXPECT_EQ(dev->getChnVolume(1), double(amp.f32At(head + OutputHead::Volume)));
}

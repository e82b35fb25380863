#include "bytes.h"
#include "devicefixture.h"

#include "core/qeventwaiter.h"
#include "usb/datatransfer.h"

#include <QTimer>

using namespace Bytes;

namespace {
// Positions carried by the requests of one code, in arrival order.
QList<int> positionsOf(const StandinAmp& amp, quint32 cmd)
{
    QList<int> out;
    for (const auto& r : amp.requestLog())
        if (r.command == cmd)
            out.append(i32At(r.payload, 0));
    return out;
}
} // namespace

TEST_F(DeviceFixture, ASyncCommandStartedDuringAnotherOnesWaitFinishesBoth)
{
    start();
    amp.setLatencyUs(4000);
    bool inner = false, innerDone = false;
    // Breaks a deadlock instead of hanging the suite; a passing run never gets here.
    QTimer::singleShot(5000, dev.get(), [&] { amp.unplug(); });
    QTimer::singleShot(2, dev.get(), [&] {
        inner = dev->paraOperation(SceneOperation::Save, 2);
        innerDone = true;
    });
    const bool outer = dev->paraOperation(SceneOperation::Save, 1);
    ASSERT_TRUE(TestEnv::waitFor([&] { return innerDone; }));
    EXPECT_TRUE(outer);
    EXPECT_TRUE(inner);
    EXPECT_TRUE(amp.isPlugged());
    EXPECT_EQ(positionsOf(amp, CmdSaveScene), (QList<int>{1, 2}));
    EXPECT_EQ(amp.presenceMask() & 0x6u, 0x6u);
}

TEST_F(DeviceFixture, QueuedCommandsGoOneAtATimeAndAFailedValueIsSentAgain)
{
    start();
    amp.addFault({StandinFault::Silence, CmdOutputChannel, 0, 3, 0});
    const size_t mark = amp.requestLog().size();
    dev->setChnVolume(1, -5.0, true);
    dev->setSource(2);
    ASSERT_TRUE(settle());
    // Three sends of the unanswered command; its record is sent again before the next
    // command, in the user's order, and this time it arrives (its answers may belong to the
    // three earlier sends, so it may go more than once); only then the next one.
    const QList<quint32> codes = requestCodes(mark);
    ASSERT_GE(codes.size(), 5);
    EXPECT_EQ(codes.last(), quint32(CmdSource));
    EXPECT_EQ(codes.mid(0, codes.size() - 1), QList<quint32>(codes.size() - 1, CmdOutputChannel));
    EXPECT_EQ(amp.f32At(1028), -5.0f);
    EXPECT_EQ(amp.u32At(16536), 2u);

    // A newer copy of the same record already queued makes the repeat needless.
    amp.addFault({StandinFault::Silence, CmdOutputChannel, 0, 3, 0});
    const size_t mark2 = amp.requestLog().size();
    dev->setChnVolume(1, -6.0, true);
    dev->setChnVolume(1, -7.0, true);
    ASSERT_TRUE(settle());
    QList<float> volumes;
    const auto log = amp.requestLog();
    for (size_t i = mark2; i < log.size(); ++i)
        volumes.append(f32At(log[i].payload, 4));
    EXPECT_EQ(volumes.mid(0, 3), (QList<float>{-6.0f, -6.0f, -6.0f}));
    EXPECT_EQ(volumes.mid(3), QList<float>(volumes.size() - 3, -7.0f));  // -6 not again
    EXPECT_EQ(amp.f32At(1028), -7.0f);

    // Never acknowledged however often it is queued again: the program's image says -9,
    // the amplifier never took it. That is not silent: the value is listed as unconfirmed
    // (with what it sets), the read-back made once the link is quiet finds the amplifier
    // still at -7 and keeps it listed, and the next edit of the same value sends it; its
    // acknowledgement confirms it.
    amp.addFault({StandinFault::Silence, CmdOutputChannel, 0, 9, 0});
    const int subMixReads = amp.requestCount(CmdReadSubMix);
    dev->setChnVolume(1, -9.0, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp.f32At(1028), -7.0f);
    ASSERT_EQ(dev->unconfirmedValues().size(), 1);
    EXPECT_EQ(dev->unconfirmedValues().at(0).text, "CH02 gain -9.0 dB");
    EXPECT_TRUE(dev->isUnconfirmed(CmdOutputChannel, dev->unconfirmedValues().at(0).asked));
    ASSERT_TRUE(TestEnv::waitFor([&] { return amp.requestCount(CmdReadSubMix) > subMixReads; }));
    ASSERT_TRUE(TestEnv::waitFor([&] { return dev->transfer()->pendingCount() == 0; }));
    EXPECT_TRUE(dev->hasUnconfirmed()) << "the amplifier does not hold it";
    dev->setChnVolume(1, -9.0, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp.f32At(1028), -9.0f);
    EXPECT_FALSE(dev->hasUnconfirmed());
    const int sent = amp.requestCount(CmdOutputChannel);
    dev->setChnVolume(1, -9.0, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp.requestCount(CmdOutputChannel), sent);  // now in step: nothing to send
}

// The main and the source volume commands write one record: a main-volume write sent
// again after its three unanswered sends must not land on top of the newer values that
// a source-volume write queued behind it carries.
TEST_F(DeviceFixture, AWriteSentAgainNeverOverwritesANewerCopyOfItsRecord)
{
    start();
    amp.addFault({StandinFault::Silence, CmdMainVolume, 0, 3, 0});
    dev->setMainVolume(-10.0, -20.0, true, true);
    dev->setSourceVolume(-11.0, -21.0, true, true);
    ASSERT_TRUE(settle());
    const int block = dev->image().layout().deviceBlock();
    EXPECT_EQ(amp.f32At(block), -11.0f);
    EXPECT_EQ(amp.f32At(block + 4), -21.0f);
    EXPECT_EQ(dev->getMainVolume(), -21.0);
}

// A write whose every answer was lost reached the amplifier all the same: the read-back
// made once the link is quiet finds the value there and settles it by itself.
TEST_F(DeviceFixture, AnUnconfirmedValueTheAmplifierHoldsIsSettledByTheReadBack)
{
    start();
    amp.addFault({StandinFault::Drop, CmdOutputChannel, 0, 9, 0});
    QSignalSpy changed(dev.get(), &DSPDevice::unconfirmedChanged);
    dev->setChnVolume(3, -7.5, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp.f32At(3 * dev->image().layout().recordSize), -7.5f);
    ASSERT_TRUE(TestEnv::waitFor([&] { return changed.count() == 2; }));
    EXPECT_FALSE(dev->hasUnconfirmed());
}

// The two ways out of the list: sending the values again, and the tool taking what the
// amplifier holds (the screen then shows the amplifier's value).
TEST_F(DeviceFixture, UnconfirmedValuesAreSentAgainOrTakenFromTheAmplifier)
{
    start();
    const int volume = 4 * dev->image().layout().recordSize;
    amp.addFault({StandinFault::Silence, CmdOutputChannel, 0, 9, 0});
    dev->setChnVolume(4, -6.0, true);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(dev->hasUnconfirmed());
    EXPECT_EQ(dev->sendUnconfirmedAgain(), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp.f32At(volume), -6.0f);
    EXPECT_FALSE(dev->hasUnconfirmed());

    amp.addFault({StandinFault::Silence, CmdOutputChannel, 0, 9, 0});
    dev->setChnVolume(4, -3.0, true);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(dev->hasUnconfirmed());
    EXPECT_TRUE(dev->takeAmplifierValuesForUnconfirmed());
    EXPECT_EQ(dev->getChnVolume(4), -6.0);
    EXPECT_FALSE(dev->hasUnconfirmed());
    EXPECT_EQ(amp.f32At(volume), -6.0f);
}

TEST_F(DeviceFixture, UnplugDuringASyncCommandEndsEveryWait)
{
    start();
    amp.addFault({StandinFault::Silence, CmdSaveScene, 0, -1, 0});
    QTimer::singleShot(2, dev.get(), [&] { dev->setSource(3); dev->setChnDelay(0, 1.0); });
    QTimer::singleShot(6, dev.get(), [&] { amp.unplug(); });
    const bool ok = dev->paraOperation(SceneOperation::Save, 1);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(dev->scenePresence().at(1));
    ASSERT_TRUE(TestEnv::waitFor([&] { return !dev->isOpen(); }));
    EXPECT_EQ(dev->queuedCount(), 0);
    EXPECT_EQ(amp.requestCount(CmdSource), 0);

    // Back on the bus: the reload shows the amplifier never took the delay, so it goes out.
    amp.clearFaults();
    amp.plug();
    ASSERT_TRUE(waitLoad());
    dev->setChnDelay(0, 1.0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp.requestCount(CmdOutputChannel), 1);
}

TEST_F(DeviceFixture, ReadingTheModelDoesNotCancelACommandInFlight)
{
    start();
    amp.setLatencyUs(4000);
    QTimer::singleShot(1, dev.get(), [&] { dev->loadProuctModel(); });
    EXPECT_TRUE(dev->paraOperation(SceneOperation::Save, 4));
    ASSERT_TRUE(TestEnv::waitFor([&] { return dev->isProductModelLoaded(); }));
}

// A batch learns when every command queued while it collected has reached the amplifier,
// and which did not: a command left unanswered, one refused for want of a device, and an
// unplug while the batch still waits. Commands queued after the batch was sealed are not
// its own.
TEST_F(DeviceFixture, ABatchTellsWhenItsCommandsAreAcknowledgedAndWhichFailed)
{
    start();
    {
        SCOPED_TRACE("all acknowledged");
        CommandBatch batch(dev.get());
        dev->setChnVolume(1, -5.0, true);
        dev->setSource(2);
        dev->setChnVolume(1, -5.0, true);  // equal: nothing queued
        EXPECT_EQ(batch.size(), 2);
        batch.seal();
        EXPECT_FALSE(batch.isFinished());
        QSignalSpy finished(&batch, &CommandBatch::finished);
        dev->setChnDelay(0, 2.0);  // after the seal: not the batch's
        EXPECT_TRUE(batch.wait());
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(amp.u32At(16536), 2u) << "acknowledged means applied";
        EXPECT_EQ(batch.size(), 2);
        EXPECT_TRUE(batch.failedIndexes().isEmpty());
    }
    {
        SCOPED_TRACE("answered only when queued again");
        amp.addFault({StandinFault::Silence, CmdSource, 0, 3, 0});  // the first three sends
        CommandBatch batch(dev.get());
        dev->setSource(1);
        EXPECT_TRUE(batch.wait()) << "the batch follows the command the queue sends again";
        EXPECT_TRUE(batch.failedIndexes().isEmpty());
        EXPECT_EQ(amp.u32At(16536), 1u);
        amp.clearFaults();
    }
    {
        SCOPED_TRACE("one unanswered");
        amp.addFault({StandinFault::Silence, CmdSource, 0, -1, 0});  // every send, repeats included
        CommandBatch batch(dev.get());
        dev->setChnVolume(2, -3.0, true);
        dev->setSource(3);
        dev->setChnPhase(2, 180.0);
        EXPECT_FALSE(batch.wait());
        EXPECT_EQ(batch.failedIndexes(), QList<int>{1});
        EXPECT_EQ(batch.entries().at(1).cmd, CmdSource);
        EXPECT_TRUE(batch.entries().at(2).acknowledged);
        amp.clearFaults();
    }
    {
        SCOPED_TRACE("unplugged while waiting");
        amp.addFault({StandinFault::Silence, CmdOutputChannel, 0, -1, 0});
        amp.addFault({StandinFault::Silence, CmdSource, 0, -1, 0});
        CommandBatch batch(dev.get());
        dev->setChnVolume(3, -1.0, true);
        dev->setSource(1);
        QTimer::singleShot(5, dev.get(), [&] { amp.unplug(); });
        EXPECT_FALSE(batch.wait());
        EXPECT_EQ(batch.failedIndexes(), (QList<int>{0, 1}));
        ASSERT_TRUE(TestEnv::waitFor([&] { return !dev->isOpen(); }));
        amp.clearFaults();
    }
    {
        SCOPED_TRACE("no device");
        CommandBatch batch(dev.get());
        dev->setSource(4);
        EXPECT_EQ(batch.size(), 1);
        EXPECT_FALSE(batch.wait());
        EXPECT_EQ(batch.failedIndexes(), QList<int>{0});
        CommandBatch empty(dev.get());
        EXPECT_TRUE(empty.wait()) << "nothing to wait for";
    }
}

/*
 * Drives the 16x16 device object against the amp: the connection sequence and its delays, replies
 * that must be refused, each setter through to the amplifier and back on reload, version text,
 * model and sub-mix replies, unplug and replug with and without hotplug notices, and the sub-mix
 * and microphone records. Most tests use DeviceFixture. start() builds the device and waits for
 * the parameter image; a test then calls setters or emits dataRecieved on the device's transfer
 * object to feed chosen replies. It checks the program's image, the amp's request log and image,
 * and what the scripted prompt showed. Two plain tests run without the fixture.
 */
#include "bytes.h"
#include "devicefixture.h"
#include "settercases.h"

#include "core/qeventwaiter.h"
#include "core/timing.h"
#include "usb/datatransfer.h"

#include <QTimer>

using namespace Bytes;

namespace {
// A recognisable image for the stand-in: default layout with some values moved.
QByteArray markedImage(const StandinAmp& amp)
{
    // Starts from the amp's default image, so everything but the marked words matches a fresh
    // amplifier.
    QByteArray img = amp.defaultImage();
    putF32(img, 0, -7.5f);            // output 0 volume
    putF32(img, 1028 + 368 + 8, 4.0f); // output 1, band 0 gain
    putI32(img, 16536, 1);            // current source
    putI32(img, 16540, 2);            // default scene
    putI32(img, 16544, 0x4);          // scene 2 present
    return img;
}
} // namespace

TEST_F(DeviceFixture, ConnectionSequenceRunsInOrderWithItsDelays)
{
    amp.setImage(markedImage(amp));
    QSignalSpy changed(manager.get(), &DevManager::DspDevChanged);
    QElapsedTimer clock;
    clock.start();
    qint64 tInfo = -1, tLoaded = -1;
    QList<QString> order;
    // Built directly rather than by start(), so the clock covers the open and the handlers are
    // attached before waitLoad runs the event loop.
    dev = std::make_unique<I16O16Param>(watcher.get());
    const qint64 tOpen = clock.elapsed();
    ASSERT_TRUE(dev->isOpen());
    QObject::connect(dev.get(), &DSPDevice::devInfoLoaded, [&] { tInfo = clock.elapsed(); order << "info"; });
    QObject::connect(dev.get(), &DSPDevice::dspParamLoaded, [&] { tLoaded = clock.elapsed(); order << "loaded"; });
    ASSERT_TRUE(waitLoad());

    EXPECT_EQ(order, (QList<QString>{"info", "loaded"}));
    // The info must come at least the first delay after the open, and the image the second delay
    // after the info; one millisecond of slack covers the timer's rounding.
    EXPECT_GE(tInfo - tOpen, Timing::ms(2000) - 1);
    EXPECT_GE(tLoaded - tInfo, Timing::ms(500) - 1);
    const QList<quint32> codes = requestCodes();
    ASSERT_FALSE(codes.isEmpty());
    // The first request to reach the amplifier must be the info read, and the parameter read must
    // follow at some point.
    EXPECT_EQ(codes.first(), CmdReadDevInfo);
    EXPECT_TRUE(codes.contains(CmdReadParams));

    EXPECT_EQ(manager->currentDevice(), dev.get());
    EXPECT_EQ(changed.count(), 2);  // setDevInfo, then doDevInfoLoaded
    EXPECT_TRUE(manager->isDevInfoValid());
    // The program's image must equal the marked one byte for byte, and values read from it must
    // match the marks: scene 2 and output 0 at -7.5.
    EXPECT_EQ(dev->image().bytes(), amp.image());
    EXPECT_EQ(dev->loadedScene(), 2);
    EXPECT_EQ(dev->getChnVolume(0), -7.5);
    ASSERT_FALSE(prompt.notices.isEmpty());
    // The last notice is the finished load, closed by a 1000 ms timer rather than at once.
    EXPECT_EQ(prompt.notices.last().text, "Loading ... 100%");
    EXPECT_TRUE(prompt.closeAfter.contains(1000));

    // The product model and the sub-mix block follow on request.
    QSignalSpy model(dev.get(), &DSPDevice::modeInfoLoaded);
    QSignalSpy mix(dev.get(), &DSPDevice::mixChnLoad);
    dev->loadProuctModel();
    dev->loadSubChnMix();
    ASSERT_TRUE(TestEnv::waitFor([&] { return model.count() == 1 && mix.count() == 1; }));
    // Both values come from what the amp was configured with.
    EXPECT_EQ(dev->productModelString(), "FENN-1");
    EXPECT_EQ(dev->subMixBlock(), amp.subMixBlock());
}

TEST_F(DeviceFixture, AWrongFormatMarkIsADataError)
{
    StandinConfig cfg = amp.config();
    cfg.formatMark = 0x0001;  // the two bytes swapped
    amp.setConfig(cfg);
    QSignalSpy dataError(manager.get(), &DevManager::DspDevDataError);
    start(false);
    // With a bad mark the load stops at the info. A data error is signalled once and a notice is
    // shown, while the device stays the manager's current one.
    ASSERT_TRUE(TestEnv::waitFor([&] { return dataError.count() == 1; }));
    EXPECT_TRUE(prompt.texts().contains("Data error, please re-burn the firmware!"));
    EXPECT_FALSE(dev->isDevInfoLoaded());
    EXPECT_FALSE(manager->isDevInfoValid());
    EXPECT_EQ(manager->currentDevice(), dev.get());
    // A two-second wait gives a stray parameter read time to arrive before the check that none was
    // sent.
    QEventWaiter settleWait(2000);
    EXPECT_EQ(amp.requestCount(CmdReadParams), 0);
}

TEST_F(DeviceFixture, RepliesOfTheOtherFamilyAndWrongSizesAreIgnored)
{
    start();
    // Replies go straight into the transfer's signal, with a product id as last argument,
    // bypassing the amp.
    const QByteArray before = dev->image().bytes();
    QByteArray other = amp.defaultImage();
    putF32(other, 0, -20.0f);
    QSignalSpy loaded(dev.get(), &DSPDevice::dspParamLoaded);
    // The first and third replies carry product ids other than 0x0103, and the second is a short
    // image. None may change the image, fire dspParamLoaded or show a data error.
    emit dev->transfer()->dataRecieved(CmdReadParams, other, 0x0101);
    emit dev->transfer()->dataRecieved(CmdReadParams, other.left(16555), 0x0103);
    emit dev->transfer()->dataRecieved(CmdReadDevInfo, QByteArray(28, '\0'), 0x0102);
    EXPECT_EQ(dev->image().bytes(), before);
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_TRUE(prompt.texts().filter("Data error").isEmpty());
    // Positive control: the same image from the family's own product is taken.
    emit dev->transfer()->dataRecieved(CmdReadParams, other, 0x0103);
    EXPECT_EQ(dev->getChnVolume(0), -20.0);
    EXPECT_EQ(loaded.count(), 1);
}

TEST_F(DeviceFixture, EverySetterReachesTheAmplifierAndSurvivesAReload)
{
    start();
    const auto cases = i16o16SetterCases<I16O16Param>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Counts are kept per command because several setters share a command code; only this
        // call's request must appear.
        const int before = amp.requestCount(c.cmd);
        c.call(*dev);
        ASSERT_TRUE(settle());
        ASSERT_EQ(amp.requestCount(c.cmd), before + 1);
        QByteArray expected = c.payload;
        // Every request payload is 48 bytes: the case's words followed by zeros. Hex comparison
        // prints readable bytes on failure.
        expected.append(QByteArray(48 - expected.size(), '\0'));
        EXPECT_EQ(amp.lastPayload(c.cmd).toHex(), expected.toHex());
        for (const auto& [off, w] : c.image) {
            EXPECT_TRUE(imageHolds(dev->image().bytes(), off, w)) << "program image, offset " << off;
            // The program's own image and the amp's must both hold each expected value.
            EXPECT_TRUE(imageHolds(amp.image(), off, w)) << "amplifier image, offset " << off;
        }
    }
    // None of the requests may be counted as rejected by the amp.
    EXPECT_EQ(amp.rejectedRequests(), 0);
    const QByteArray edited = dev->image().bytes();
    dev->loadDspConfigs();
    ASSERT_TRUE(waitLoad());
    // A full reload reads the image back and must give exactly the edited bytes, so each change
    // was stored where the amplifier keeps it.
    EXPECT_EQ(dev->image().bytes(), edited);
}

TEST_F(DeviceFixture, VersionText)
{
    StandinConfig cfg = amp.config();
    // With no model string the version text uses a name of its own, and the version word
    // 0x00020103 prints as V2.1.3.
    cfg.modelString.clear();
    cfg.firmwareVersion = 0x00020103;
    amp.setConfig(cfg);
    start();
    EXPECT_EQ(dev->versionText(), "DSP Version: FENN_1 V2.1.3");

    cfg.modelString = "FENN-1";
    amp.setConfig(cfg);
    QSignalSpy model(dev.get(), &DSPDevice::modeInfoLoaded);
    dev->loadProuctModel();
    ASSERT_TRUE(TestEnv::waitFor([&] { return model.count() == 1; }));
    // Once the model is read, its text replaces the fallback name.
    EXPECT_EQ(dev->versionText(), "DSP Version: FENN-1 V2.1.3");

    QSignalSpy state(dev.get(), &DSPDevice::connectStateChanged);
    amp.unplug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return !dev->isOpen(); }));
    // After the unplug the text says disconnected, while the image keeps the values last read.
    EXPECT_EQ(dev->versionText(), "DSP Version: disconnected");
    EXPECT_EQ(dev->getChnVolume(0), 0.0);  // last values stay
}

TEST_F(DeviceFixture, AModelNameOfThirtyTwoBytesOrAllZerosIsReadSafely)
{
    start();
    QSignalSpy model(dev.get(), &DSPDevice::modeInfoLoaded);
    // An all-zero 32-byte name counts as no name: no signal is sent and the model stays unloaded.
    emit dev->transfer()->dataRecieved(CmdReadProductModel, QByteArray(32, '\0'), 0x0103);
    EXPECT_EQ(model.count(), 0);
    EXPECT_FALSE(dev->isProductModelLoaded());
    // A full 32-byte name without a terminating zero is taken whole.
    emit dev->transfer()->dataRecieved(CmdReadProductModel, QByteArray(32, 'A'), 0x0103);
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(dev->productModelString(), QString(32, 'A'));
}

TEST_F(DeviceFixture, SubMixWordCountIsReadAgainOnlyWhenPlausible)
{
    start();
    // A reply holding only a word count. A plausible count makes the device read the block again;
    // an implausible one is dropped.
    auto countReply = [](quint32 n) { return words({I{qint32(n)}}); };
    const int before = amp.requestCount(CmdReadSubMix);
    // Zero and 53 are refused, like the count whose byte size wraps, so none of them requests a
    // new read; only 52 leads to a load of the amp's block.
    emit dev->transfer()->dataRecieved(CmdReadSubMix, countReply(0), 0x0103);
    emit dev->transfer()->dataRecieved(CmdReadSubMix, countReply(53), 0x0103);
    emit dev->transfer()->dataRecieved(CmdReadSubMix, countReply(0x40000001u), 0x0103);  // wraps to 4 bytes
    // A short wait lets any read queued by the bad counts reach the amplifier before counting.
    QEventWaiter w(100);
    EXPECT_EQ(amp.requestCount(CmdReadSubMix), before);
    QSignalSpy mix(dev.get(), &DSPDevice::mixChnLoad);
    emit dev->transfer()->dataRecieved(CmdReadSubMix, countReply(52), 0x0103);
    ASSERT_TRUE(TestEnv::waitFor([&] { return mix.count() == 1; }));
    EXPECT_EQ(dev->subMixBlock(), amp.subMixBlock());
}

TEST_F(DeviceFixture, UnplugDuringALoadLeavesTheImageWholeAndReplugLoadsAgain)
{
    // First a complete load of marked values, so that "the last values" differ from both
    // the defaults and what the interrupted load would have brought.
    const QByteArray first = markedImage(amp);
    amp.setImage(first);
    start();
    ASSERT_EQ(dev->image().bytes(), first);
    QByteArray second = first;
    putF32(second, 0, -21.0f);              // output 0 volume
    putF32(second, 1028 + 368 + 8, -6.0f);  // output 1, band 0 gain
    amp.setImage(second);

    // Slower replies stretch the load, so the unplug made at 30% progress lands in the middle of
    // it.
    amp.setLatencyUs(300);
    bool unplugged = false;
    QObject::connect(dev.get(), &DSPDevice::processChanged, [&](int p) {
        if (p >= 30 && !unplugged) {
            unplugged = true;
            amp.unplug();
        }
    });
    QSignalSpy loaded(dev.get(), &DSPDevice::dspParamLoaded);
    dev->loadDspConfigs();
    ASSERT_TRUE(TestEnv::waitFor([&] { return unplugged && !dev->isOpen(); }));
    QEventWaiter w(500);
    EXPECT_EQ(loaded.count(), 0);
    // The half-read image is never taken: the first image and its -7.5 stay, and no request is
    // left pending.
    EXPECT_EQ(dev->image().bytes(), first);
    EXPECT_DOUBLE_EQ(dev->getChnVolume(0), -7.5);
    EXPECT_EQ(dev->transfer()->pendingCount(), 0);

    amp.setLatencyUs(0);
    amp.plug();
    // On replug without delay the device loads again, and this time it takes the second image.
    ASSERT_TRUE(waitLoad());
    EXPECT_EQ(dev->image().bytes(), second);
}

TEST(DevicePlain, NoDeviceMeansNothingQueued)
{
    // Without the fixture: a manager and an empty bus installed as the HID backend.
    DevManager mgr;
    StandinBackend backend;  // no amplifier at all
    HidBackend::install(&backend);
    {
        I16O16Param dev;
        EXPECT_FALSE(dev.isOpen());
        // With no device open, both ways of sending fail and nothing is queued.
        EXPECT_FALSE(dev.postCmd(CmdSource, "\0\0\0\0", 4));
        EXPECT_FALSE(dev.sendCmdSync(CmdSource, "\0\0\0\0", 4));
        dev.setChnVolume(0, -3.0, true);  // the image still takes the value
        EXPECT_EQ(dev.getChnVolume(0), -3.0);
        EXPECT_EQ(dev.queuedCount(), 0);
        EXPECT_EQ(dev.versionText(), "DSP Version: disconnected");
        EXPECT_EQ(mgr.currentDevice(), &dev);
        // The manager finds the device under index 1, not 0, and forgets it once the device is
        // destroyed at the end of the block.
        EXPECT_EQ(mgr.device(1), &dev);
        EXPECT_EQ(mgr.device(0), nullptr);
    }
    EXPECT_EQ(mgr.currentDevice(), nullptr);
    // The backend is uninstalled before the local one is destroyed.
    HidBackend::install(nullptr);
}

TEST(DevicePlain, WordSumAddsWholeLittleEndianWords)
{
    const unsigned char ten[10] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9, 9};
    EXPECT_EQ(DSPDevice::wordSum(ten, 10), 0u);  // 1 + 0xFFFFFFFF wraps; trailing bytes ignored
    const unsigned char three[3] = {1, 2, 3};
    // Fewer than four bytes make no whole word, so the sum is zero.
    EXPECT_EQ(DSPDevice::wordSum(three, 3), 0u);
    const unsigned char two[8] = {0x78, 0x56, 0x34, 0x12, 1, 0, 0, 0};
    // 0x12345678 plus 1 gives 0x12345679.
    EXPECT_EQ(DSPDevice::wordSum(two, 8), 0x12345679u);
    // A null buffer sums to zero whatever length is given.
    EXPECT_EQ(DSPDevice::wordSum(nullptr, 8), 0u);
}

TEST_F(DeviceFixture, AQuickReEnumerationReplacesTheDeadHandle)
{
    // A USB reset (or the boot loader's restart) faster than anyone looks, and no notice
    // of it: the amplifier is present again, but the handle opened before reads nothing any
    // more. It is closed and the amplifier opened again, and loads as on an arrival.
    start();
    // With the backend detached no hotplug notice arrives, so only the failing reads on the old
    // handle can show that it died.
    watcher->attachBackend(nullptr);  // no notices reach the watcher
    QSignalSpy removed(watcher.get(), &HidWatcher::i16o16DevRemoved);
    const int reads = amp.requestCount(CmdReadParams);
    amp.unplug();
    amp.plug();
    ASSERT_TRUE(waitLoad());
    // More parameter reads than before show a fresh load on the new handle.
    EXPECT_GT(amp.requestCount(CmdReadParams), reads);
    EXPECT_TRUE(dev->isOpen());
    EXPECT_EQ(removed.count(), 0);  // never gone for the watcher

    // The new handle works: an edit reaches the amplifier, Reload loads again.
    dev->setChnVolume(2, -3.0, true);
    ASSERT_TRUE(settle());
    // The edit must land in the amp's image at channel 2's volume, found through the amp's own
    // layout.
    EXPECT_EQ(amp.f32At(amp.layout().channelOffset(2) + amp.layout().volume), -3.0f);
    ASSERT_TRUE(dev->reload());
    ASSERT_TRUE(waitLoad());
}

TEST_F(DeviceFixture, AReplugNobodyAnnouncesIsFoundByLooking)
{
    // No notices at all: the removal is found by the failing reads, the return by the
    // watcher's own look for amplifiers while none is open.
    start();
    // As above, no notices arrive; the watcher must find the return on its own.
    watcher->attachBackend(nullptr);
    amp.unplug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return !dev->isOpen(); }));
    amp.plug();
    ASSERT_TRUE(waitLoad());
    EXPECT_TRUE(dev->isOpen());
    EXPECT_TRUE(dev->isParamLoaded());
}

// The block is read while a change of it is on its way (its first send lost): the reply may
// hold the value before the change, and is not taken; the block is read again once the
// change is through, and the tool and the amplifier agree.
TEST_F(DeviceFixture, ASubMixReadThatCrossesAChangeIsReadAgain)
{
    start();
    QSignalSpy mixLoaded(dev.get(), &DSPDevice::mixChnLoad);
    dev->loadSubChnMix();
    ASSERT_TRUE(TestEnv::waitFor([&] { return mixLoaded.count() == 1; }));
    const int reads = amp.requestCount(CmdReadSubMix);
    // Silences the first mic-settings request, so the sub-mix read queued after the change crosses
    // it.
    amp.addFault({StandinFault::Silence, CmdMicSettings, 0, 1, 0});
    dev->setMicVolume(-6.0f);
    dev->loadSubChnMix();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(TestEnv::waitFor([&] { return mixLoaded.count() == 2; }));
    // More than one extra read shows that the crossing reply was dropped and the block was read
    // again.
    EXPECT_GT(amp.requestCount(CmdReadSubMix), reads + 1) << "read again";
    EXPECT_EQ(dev->getMicVolume(), -6.0f);
    EXPECT_EQ(dev->subMixBlock(), amp.subMixBlock());
}

TEST_F(DeviceFixture, SubMixEditsSendTheWholeRecord)
{
    start();
    QSignalSpy mixLoaded(dev.get(), &DSPDevice::mixChnLoad);
    dev->loadSubChnMix();
    ASSERT_TRUE(TestEnv::waitFor([&] { return mixLoaded.count() == 1; }));
    dev->setSubChn(3);
    dev->setSubChn(5);       // no such channel: nothing
    dev->setSubGain(0.5f);
    dev->setSubGain(7.0f);   // clamped to 1.0
    dev->setSubGain(-1.0f);  // clamped to 0.0: switches the sub off
    ASSERT_TRUE(settle());
    // Four sends: the bad channel sends nothing, while each gain, even a clamped one, sends a
    // record.
    EXPECT_EQ(amp.requestCount(CmdSubMix), 4);
    const QByteArray block = dev->subMixBlock();
    EXPECT_EQ(dev->getSubChn(), 3);
    EXPECT_EQ(dev->getSubGain(), 0.0f);
    EXPECT_FALSE(dev->isSubEnabled());
    // The payload is the record held after the block's first word: 28 bytes from offset 4.
    EXPECT_EQ(amp.lastPayload(CmdSubMix).left(28), block.mid(4, 28));
    EXPECT_EQ(amp.subMixBlock().mid(4, 28), block.mid(4, 28));
    const auto log = amp.requestLog();
    QList<QByteArray> sent;
    for (const auto& r : log)
        if (r.command == CmdSubMix)
            sent.append(r.payload);
    ASSERT_EQ(sent.size(), 4);
    // Per send: the first carries channel 3 in its second word, and the second carries gain 0.5
    // with its first word at 1. The clamped gain goes out as 1.0, and the last send puts 0 in the
    // first word.
    EXPECT_EQ(i32At(sent[0], 4), 3);
    EXPECT_EQ(f32At(sent[1], 0), 1.0f);
    EXPECT_EQ(f32At(sent[1], 8), 0.5f);
    EXPECT_EQ(f32At(sent[2], 8), 1.0f);
    EXPECT_EQ(f32At(sent[3], 0), 0.0f);
}

TEST_F(DeviceFixture, MicrophoneEditsSendTheirRecords)
{
    start();
    QSignalSpy mixLoaded(dev.get(), &DSPDevice::mixChnLoad);
    dev->loadSubChnMix();
    ASSERT_TRUE(TestEnv::waitFor([&] { return mixLoaded.count() == 1; }));
    QSignalSpy changed(dev.get(), &DSPDevice::micChanged);
    QSignalSpy eqChanged(dev.get(), &DSPDevice::micEQChanged);
    // Each payload is the whole record after the change, so later cases carry earlier values: the
    // clamped volume 12 stays in the bass and on records.
    const struct { const char* name; std::function<void()> call; quint32 cmd; QByteArray payload; } cases[] = {
        {"volume clamped", [&] { dev->setMicVolume(15.0f); }, CmdMicSettings, words({I{0}, F{12}, F{0}, F{0}, F{0}})},
        {"bass clamped", [&] { dev->setMicBass(-20.0f); }, CmdMicSettings, words({I{0}, F{12}, F{0}, F{0}, F{-12}})},
        {"on", [&] { dev->setMicOn(true); }, CmdMicSettings, words({I{1}, F{12}, F{0}, F{0}, F{-12}})},
        {"band gain", [&] { dev->setMicEQGain(2, -3.7f); }, CmdMicEQBand,
         words({I{0}, I{2}, I{0}, I{0}, F{1}, F{600}, F{-3.7f}, F{3}, F{0}}, 48)},
        {"high-pass frequency", [&] { dev->setMicEQFreq(5, 40.0f); }, CmdMicHighPass,
         words({I{0}, I{5}, I{0}, I{0}, F{1}, F{40}, F{-3}, F{0.707f}, F{3}}, 48)},
        {"low-pass slope", [&] { dev->setMicEQSlope(6, 2); }, CmdMicLowPass,
         words({I{0}, I{6}, I{0}, I{0}, F{2}, F{20000}, F{-3}, F{0.707f}, F{4}}, 48)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = amp.requestCount(c.cmd);
        c.call();
        ASSERT_TRUE(settle());
        ASSERT_EQ(amp.requestCount(c.cmd), before + 1);
        QByteArray expected = c.payload;
        expected.append(QByteArray(48 - expected.size(), '\0'));
        EXPECT_EQ(amp.lastPayload(c.cmd).toHex(), expected.toHex());
    }
    // Three settings edits and three filter edits, each with its own signal.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(eqChanged.count(), 3);
    EXPECT_EQ(dev->getMicVolume(), 12.0f);
    EXPECT_EQ(dev->getMicBass(), -12.0f);
    EXPECT_TRUE(dev->isMicOn());
    EXPECT_EQ(dev->getMicEQGain(2), -3.7f);
    EXPECT_EQ(dev->getMicEQSlope(6), 2.0f);

    // Out of range filters: nothing sent, stored or signalled.
    const QByteArray block = dev->subMixBlock();
    const int total = amp.totalRequests();
    // Filter indices 7 and -1 lie outside the bands: nothing is queued, stored or signalled. Band
    // 7 reads as 0.7 and 0.
    dev->setMicEQGain(7, 1.0f);
    dev->setMicEQQ(-1, 1.0f);
    EXPECT_EQ(dev->queuedCount(), 0);
    EXPECT_EQ(dev->subMixBlock(), block);
    EXPECT_EQ(eqChanged.count(), 3);
    EXPECT_EQ(dev->getMicEQQ(7), 0.7f);
    EXPECT_EQ(dev->getMicEQFreq(7), 0.0f);
    // After settling, the unchanged total shows that nothing was sent later either.
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp.totalRequests(), total);
    // The amplifier's block holds what the program holds.
    EXPECT_EQ(amp.subMixBlock().mid(48).toHex(), block.mid(48).toHex());
}

#include "modelfixture.h"

#include "core/timing.h"
#include "protocol/cmdcode.h"

#include <QElapsedTimer>
#include <QStringList>

TEST_F(ModelTest, DelayEditReportsTheChangeAndItsDelta)
{
    // Seeded before build(), so the loaded image starts channel 3 at a delay of 2; the delta in
    // the first edit is then 5 - 2 = 3.
    amp.setF32At(L().channelOffset(3) + L().delay, 2.0f);
    build();
    QStringList log;
    QObject::connect(dm.get(), &DataManager::chnDelayChanged, [&](int n) { log << QStringLiteral("delay %1").arg(n); });
    QObject::connect(dm.get(), &DataManager::chnDelayDeltaChanged,
                     [&](int n, qreal d) { log << QStringLiteral("delta %1 %2").arg(n).arg(d); });

    // The log shows chnDelayChanged coming before chnDelayDeltaChanged, and the delta is the new
    // value less the old.
    dm->setChnDelay(3, 5.0, true);
    EXPECT_EQ(log, (QStringList{"delay 3", "delta 3 3"}));
    log.clear();
    // With the flag false only the change is reported, yet the value still reaches the amplifier,
    // as the checks after settle() show.
    dm->setChnDelay(3, 4.0, false);
    EXPECT_EQ(log, QStringList{"delay 3"});
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampDelay(3), 4.0f);
    EXPECT_EQ(ch(3)->getChnDelay(), 4.0);
}

TEST_F(ModelTest, ShiftingDelaysClampsEachToZeroToFifteen)
{
    // Channel 0 at 13 and channel 1 at 0.5: a shift of +4 gives 17, clamped to 15, and 4.5.
    amp.setF32At(L().channelOffset(0) + L().delay, 13.0f);
    amp.setF32At(L().channelOffset(1) + L().delay, 0.5f);
    build();
    QList<int> changed;
    QObject::connect(dm.get(), &DataManager::chnDelayChanged, [&](int n) { changed << n; });
    QSignalSpy delta(dm.get(), &DataManager::chnDelayDeltaChanged);

    dm->shiftChnDelays({0, 1}, 4.0f);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampDelay(0), 15.0f);
    EXPECT_EQ(ampDelay(1), 4.5f);
    // Then -10: 15 - 10 = 5 for channel 0 and 4.5 - 10 = -5.5, clamped to 0, for channel 1.
    dm->shiftChnDelays({1, 0, 20}, -10.0f);  // 20 is no channel: skipped
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampDelay(0), 5.0f);
    EXPECT_EQ(ampDelay(1), 0.0f);
    // One chnDelayChanged per existing channel, in the order of each list given, so {0, 1} then
    // {1, 0}; a shift never emits a delta.
    EXPECT_EQ(changed, (QList<int>{0, 1, 1, 0}));
    EXPECT_EQ(delta.count(), 0);
}

TEST_F(ModelTest, OutputEnableSignalOnlyWhenTheFlagChanges)
{
    build();
    QSignalSpy enable(dm.get(), &DataManager::outputEnableChanged);
    // The last argument is the output-enable flag; channel 5 is on after build(), so repeating
    // "on" emits no outputEnableChanged.
    dm->setChnVolume(5, -3.0, true);  // on before, on after
    EXPECT_EQ(enable.count(), 0);
    // The same volume with the flag false flips the enable, which gives exactly one signal.
    dm->setChnVolume(5, -3.0, false);
    EXPECT_EQ(enable.count(), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp.f32At(L().channelOffset(5) + L().volume), -3.0f);
    EXPECT_EQ(amp.f32At(L().channelOffset(5) + L().outputEnable), 0.0f);
    EXPECT_FALSE(ch(5)->isOutputEnabled());

    QSignalSpy phase(dm.get(), &DataManager::chnPhaseChanged);
    // The phase goes to the image as degrees, and the signal carries the channel index.
    dm->setChnPhase(5, 180.0);
    ASSERT_TRUE(settle());
    ASSERT_EQ(phase.count(), 1);
    EXPECT_EQ(phase.at(0).at(0).toInt(), 5);
    EXPECT_EQ(amp.f32At(L().channelOffset(5) + L().phase), 180.0f);
}

TEST_F(ModelTest, MasterLevelsInPercentCarryTheOtherPairUnchanged)
{
    build();
    ASSERT_EQ(ampDevice(L().dbMainSwitch), 1.0f);
    // Percent maps linearly to dB, -40 + 0.46 * p, with p clamped to 0..100: 150 becomes 100 and
    // gives +6. The second argument is written as the source switch, here 0.
    dm->setSourceVolumePercent(150, false);  // clamped to 100 %: +6 dB
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampDevice(L().dbSourceVolume), 6.0f);
    EXPECT_EQ(ampDevice(L().dbSourceSwitch), 0.0f);
    EXPECT_EQ(ampDevice(L().dbMainVolume), 0.0f);
    EXPECT_EQ(ampDevice(L().dbMainSwitch), 1.0f);

    // 50 % gives -40 + 0.46 * 50 = -17. The source pair written before is carried unchanged in the
    // same command.
    dm->setMainVolumePercent(50, false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampDevice(L().dbMainVolume), -17.0f);
    EXPECT_EQ(ampDevice(L().dbMainSwitch), 0.0f);
    EXPECT_EQ(ampDevice(L().dbSourceVolume), 6.0f);
    EXPECT_EQ(ampDevice(L().dbSourceSwitch), 0.0f);
    // Each edit goes out as exactly one command of its own code.
    EXPECT_EQ(amp.requestCount(CmdSourceVolume), 1);
    EXPECT_EQ(amp.requestCount(CmdMainVolume), 1);

    // After the reload the getters turn dB back into percent: -17 reads 50 and +6 reads 100.
    ASSERT_TRUE(reload());
    EXPECT_EQ(dm->getMainVolumePercent(), 50.0);
    EXPECT_EQ(dm->getSourceVolumePercent(), 100.0);
    EXPECT_FALSE(dm->getMainSwitch());
    EXPECT_FALSE(dm->getSourceSwitch());

    // Not a number is no level at all.
    dm->setMainVolumePercent(std::nan(""), true);
    EXPECT_EQ(dm->getMainVolumePercent(), 50.0);
}

TEST_F(ModelTest, InputsFollowTheSelectedChannelAndRelaysKeepTheirNeighbours)
{
    build();
    // Channel 6 is selected, so the input calls act on it and the signals name it.
    dm->selectChannel(6);
    QSignalSpy enabled(dm.get(), &DataManager::inputEnableChanged);
    QSignalSpy volume(dm.get(), &DataManager::inputVolChanged);
    // Mask 0x5 sets bits 0 and 2: inputs 0 and 2 on, input 1 off.
    dm->setInputEnableMask(0x5);
    dm->setInputVolume(2, -10.0);
    ASSERT_EQ(enabled.count(), 1);
    EXPECT_EQ(enabled.at(0).at(0).toInt(), 6);
    ASSERT_EQ(volume.count(), 1);  // the device's own signal, relayed
    EXPECT_EQ(volume.at(0), (QList<QVariant>{6, 2, 0}));

    // Relay 4 is switched on and off again; relay 2 must keep its state through the writes to its
    // neighbour.
    dm->setRelay(2, 1);
    dm->setRelay(4, 1);
    dm->setRelay(4, 0);
    ASSERT_TRUE(settle());
    const int relayCmds = amp.requestCount(CmdRelay);
    // Bit 40 lies outside the mask word and -1 is negative; neither sends a relay command.
    dm->setRelay(40, 1);  // outside the mask word
    dm->setRelay(-1, 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp.requestCount(CmdRelay), relayCmds);

    ASSERT_TRUE(reload());  // everything above must have reached the stand-in
    // The forms without a channel read the selected channel, so they agree with the forms given
    // channel 6.
    EXPECT_TRUE(dm->isInputEnabled(0));
    EXPECT_FALSE(dm->isInputEnabled(1));
    EXPECT_TRUE(dm->isInputEnabled(2));
    EXPECT_TRUE(dm->isInputEnabled(6, 0));
    EXPECT_EQ(dm->getInputVolume(2), -10.0);
    EXPECT_EQ(dm->getInputVolume(6, 2), -10.0);
    EXPECT_TRUE(dm->isRelayOn(2));
    EXPECT_FALSE(dm->isRelayOn(4));
}

TEST_F(ModelTest, SceneForwardersReportStateChanges)
{
    build();
    QSignalSpy state(dm.get(), &DataManager::paramStateChanged);

    EXPECT_TRUE(dm->saveScene(3));
    EXPECT_EQ(state.count(), 1);
    EXPECT_TRUE(dm->scenePresence().at(3));
    EXPECT_EQ(dm->loadedScene(), 3);
    EXPECT_TRUE(amp.presenceMask() & (1u << 3));

    EXPECT_FALSE(dm->saveScene(12));  // refused by the device, still reported
    EXPECT_EQ(state.count(), 2);

    // The image fetched from the tool has exactly sceneImageSize() bytes, which the write below
    // relies on.
    const QByteArray scene = dm->sceneImage();
    ASSERT_EQ(scene.size(), dm->sceneImageSize());
    EXPECT_TRUE(dm->writeScene(scene.constData(), int(scene.size()), 4));
    EXPECT_EQ(state.count(), 3);
    EXPECT_EQ(amp.scene(4), scene);

    QByteArray back(scene.size(), '\0');
    EXPECT_TRUE(dm->readScene(back.data(), int(back.size()), 4));
    EXPECT_EQ(back, scene);

    // Into the current image: a reload for the pages, no position changed.
    QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
    // Slot -1 writes into the current image: this gives dspParamLoaded instead of
    // paramStateChanged.
    EXPECT_TRUE(dm->writeScene(scene.constData(), int(scene.size()), -1));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(state.count(), 3);
    // A null buffer is refused before anything is sent, so no signal comes.
    EXPECT_FALSE(dm->writeScene(nullptr, 10, 4));
    EXPECT_EQ(state.count(), 3);

    EXPECT_TRUE(dm->deleteScene(4));
    EXPECT_EQ(state.count(), 4);
    EXPECT_FALSE(amp.presenceMask() & (1u << 4));
    EXPECT_TRUE(dm->setDefaultScene(5));
    EXPECT_EQ(state.count(), 5);
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp.defaultScene(), 5);
}

TEST_F(ModelTest, LoadSequenceRedrawsThenAsksForSubMixAndModel)
{
    // The handlers are connected before the load completes, so they see the whole sequence.
    build(true, false);
    QElapsedTimer clock;
    QStringList order;
    qint64 tLoaded = -1, tMix = -1, tModel = -1;
    int early = -1;
    QObject::connect(dm.get(), &DataManager::dspParamLoaded, [&] {
        clock.start();
        tLoaded = 0;
        // Sampled at the moment of the load signal: neither the sub-mix read nor the model read
        // may have gone out yet.
        early = amp.requestCount(CmdReadSubMix) + amp.requestCount(CmdReadProductModel);
        order << "loaded";
    });
    QObject::connect(dm.get(), &DataManager::eqParamChanged, [&] { order << "eq"; });
    QObject::connect(dm.get(), &DataManager::sourceChanged, [&] { order << "source"; });
    QObject::connect(dm.get(), &DataManager::mixChnLoad, [&] { tMix = clock.elapsed(); order << "mix"; });
    QObject::connect(dev16.get(), &DSPDevice::modeInfoLoaded, [&] { tModel = clock.elapsed(); order << "model"; });

    // The test waits until both the sub-mix and the model have arrived.
    ASSERT_TRUE(TestEnv::waitFor([&] { return tMix >= 0 && tModel >= 0; }));
    // The replies may come back in either order (the sub-mix block is several chunks); the
    // requests go out sub mix first.
    EXPECT_EQ(order.mid(0, 3), (QStringList{"loaded", "eq", "source"}));
    EXPECT_EQ(order.size(), 5);
    QList<quint32> reads;
    for (const auto& r : amp.requestLog()) {
        // Keeps the first sub-mix request and every model request, so that only their order and
        // the single model read are compared.
        if (r.command == CmdReadProductModel || (r.command == CmdReadSubMix && reads.isEmpty()))
            reads.append(r.command);
    }
    EXPECT_EQ(reads, (QList<quint32>{CmdReadSubMix, CmdReadProductModel}));
    EXPECT_EQ(early, 0);
    // Measured from the load signal: the sub-mix comes no sooner than Timing::ms(500) and the
    // model no sooner than Timing::ms(1500), less 1 ms each.
    EXPECT_GE(tMix, Timing::ms(500) - 1);
    EXPECT_GE(tModel, Timing::ms(1500) - 1);
    EXPECT_EQ(amp.requestCount(CmdReadProductModel), 1);
    EXPECT_EQ(dev16->productModelString(), "FENN-1");
    EXPECT_EQ(dm->getSubChn(), dev16->getSubChn());
}

// Copying an output puts the amplifier where the tool says it is: a band switched off whose
// type differs stays off (the type command, which switches a band on, goes first), and a
// bypassed source hands on the EQ it keeps rather than the flat EQ it shows.
TEST_F(ModelTest, CopiedOutputsMatchTheirSourceInTheAmplifier)
{
    // Word 16 of a band entry holds the filter type.
    auto setType = [&](int c, int band, float type) { amp.setF32At(L().bandOffset(c, band) + 16, type); };
    auto setBypass = [&](int c, bool on) { amp.setF32At(L().channelOffset(c) + L().bypass, on ? 1.0f : 0.0f); };
    // CH1: band 5 off, low shelf. CH2 has a peaking band 5 that is on.
    setAmpBand(0, 4, 0.0f, 500.0f, 3.0f, 2.0f);
    setType(0, 4, 1.0f);
    setAmpBand(1, 4, 1.0f, 500.0f, 3.0f, 2.0f);
    // CH3 bypassed, keeping a band 8 of +6 dB; CH4 with its own band 10.
    setAmpBand(2, 7, 1.0f, 1000.0f, 6.0f, 1.5f);
    setBypass(2, true);
    setAmpBand(3, 9, 1.0f, 4000.0f, -4.0f, 3.0f);
    build();
    QList<int> curves;
    QObject::connect(dm.get(), &DataManager::chnEQChanged, [&](int n) { curves << n; });

    struct Case { const char* name; int from; int to; bool bypassed; };
    for (const Case& c : {Case{"band off, other type", 0, 1, false}, Case{"bypassed source", 2, 3, true}}) {
        SCOPED_TRACE(c.name);
        curves.clear();
        // Returns 1 for the one target channel copied; the target alone gets chnEQChanged.
        EXPECT_EQ(dm->copyOutputSettings(c.from, {c.to}), 1);
        ASSERT_TRUE(settle());
        EXPECT_EQ(curves, QList<int>{c.to});
        // Compares 660 bytes from band 0 on, that is 33 bands of five 4-byte words (enable,
        // frequency, gain, Q, type).
        EXPECT_EQ(amp.readImage(L().bandOffset(c.to, 0), 33 * 20), amp.readImage(L().bandOffset(c.from, 0), 33 * 20));
        EXPECT_EQ(amp.f32At(L().channelOffset(c.to) + L().bypass) != 0.0f, c.bypassed);
        EXPECT_EQ(dm->isChnBypass(c.to), c.bypassed);
        // For bands 0..30 the values the tool keeps for the target match the amplifier; for the
        // bypassed target they are the kept EQ, not the flat curve it shows.
        for (int b = 0; b < 31; ++b) {
            const EQBandValues kept = dm->storedEQBand(c.to, b);
            ASSERT_EQ(kept.enable, double(ampEnable(c.to, b))) << b;
            ASSERT_EQ(kept.gain, double(ampGain(c.to, b))) << b;
        }
    }
    // Band 5 of CH2 stays off, even though the source's low-shelf type had to be sent.
    EXPECT_EQ(ampEnable(1, 4), 0.0f);
    EXPECT_EQ(dm->getEQEnabled(1, 4), 0.0);
    // CH4 took the +6 dB of band 8 from CH3 and lost its own band 10, since the source has gain 0
    // there.
    EXPECT_EQ(ampGain(3, 7), 6.0f);
    EXPECT_EQ(ampGain(3, 9), 0.0f);
    // What the bypassed copy shows is flat, as its source does; un-bypassed it has the EQ.
    EXPECT_EQ(dm->getEQGain(3, 7), 0.0);
    dm->setChnBypass(3, false);
    EXPECT_EQ(dm->getEQGain(3, 7), 6.0);
}

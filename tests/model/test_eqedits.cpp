#include "modelfixture.h"

#include "protocol/cmdcode.h"

// Every check below reads the stand-in's own image: the edit went through the device
// object and over the link.

TEST_F(ModelTest, GainEditMovesTheLinkGroupByTheSameAmountWithinItsLimits)
{
    // Band 3: output 2 has gain 10, Q 2.0 and is off; output 3 (to be selected) has gain 4,
    // 1000 Hz, Q 4.0 and is on.
    setAmpBand(1, 3, 0.0f, 40.0f, 10.0f, 2.0f);
    setAmpBand(2, 3, 1.0f, 1000.0f, 4.0f, 4.0f);
    build();
    dm->selectChannel(2);
    dm->setEQChannels({ch(1), ch(2)});
    QSignalSpy changed(dm.get(), &DataManager::eqParamChanged);

    dm->setEQGain(3, 7.0);  // +3 dB on the selected channel
    ASSERT_TRUE(settle());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(ampGain(1, 3), 12.0f);  // 13 clamped
    EXPECT_EQ(ampGain(2, 3), 7.0f);
    // Frequency and enable come from the selected channel; each keeps its own Q.
    EXPECT_EQ(ampFreq(1, 3), 1000.0f);
    EXPECT_EQ(ampEnable(1, 3), 1.0f);
    EXPECT_EQ(ampQ(1, 3), 2.0f);
    EXPECT_EQ(ampQ(2, 3), 4.0f);
    EXPECT_EQ(ch(1)->getEQGain(3), 12.0);

    // The high-pass slot has its own range, -48..0.
    dm->setEQGain(31, -30.0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampGain(1, 31), -30.0f);
    EXPECT_EQ(ampGain(2, 31), -30.0f);
    dm->setEQGain(31, 5.0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampGain(1, 31), 0.0f);
    EXPECT_EQ(ampGain(2, 31), 0.0f);

    // A drag through setEQBand clamps every band, the crossover included, to -12..+12.
    dm->setEQGain(31, -30.0);
    dm->setEQBand(2, 31, 80, -30.0, 0.7071067690849304, 2, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampGain(1, 31), -12.0f);
    EXPECT_EQ(ampGain(2, 31), -12.0f);
    EXPECT_EQ(ampFreq(1, 31), 80.0f);
    EXPECT_EQ(ampEnable(1, 31), 2.0f);
}

TEST_F(ModelTest, FrequencyEditsFollowTheEQMode)
{
    build();
    dm->selectChannel(4);
    dm->setEQChannels({ch(0), ch(4)});
    struct Case { int type; int band; int freq; float expected; bool signalled; };
    const Case cases[] = {
        {0, 5, 30000, 20000.0f, true},  // clamped to 20..20000
        {0, 5, 5, 20.0f, true},
        {0, 5, 700, 700.0f, true},
        {1, 5, 300, 700.0f, false},     // graphic EQ: bands 0..30 stay put
        {1, 31, 90, 90.0f, true},       // crossovers move in both modes
        {1, 32, 30000, 20000.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 band %2 freq %3").arg(c.type).arg(c.band).arg(c.freq).toStdString());
        dm->setEQType(EqMode(c.type));
        QSignalSpy changed(dm.get(), &DataManager::eqParamChanged);
        dm->setEQFrequency(c.band, c.freq, true);
        ASSERT_TRUE(settle());
        EXPECT_EQ(ampFreq(0, c.band), c.expected);
        EXPECT_EQ(ampFreq(4, c.band), c.expected);
        EXPECT_EQ(changed.count(), c.signalled ? 1 : 0);
    }
}

TEST_F(ModelTest, QEditIsRelativeAndWorksInBothModes)
{
    setAmpBand(0, 5, 1.0f, 63.0f, 2.0f, 8.5f);
    setAmpBand(4, 5, 1.0f, 400.0f, -3.0f, 5.8f);
    build();
    dm->selectChannel(4);
    dm->setEQChannels({ch(0), ch(4)});

    dm->setEQType(EqMode::GEQ);
    dm->setEQQValue(5, 6.8);  // +1.0
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampQ(0, 5), 9.0f);  // 9.5 clamped
    EXPECT_FLOAT_EQ(ampQ(4, 5), 6.8f);
    EXPECT_EQ(ampFreq(0, 5), 400.0f);  // the selected channel's frequency
    EXPECT_EQ(ampGain(0, 5), 2.0f);    // gains stay

    dm->setEQType(EqMode::PEQ);
    dm->setEQQValue(5, 0.1);  // -6.7: the selected channel stops at the lower limit
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(ampQ(0, 5), 2.3f);
    EXPECT_FLOAT_EQ(ampQ(4, 5), 0.7f);
}

TEST_F(ModelTest, SingleChannelBandEditSpreadsOverTheLinkGroup)
{
    setAmpBand(0, 5, 1.0f, 63.0f, 10.0f, 8.5f);
    build();
    dm->selectChannel(4);
    dm->setEQChannels({ch(0), ch(4)});
    QSignalSpy changed(dm.get(), &DataManager::eqParamChanged);

    // A channel outside the group drives nothing.
    const int before = amp.requestCount(CmdEQBand);
    dm->setEQBand(9, 5, 700, 4.0, 6.8, 1, true);
    dm->setEQBand(16, 5, 700, 4.0, 6.8, 1, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(amp.requestCount(CmdEQBand), before);

    // Parametric: gain and Q relative to the dragged channel, the frequency as given.
    dm->setEQBand(4, 5, 25000, 4.0, 6.8, 1, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(ampGain(0, 5), 12.0f);   // 14 clamped
    EXPECT_EQ(ampQ(0, 5), 9.0f);       // 9.5 clamped
    EXPECT_EQ(ampFreq(0, 5), 25000.0f);  // not clamped here
    EXPECT_EQ(ampGain(4, 5), 4.0f);
    EXPECT_FLOAT_EQ(ampQ(4, 5), 6.8f);

    // Graphic: each channel keeps its frequency and Q; the gain still moves.
    dm->setEQType(EqMode::GEQ);
    dm->setEQBand(4, 5, 900, 3.0, 2.0, 1, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampFreq(0, 5), 25000.0f);
    EXPECT_EQ(ampFreq(4, 5), 25000.0f);
    EXPECT_EQ(ampQ(0, 5), 9.0f);
    EXPECT_FLOAT_EQ(ampQ(4, 5), 6.8f);
    EXPECT_EQ(ampGain(0, 5), 11.0f);
    EXPECT_EQ(ampGain(4, 5), 3.0f);
}

TEST_F(ModelTest, ResetGivesFlatBandsAndLeavesTheCrossoversAlone)
{
    for (int c : {0, 4, 1}) {
        setAmpBand(c, 7, 0.0f, 150.0f, 3.0f, 2.0f);
        setAmpBand(c, 31, 2.0f, 80.0f, -20.0f, 0.7071067690849304f);
    }
    build();
    dm->selectChannel(4);
    dm->setEQChannels({ch(0), ch(4)});

    for (int type : {1, 0}) {
        SCOPED_TRACE(type);
        dm->setEQType(EqMode(type));
        QSignalSpy changed(dm.get(), &DataManager::eqParamChanged);
        dm->resetEQ();
        ASSERT_TRUE(settle());
        EXPECT_EQ(changed.count(), 1);
        for (int c : {0, 4}) {
            EXPECT_EQ(ampGain(c, 7), 0.0f);
            EXPECT_EQ(ampEnable(c, 7), 1.0f);
            // Graphic keeps frequency and Q; parametric goes back to the series and Q 3.
            EXPECT_EQ(ampFreq(c, 7), type == 1 ? 150.0f : 100.0f);
            EXPECT_EQ(ampQ(c, 7), type == 1 ? 2.0f : 3.0f);
            EXPECT_EQ(ampGain(c, 31), -20.0f);
            EXPECT_EQ(ampEnable(c, 31), 2.0f);
        }
        // Outside the group nothing changes.
        EXPECT_EQ(ampGain(1, 7), 3.0f);
        EXPECT_EQ(ampFreq(1, 7), 150.0f);
    }
}

TEST_F(ModelTest, EnableAndFilterTypeReachEveryLinkedChannel)
{
    build();
    dm->selectChannel(4);
    dm->setEQChannels({ch(0), ch(4)});
    QSignalSpy changed(dm.get(), &DataManager::eqParamChanged);
    dm->setEQEnabled(32, 3);      // low-pass slope code
    dm->setEQFilterType(32, 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(changed.count(), 2);
    for (int c : {0, 4}) {
        EXPECT_EQ(ampEnable(c, 32), 3.0f);
        EXPECT_EQ(amp.f32At(L().bandOffset(c, 32) + 16), 1.0f);
        EXPECT_EQ(ch(c)->getEQFilterType(32), 1);
    }
    EXPECT_EQ(ampEnable(1, 32), 0.0f);

    dm->setEQChannels({});
    dm->setEQEnabled(32, 1);
    dm->setEQGain(3, 5.0);
    dm->resetEQ();
    EXPECT_EQ(changed.count(), 2);  // nothing at all with an empty group
}

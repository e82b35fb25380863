#include "historyfixture.h"

#include "core/configmanger.h"
#include "core/timing.h"
#include "protocol/cmdcode.h"
#include "protocol/paramranges.h"
#include "protocol/tuningdifference.h"

#include <QTest>
#include <QtEndian>

#include <functional>

#include <cmath>
#include <functional>
#include <random>

namespace {

// Random edits of every kind the pages make, each a step of its own (a drag is several
// edits of one name). Filter types go to bands that are on: on a band that is off the
// amplifier is sent "on" while the tool keeps "off", so no image of the tool describes it.
class Editor
{
public:
    Editor(DataManager* dm, DSPDevice* dev, int outputs, int inputs, unsigned seed)
        : m_dm(dm), m_dev(dev), m_outputs(outputs), m_inputs(inputs), m_rng(seed)
    {
    }

    void step()
    {
        const int chn = pick(m_outputs);
        m_dm->setEQChannels({m_dm->channel(chn), m_dm->channel(pick(m_outputs))});
        m_dm->selectChannel(chn);
        const int band = pick(31);
        switch (pick(19)) {
        case 0:  // a drag: several gains of one band
            for (int i = 0; i < 4; ++i)
                m_dm->setEQGain(band, pick(24) - 12.0);
            break;
        case 1: m_dm->setEQFrequency(band, 20 + pick(19980)); break;
        case 2: m_dm->setEQQValue(band, 0.7 + pick(80) / 10.0); break;
        case 3: m_dm->setEQEnabled(31 + pick(2), double(pick(9))); break;
        case 4:
            if (m_dev->getEQEnabled(chn, band) != 0.0)
                m_dm->setEQFilterType(band, pick(5));
            break;
        case 5: m_dm->setChnBypass(chn, pick(2)); break;
        case 6: m_dm->setSwControl(chn, pick(2) ? 0 : 5); break;
        case 7: m_dm->setChnVolume(chn, -pick(80) / 2.0, pick(4) != 0); break;
        case 8: m_dm->setChnDelay(chn, pick(300) / 20.0, true); break;
        case 9: m_dm->shiftChnDelays({chn, pick(m_outputs)}, float(pick(5)) - 2.0f); break;
        case 10: m_dm->setChnPhase(chn, pick(2) * 180.0); break;
        case 11: m_dm->copyOutputSettings(chn, {pick(m_outputs), pick(m_outputs)}); break;
        case 12:  // an import: every band of the link group
            for (int b = 0; b < 31; ++b)
                m_dm->setEQBandValues(b, 30 + 600 * b, pick(24) - 12.0, 1.0 + pick(40) / 10.0, 1, pick(3));
            break;
        case 13: m_dm->setInputVolume(chn, pick(m_inputs), -pick(40)); break;
        case 14: m_dm->setInputEnableMask(chn, int(m_rng() & 0x3ff)); break;
        case 15: m_dm->setRelay(pick(m_inputs), pick(2)); break;
        case 16: m_dm->setSource(pick(5)); break;
        case 17: pick(2) ? m_dm->setSubChn(pick(5)) : m_dm->setSubGain(pick(11) / 10.0f); break;
        case 18:
            if (pick(2))
                m_dev->setMicVolume(float(pick(24) - 12));
            else
                m_dev->setMicEQGain(pick(7), float(pick(24) - 12));
            break;
        }
        m_dm->history()->commit();
    }

private:
    int pick(int n) { return n > 0 ? int(m_rng() % unsigned(n)) : 0; }

    DataManager* m_dm;
    DSPDevice* m_dev;
    int m_outputs;
    int m_inputs;
    std::mt19937 m_rng;
};

} // namespace

TEST_P(HistoryTest, UndoingEverythingRestoresTheAmplifierAndRedoingReturnsToTheEnd)
{
    build(GetParam());
    const unsigned seed = 20261215u + GetParam().productId;
    SCOPED_TRACE("seed " + std::to_string(seed));
    const QByteArray startImage = amp->image();
    const QByteArray startSub = amp->subMixBlock();

    Editor editor(dm.get(), dev, outputs(), inputs(), seed);
    for (int i = 0; i < 60; ++i)
        editor.step();
    ASSERT_TRUE(settle());
    const QByteArray endImage = amp->image();
    const QByteArray endSub = amp->subMixBlock();
    ASSERT_NE(endImage, startImage);
    const int steps = history->undoCount();
    EXPECT_GT(steps, 30);

    while (history->canUndo())
        ASSERT_TRUE(dm->undo());
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp->image(), startImage);
    EXPECT_EQ(amp->subMixBlock(), startSub);
    EXPECT_EQ(dev->paramImage(), startImage) << "the tool's copy follows";

    EXPECT_EQ(history->redoCount(), steps);
    while (history->canRedo())
        ASSERT_TRUE(dm->redo());
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp->image(), endImage);
    EXPECT_EQ(amp->subMixBlock(), endSub);
}

TEST_P(HistoryTest, ABSwitchLeavesTheAmplifierHoldingExactlyTheSlot)
{
    build(GetParam());
    const unsigned seed = 7u + GetParam().productId;
    SCOPED_TRACE("seed " + std::to_string(seed));
    TuningSlots* ab = dm->abSlots();
    ASSERT_TRUE(ab->store(TuningSlots::A));
    const QByteArray imageA = amp->image();
    const QByteArray subA = amp->subMixBlock();

    Editor editor(dm.get(), dev, outputs(), inputs(), seed);
    for (int i = 0; i < 30; ++i)
        editor.step();
    ASSERT_TRUE(settle());
    const int requestsBefore = amp->totalRequests();
    ASSERT_TRUE(ab->store(TuningSlots::B));
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp->totalRequests(), requestsBefore) << "storing a slot never writes the amplifier";
    const QByteArray imageB = amp->image();
    const QByteArray subB = amp->subMixBlock();
    ASSERT_NE(imageA, imageB);

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(ab->toggle());
        ASSERT_TRUE(settle());
        EXPECT_EQ(ab->active(), TuningSlots::A);
        EXPECT_EQ(amp->image(), imageA);
        EXPECT_EQ(amp->subMixBlock(), subA);
        ASSERT_TRUE(ab->toggle());
        ASSERT_TRUE(settle());
        EXPECT_EQ(amp->image(), imageB);
        EXPECT_EQ(amp->subMixBlock(), subB);
    }
    // a switch is a step of its own
    EXPECT_EQ(history->undoName(), QStringLiteral("Switch to B"));
    ASSERT_TRUE(dm->undo());
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp->image(), imageA);
}

// The compare reads the amplifier as its load does: a product that loads its default scene
// position is compared with that scene (not with a whole-image read it never loads from),
// and the read leaves the tool's copy and its saved scene alone.
TEST_P(HistoryTest, CompareReadsTheAmplifierTheWayItsLoadDoes)
{
    build(GetParam());
    ASSERT_TRUE(settle());
    const bool fromScene = GetParam().productId == 0x0102;
    const StandinLayout& L = amp->layout();
    amp->setF32At(L.channelOffset(2), -7.5f);                 // the live image's CH03 gain
    QByteArray scene = amp->scene(0);                         // the default position's CH05 gain
    qToLittleEndian<float>(-3.0f, scene.data() + L.channelOffset(4));
    amp->setScene(0, scene);
    const QByteArray tool = dev->paramImage();
    amp->resetCounters();
    QStringList diff;
    ASSERT_TRUE(dm->compareWithAmplifier(&diff));
    EXPECT_EQ(diff, QStringList{fromScene ? "CH05 gain: tool 0.0 dB, amplifier -3.0 dB"
                                          : "CH03 gain: tool 0.0 dB, amplifier -7.5 dB"})
        << diff.join('\n').toStdString();
    EXPECT_EQ(amp->requestCount(CmdReadParams) > 0, !fromScene);
    EXPECT_EQ(amp->requestCount(CmdReadDeviceBlock) > 0, fromScene);
    EXPECT_EQ(dev->paramImage(), tool);
    if (fromScene)
        EXPECT_FALSE(dev->isModified()) << "the compare's scene read is no transfer of the tool's scene";
}

INSTANTIATE_TEST_SUITE_P(Products, HistoryTest, ::testing::ValuesIn(kProducts),
                         [](const ::testing::TestParamInfo<Product>& i) {
                             return std::string(i.param.productId == 0x0103 ? "I16O16"
                                                : i.param.productId == 0x0101 ? "I8O12"
                                                                               : "I8O12Scene");
                         });

class HistoryRulesTest : public HistoryTest
{
protected:
    void SetUp() override { build(kProducts[0]); }
    // Output channel records the amplifier has received so far.
    int outputRecords() const { return amp->requestCount(0x20000009); }
};

TEST_F(HistoryRulesTest, OneGestureIsOneNamedStepAndUndoSendsOnlyTheRecordItChanged)
{
    ASSERT_TRUE(!history->canUndo());
    dm->setChnVolume(2, -3.0, true);  // a wheel burst on CH03's gain
    dm->setChnVolume(2, -5.0, true);
    dm->setChnVolume(2, -7.5, true);
    EXPECT_EQ(history->undoName(), QStringLiteral("CH03 gain 0.0 → -7.5 dB"));
    dm->setChnPhase(4, 180.0);        // another control closes the burst
    history->commit();
    EXPECT_EQ(history->undoCount(), 2);
    EXPECT_EQ(history->undoName(), QStringLiteral("CH05 phase 0° → 180°"));
    ASSERT_TRUE(settle());

    const int before = outputRecords();
    ASSERT_TRUE(dm->undo());
    ASSERT_TRUE(dm->undo());
    ASSERT_TRUE(settle());
    EXPECT_EQ(outputRecords() - before, 2) << "one record per step back";
    EXPECT_EQ(amp->requestCount(0x20000005), 0) << "no EQ band was sent";
    EXPECT_EQ(dev->getChnVolume(2), 0.0);
    EXPECT_EQ(history->redoName(), QStringLiteral("CH03 gain 0.0 → -7.5 dB"));

    // a new edit drops what could be redone
    dm->setChnDelay(0, 1.0, false);
    history->commit();
    EXPECT_FALSE(history->canRedo());
}

TEST_F(HistoryRulesTest, AQuietMomentEndsAStepAndALinkGroupEditIsOne)
{
    dm->setEQChannels({dm->channel(0), dm->channel(1), dm->channel(2)});
    dm->selectChannel(0);
    dm->setEQGain(4, 6.0);
    ASSERT_TRUE(TestEnv::waitFor([&] { return history->undoCount() == 1; }));
    EXPECT_EQ(history->undoName(), QStringLiteral("CH01+CH02+CH03 EQ band 5 gain 0.0 → 6.0 dB"));
    dm->setEQGain(4, 3.0);  // same name, but after the quiet moment: a step of its own
    history->commit();
    EXPECT_EQ(history->undoCount(), 2);
    ASSERT_TRUE(dm->undo());
    ASSERT_TRUE(settle());
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(dev->getEQGain(c, 4), 6.0) << "CH" << c + 1;
}

// A press opens a gesture: pauses longer than the quiet moment and edits of other names stay
// in its one step, named by the first edit; after the release the quiet moment rules again.
TEST_F(HistoryRulesTest, AGestureIsOneStepHoweverLongItPauses)
{
    dm->selectChannel(0);
    history->beginGesture();
    history->beginGesture();  // a press seen twice on its way to the control
    dm->setEQGain(4, 2.0);
    QTest::qWait(Timing::ms(EditHistory::kQuietMs) * 3);
    dm->setEQGain(4, 5.0);
    dm->setChnDelay(0, 1.0, false);
    EXPECT_EQ(history->undoCount(), 0) << "still open while the button is held";
    history->endGesture();
    ASSERT_EQ(history->undoCount(), 1);
    EXPECT_EQ(history->undoName(), QStringLiteral("Gain EQ Band 5 CH01"));

    dm->setEQGain(4, 7.0);
    ASSERT_TRUE(TestEnv::waitFor([&] { return history->undoCount() == 2; })) << "the quiet moment again";
    ASSERT_TRUE(dm->undo());
    ASSERT_TRUE(dm->undo());
    ASSERT_TRUE(settle());
    EXPECT_EQ(dev->getEQGain(0, 4), 0.0);
    EXPECT_EQ(dev->getChnDelay(0), 0.0);
}

// A follow-up the program makes a moment after an edit joins that edit's step, even when the
// quiet moment has closed it meanwhile; once anything else has happened it is a step of its own.
TEST_F(HistoryRulesTest, AFollowUpJoinsTheStepItFollowsUnlessSomethingCameBetween)
{
    struct Case { const char* between; bool otherEdit; int steps; };
    const Case cases[] = {{"the quiet moment", false, 1}, {"a click on another control", true, 3}};
    for (const Case& c : cases) {
        const int source = dm->getSource();
        const int sub = dm->getSubChn();
        const int base = history->undoCount();
        dm->setSource(source == 3 ? 1 : 3);
        ASSERT_TRUE(TestEnv::waitFor([&] { return history->undoCount() == base + 1; })) << c.between;
        if (c.otherEdit) {
            history->beginGesture();
            dm->setChnPhase(4, dev->getChnPhase(4) == 0 ? 180.0 : 0.0);
            history->endGesture();
        }
        {
            const EditHistory::Action followUp(history, true);
            dm->setSubChn(sub == 0 ? 2 : 0);
        }
        history->commit();
        ASSERT_EQ(history->undoCount(), base + c.steps) << c.between;
        // the source and the sub channel together keep the action's name
    EXPECT_EQ(history->undoName().startsWith("Sub mix channel "), c.otherEdit) << history->undoName().toStdString();
    EXPECT_EQ(history->undoName() == "Source", !c.otherEdit) << history->undoName().toStdString();
        ASSERT_TRUE(dm->undo());
        ASSERT_TRUE(settle());
        EXPECT_EQ(dm->getSubChn(), sub) << c.between;
        EXPECT_EQ(dm->getSource() == source, !c.otherEdit) << c.between;
    }
}

// A load that brings other values than the tool's is a step under the operation's name, and
// its undo gives the amplifier back the values it had; one that brings the same values keeps
// the history untouched.
TEST_F(HistoryRulesTest, ALoadIsAStepWhenItChangesValuesAndKeepsTheHistoryWhenNot)
{
    const int gain3 = ImageLayout::i16o16().record(2) + OutputHead::Volume;
    struct Case
    {
        const char* what;
        bool changeBehind;                    // the amplifier's CH03 gain moves behind the tool's back
        std::function<void(DataManager*)> load;
        const char* step;                     // the load's step, or null when there is none
    };
    const Case cases[] = {
        {"a reload of equal values", false, [](DataManager* d) { d->loadDspConfigs(); }, nullptr},
        {"a reload of other values", true, [](DataManager* d) { d->loadDspConfigs(); }, "Reload"},
        {"a scene recall", true,
         [](DataManager* d) {
             ASSERT_TRUE(d->loadScene(1));
             d->loadDspConfigs();
         },
         "Scene Recall 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dm->setChnVolume(1, -4.0, true);
        history->commit();
        ASSERT_TRUE(settle());
        const int steps = history->undoCount();
        const QStringList names = history->stepNames();
        if (c.changeBehind) {
            QByteArray scene = amp->image().left(amp->layout().sceneSize);
            amp->setF32At(gain3, -9.5f);
            scene.replace(gain3, 4, amp->readImage(gain3, 4));
            amp->setScene(1, scene);
            amp->setPresenceMask(3);
        }
        QSignalSpy mix(dm.get(), &DataManager::mixChnLoad);
        c.load(dm.get());
        ASSERT_TRUE(TestEnv::waitFor([&] { return mix.count() > 0; }));
        EXPECT_EQ(dev->getChnVolume(2), c.changeBehind ? -9.5 : 0.0);
        if (!c.step) {
            EXPECT_EQ(history->stepNames(), names) << "the history is kept";
            continue;
        }
        ASSERT_EQ(history->undoCount(), steps + 1);
        EXPECT_EQ(history->undoName(), QString::fromUtf8(c.step));
        ASSERT_TRUE(dm->undo());
        ASSERT_TRUE(settle());
        EXPECT_EQ(dev->getChnVolume(2), 0.0);
        EXPECT_EQ(amp->readImage(gain3, 4), dev->paramImage().mid(gain3, 4)) << "the amplifier follows";
        EXPECT_EQ(dev->getChnVolume(1), -4.0) << "the edit before the load stays";
        ASSERT_TRUE(dm->redo());
        ASSERT_TRUE(settle());
        EXPECT_EQ(dev->getChnVolume(2), -9.5);
        amp->setF32At(gain3, 0.0f);  // back to the start for the next case
        dm->setChnVolume(2, 0.0, true);
        history->commit();
    }
}

// Unplugged, undo and redo cannot move the amplifier and are off; plugged in again with the
// values the tool knew, the history goes on; with values changed meanwhile, the replug is a
// step.
TEST_F(HistoryRulesTest, AReplugKeepsTheHistoryAndUndoIsOffWhileUnplugged)
{
    const int gain5 = ImageLayout::i16o16().record(4) + OutputHead::Volume;
    for (const bool changeWhileAway : {false, true}) {
        SCOPED_TRACE(changeWhileAway ? "changed while unplugged" : "same values");
        const int steps = history->undoCount();
        dm->setChnVolume(3, changeWhileAway ? -8.0 : -6.0, true);  // still open when unplugged
        ASSERT_TRUE(settle());
        amp->unplug();
        ASSERT_TRUE(TestEnv::waitFor([&] { return !dev->isOpen(); }));
        EXPECT_EQ(history->undoCount(), steps + 1) << "the unplug closed the open step";
        const QStringList names = history->stepNames();
        EXPECT_FALSE(history->canUndo());
        EXPECT_FALSE(dm->undo());
        EXPECT_EQ(dev->getChnVolume(3), changeWhileAway ? -8.0 : -6.0) << "a refused undo changes nothing";
        if (changeWhileAway)
            amp->setF32At(gain5, -12.0f);
        QSignalSpy mix(dm.get(), &DataManager::mixChnLoad);
        amp->plug();
        ASSERT_TRUE(TestEnv::waitFor([&] { return dev->isParamLoaded() && mix.count() > 0; }, 10000));
        ASSERT_TRUE(history->canUndo());
        if (!changeWhileAway) {
            EXPECT_EQ(history->stepNames(), names);
            EXPECT_EQ(names.last(), QStringLiteral("CH04 gain 0.0 → -6.0 dB"));
            continue;
        }
        ASSERT_EQ(history->stepNames().size(), names.size() + 1);
        EXPECT_EQ(history->undoName(), QStringLiteral("Reconnect"));
        ASSERT_TRUE(dm->undo());
        ASSERT_TRUE(settle());
        EXPECT_EQ(amp->readImage(gain5, 4), dev->paramImage().mid(gain5, 4));
        EXPECT_EQ(dev->getChnVolume(4), 0.0);
    }
}

// A step that changes one parameter is named by it and its values, on one output or alike on
// several; a step of several parameters keeps the action's name.
TEST_F(HistoryRulesTest, StepNamesCarryTheValues)
{
    struct Case
    {
        const char* name;
        std::function<void(DataManager*, EditHistory*)> edit;
    };
    const Case cases[] = {
        {"CH03 gain -7.5 → -3.0 dB",
         [](DataManager* d, EditHistory* h) {
             d->setChnVolume(2, -7.5, true);
             h->commit();
             d->setChnVolume(2, -5.0, true);  // a key run: the name has its first and last value
             d->setChnVolume(2, -3.0, true);
         }},
        {"CH01+CH02 gain 0.0 → -0.3 dB",
         [](DataManager* d, EditHistory* h) {
             const EditHistory::Action linked(h);
             d->setChnVolume(0, -0.3, true);
             d->setChnVolume(1, -0.3, true);
         }},
        {"CH05 phase 0° → 180°", [](DataManager* d, EditHistory*) { d->setChnPhase(4, 180.0); }},
        {"CH06 delay 0.00 → 1.25 ms", [](DataManager* d, EditHistory*) { d->setChnDelay(5, 1.25, false); }},
        {"Delay Group",  // one parameter, but moved from different values
         [](DataManager* d, EditHistory* h) {
             d->setChnDelay(6, 1.0, false);
             h->commit();
             d->shiftChnDelays({6, 7}, 0.5f);
         }},
        {"Copy Settings",
         [](DataManager* d, EditHistory*) {
             d->setChnPhase(9, 180.0);
             d->setChnVolume(9, -6.0, true);
             d->history()->commit();
             d->copyOutputSettings(9, {10});
         }},
    };
    for (const Case& c : cases) {
        c.edit(dm.get(), history);
        const QString open = history->undoName();
        history->commit();
        EXPECT_EQ(history->undoName(), QString::fromUtf8(c.name));
        EXPECT_EQ(open, history->undoName()) << c.name << ": the menu names it while the step is open";
        EXPECT_EQ(history->stepNames().constLast(), QString::fromUtf8(c.name));
    }
}

// The compare of a marked image names what it shows (roles, slopes, characteristics and
// sources by name, values with their units), and values that differ below the usual
// precision get as many more decimals as tell them apart; values that read the same to the
// amplifier (0 and -0) are no difference.
TEST_F(HistoryRulesTest, CompareShowsNamesAndUnitsAndNeverTwoEqualNumbers)
{
    dm->setChnVolume(4, -7.5, true);
    ASSERT_TRUE(settle());
    const StandinLayout& L = amp->layout();
    amp->setU32At(L.deviceField(L.dbSource), 4);                                  // USB on this model
    amp->setU32At(L.channelOffset(1) + L.speakerType, 17);                         // CH02 SUB1
    amp->setF32At(L.bandOffset(2, 31), 1.0f);                                      // CH03 HP 6 dB/oct
    amp->setF32At(L.bandOffset(2, 31) + 12, float(CrossoverQ::Base + CrossoverQ::Step));  // Bessel
    amp->setF32At(L.channelOffset(4), std::nextafter(-7.5f, 0.0f));               // CH05 -7.4999995
    amp->setF32At(L.channelOffset(5) + 4, -0.0f);                                  // CH06 delay -0
    QStringList diff;
    ASSERT_TRUE(dm->compareWithAmplifier(&diff));
    EXPECT_EQ(diff, (QStringList{"Source: tool HIGH-IN, amplifier USB",
                                 "CH02 speaker role: tool FR TW, amplifier SUB1",
                                 "CH03 high-pass slope: tool off, amplifier 6 dB/oct",
                                 "CH03 high-pass characteristic: tool Butterworth, amplifier Bessel",
                                 "CH05 gain: tool -7.5000000 dB, amplifier -7.4999995 dB"}))
        << diff.join('\n').toStdString();
}

TEST_F(HistoryRulesTest, CompareListsTheDifferencesAndEitherSideCanWin)
{
    QStringList diff;
    ASSERT_TRUE(dm->compareWithAmplifier(&diff));
    EXPECT_TRUE(diff.isEmpty()) << diff.join('\n').toStdString();

    dm->setChnVolume(2, -7.5, true);
    ASSERT_TRUE(settle());
    amp->setF32At(amp->layout().channelOffset(2), 0.0f);           // the amplifier lost it
    amp->setF32At(amp->layout().bandOffset(5, 31) + 4, 120.0f);    // and has a high-pass of its own
    const QByteArray toolBefore = dev->paramImage();
    ASSERT_TRUE(dm->compareWithAmplifier(&diff));
    EXPECT_EQ(dev->paramImage(), toolBefore) << "the read leaves the tool's copy alone";
    EXPECT_EQ(diff, (QStringList{"CH03 gain: tool -7.5 dB, amplifier 0.0 dB",
                                 "CH06 high-pass frequency: tool 20 Hz, amplifier 120 Hz"}));

    ASSERT_TRUE(dm->sendToolValues());
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp->f32At(amp->layout().channelOffset(2)), -7.5f);
    EXPECT_EQ(amp->f32At(amp->layout().bandOffset(5, 31) + 4), 20.0f);
    EXPECT_FALSE(dm->sendToolValues()) << "a choice needs a compare before it";

    amp->setF32At(amp->layout().channelOffset(7) + 4, 3.5f);       // CH08 delay on the amplifier
    ASSERT_TRUE(dm->compareWithAmplifier(&diff));
    EXPECT_EQ(diff, QStringList{"CH08 delay: tool 0.00 ms, amplifier 3.50 ms"});
    ASSERT_TRUE(dm->takeAmplifierValues());
    EXPECT_EQ(dev->getChnDelay(7), 3.5);
    // taking them is a step: its undo gives the amplifier the tool's values back
    EXPECT_EQ(history->undoName(), QStringLiteral("Take Amplifier Values"));
    ASSERT_TRUE(dm->undo());
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp->f32At(amp->layout().channelOffset(7) + 4), 0.0f);
    EXPECT_EQ(dev->getChnDelay(7), 0.0);
}

// Bytes no live command sets are a difference too, named with what would set them.
TEST_F(HistoryRulesTest, CompareListsWhatNoLiveCommandSetsApart)
{
    amp->setDefaultScene(3);
    amp->setPresenceMask(0x9);
    QStringList diff;
    ASSERT_TRUE(dm->compareWithAmplifier(&diff));
    EXPECT_EQ(diff, (QStringList{"Default scene position differs: set the default scene",
                                 "Stored scenes differs: write or delete a scene"}))
        << diff.join('\n').toStdString();
}

// One line is sent or taken alone: the command that carries it carries its neighbours in
// the record too, and those keep the values each side had.
TEST_F(HistoryRulesTest, CompareSendsOrTakesSingleLines)
{
    dm->setChnVolume(2, -7.5, true);
    ASSERT_TRUE(settle());
    const StandinLayout& L = amp->layout();
    amp->setF32At(L.channelOffset(2), 0.0f);
    amp->setF32At(L.channelOffset(2) + 4, 2.5f);                 // CH03 delay, same record
    amp->setF32At(L.bandOffset(5, 31) + 4, 120.0f);              // CH06 high-pass
    TuningDifference d;
    ASSERT_TRUE(dm->compareWithAmplifier(&d));
    ASSERT_EQ(d.lines.size(), 3);
    ASSERT_EQ(d.lines[0].label(), QStringLiteral("CH03 gain"));
    ASSERT_EQ(d.lines[2].label(), QStringLiteral("CH06 high-pass frequency"));

    ASSERT_TRUE(dm->sendToolValues(QList<TuningLine>{d.lines[0]}));
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp->f32At(L.channelOffset(2)), -7.5f);
    EXPECT_EQ(amp->f32At(L.channelOffset(2) + 4), 2.5f) << "the amplifier keeps its delay";

    ASSERT_TRUE(dm->takeAmplifierValues(QList<TuningLine>{d.lines[2]}));
    EXPECT_EQ(dev->getEQFrequency(5, 31), 120);
    EXPECT_EQ(dm->getChnVolume(2), -7.5);
    EXPECT_EQ(dev->getChnDelay(2), 0.0) << "the tool keeps its delay";
    ASSERT_TRUE(settle());

    QStringList left;
    ASSERT_TRUE(dm->compareWithAmplifier(&left));
    EXPECT_EQ(left, QStringList{"CH03 delay: tool 0.00 ms, amplifier 2.50 ms"});
}

// ---- A/B -------------------------------------------------------------------------------------

// A/B as tuners use it: an edit made while a slot is shown stays in that slot, the label names
// what the amplifier holds after an undo, a copy lands on the amplifier when it is the shown
// slot, and a mark tells that the shown slot changed since it was stored.
TEST_F(HistoryRulesTest, ABSlotsFollowEditsAndTheLabelFollowsTheAmplifier)
{
    TuningSlots* ab = dm->abSlots();
    const StandinLayout& L = amp->layout();
    auto ampGain = [&](int chn) { return amp->f32At(L.channelOffset(chn)); };
    ASSERT_TRUE(ab->store(TuningSlots::A));                       // A: CH03 0 dB
    dm->setChnVolume(2, -7.5, true);
    history->commit();
    EXPECT_TRUE(ab->shownDiffers()) << "A was stored before the edit";
    ASSERT_TRUE(ab->store(TuningSlots::B));                       // B: CH03 -7.5 dB
    EXPECT_FALSE(ab->shownDiffers());

    dm->setChnVolume(4, -3.0, true);                             // edited while B is shown
    history->commit();
    ASSERT_TRUE(ab->toggle());                                    // to A
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampGain(2), 0.0f);
    EXPECT_EQ(ampGain(4), 0.0f);
    ASSERT_TRUE(ab->toggle());                                    // back to B: the edit is there
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampGain(2), -7.5f);
    EXPECT_EQ(ampGain(4), -3.0f);
    EXPECT_EQ(ab->active(), TuningSlots::B);

    ASSERT_TRUE(dm->undo());                                      // "Undo Switch to B"
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampGain(4), 0.0f);
    EXPECT_EQ(ab->active(), TuningSlots::A) << "the label names what the amplifier holds";
    ASSERT_TRUE(dm->redo());
    ASSERT_TRUE(settle());
    EXPECT_EQ(ab->active(), TuningSlots::B);

    // B is shown: copying A over it moves the amplifier to A's values, as one step.
    ASSERT_TRUE(ab->copy(TuningSlots::A, TuningSlots::B));
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampGain(2), 0.0f);
    EXPECT_EQ(history->undoName(), QStringLiteral("Copy A to B"));
    // B shown and edited: copying it to A takes the edit along and leaves the amplifier be.
    dm->setChnVolume(7, -1.5, true);
    history->commit();
    ASSERT_TRUE(settle());
    const int requests = amp->totalRequests();
    ASSERT_TRUE(ab->copy(TuningSlots::B, TuningSlots::A));
    ASSERT_TRUE(ab->toggle());
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp->totalRequests(), requests) << "A holds what the amplifier holds: nothing to send";
    EXPECT_EQ(ab->active(), TuningSlots::A);
}

// The slots belong to one amplifier: another unit of the same model (other stored scenes)
// is not given them; the first unit has them back, and after a restart they are sent only
// when the user agrees.
TEST_F(HistoryRulesTest, ABSlotsAreKeptPerAmplifierAndNeverSentToAnotherUnit)
{
    // The settings store the slots are kept in.
    const bool ownConfig = !ConfigManger::instance();
    if (ownConfig)
        ConfigManger::createInstance(nullptr);
    TuningSlots* ab = dm->abSlots();
    dm->setChnVolume(2, -7.5, true);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(ab->store(TuningSlots::A));
    dm->setChnVolume(2, -1.0, true);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(ab->store(TuningSlots::B));

    StandinAmp second(configFor(kProducts[0]));
    second.setPresenceMask(0x3);                                  // another car's scenes
    struct Unregister
    {
        StandinBackend& backend;
        StandinAmp* amp;
        ~Unregister() { backend.removeAmp(amp); }
    } unregister{backend, &second};
    auto waitLoaded = [&](const std::function<void()>& plug) {
        QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
        plug();
        return TestEnv::waitFor([&] { return loaded.count() > 0 && dev->isParamLoaded(); }, 10000);
    };
    amp->unplug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return !dev->isOpen(); }));
    ASSERT_TRUE(waitLoaded([&] { backend.addAmp(&second); }));
    EXPECT_FALSE(ab->has(TuningSlots::A));
    EXPECT_FALSE(ab->toggle());
    ASSERT_TRUE(settle());
    EXPECT_EQ(second.f32At(second.layout().channelOffset(2)), 0.0f) << "the first car's gain";

    second.unplug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return !dev->isOpen(); }));
    ASSERT_TRUE(waitLoaded([&] { amp->plug(); }));
    ASSERT_TRUE(ab->has(TuningSlots::A)) << "the first unit's slots are kept for it";
    EXPECT_EQ(ab->active(), TuningSlots::B) << "it holds B's values";

    // A restart: the slots come back from the settings store; without the user's yes (no
    // prompt answers here) nothing is sent.
    dm.reset();
    dm.reset(DataManager::createInstance(nullptr));
    ASSERT_TRUE(TestEnv::waitFor([&] { return dm->currentDevice() && dm->currentDevice()->isParamLoaded(); }));
    ab = dm->abSlots();
    ASSERT_TRUE(ab->has(TuningSlots::A));
    EXPECT_EQ(ab->active(), TuningSlots::B);
    const int requests = amp->totalRequests();
    EXPECT_FALSE(ab->recall(TuningSlots::A));
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp->totalRequests(), requests);
    ab->forget();
    if (ownConfig)
        delete ConfigManger::instance();
}

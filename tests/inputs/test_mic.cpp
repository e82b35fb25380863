// The MIC page: levels in half-dB steps, the switch, the five EQ bands and the filters,
// all against what the stand-in amplifier keeps.
#include "inputsfixture.h"

#include "model/edithistory.h"

#include "ui/outputs/frequencyconfigbox.h"

#include <QButtonGroup>

namespace {
constexpr int kMicOnWord = 12;
constexpr int kLevelWord[MicConfPanel::RowCount] = {13, 14, 15, 16};
int filterWord(int f, int index) { return 17 + 5 * f + index; }
} // namespace

// A value from the device is clamped by it to +-12 dB; the page shows it within its own
// ranges (+-12 for volume and echo, +-10 for treble and bass).
TEST_F(InputsTest, MicLevelsAreClampedAndShown)
{
    struct Case { int row; float value; float stored; double spin; int slider; };
    const Case cases[] = {
        {MicConfPanel::Volume, 15.0f, 12.0f, 12.0, 24},
        {MicConfPanel::Bass, -20.0f, -12.0f, -10.0, -20},
        {MicConfPanel::Treble, 12.0f, 12.0f, 10.0, 20},
        {MicConfPanel::Echo, -3.7f, -3.7f, -3.7, -7},
    };
    start();
    for (const Case& c : cases) {
        switch (c.row) {
        case MicConfPanel::Volume: dev()->setMicVolume(c.value); break;
        case MicConfPanel::Echo: dev()->setMicEcho(c.value); break;
        case MicConfPanel::Treble: dev()->setMicTreble(c.value); break;
        default: dev()->setMicBass(c.value); break;
        }
        ASSERT_TRUE(settleAll());
        EXPECT_FLOAT_EQ(blockF32(kLevelWord[c.row]), c.stored) << c.row;
        EXPECT_DOUBLE_EQ(micConf()->spinBox(c.row)->value(), c.spin) << c.row;
        EXPECT_EQ(micConf()->slider(c.row)->value(), c.slider) << c.row;
    }
}

// A microphone edit made while another step is still open is a step of its own: one undo
// takes back the microphone and leaves the step before alone.
TEST_F(InputsTest, AMicEditIsAnUndoStepOfItsOwn)
{
    struct Case { const char* name; int word; std::function<void(DSPDevice*)> edit; };
    const Case cases[] = {
        {"Microphone volume 0.0 → -6.5 dB", kLevelWord[MicConfPanel::Volume], [](DSPDevice* d) { d->setMicVolume(-6.5f); }},
        {"Microphone EQ band 3 gain 0.0 → 4.5 dB", filterWord(2, 2), [](DSPDevice* d) { d->setMicEQGain(2, 4.5f); }},
    };
    start();
    EditHistory* history = dm->history();
    for (const Case& c : cases) {
        const float micBefore = blockF32(c.word);
        const int steps = history->undoCount();
        dm->setChnVolume(2, -6.0 - steps, true);  // still open when the microphone changes
        c.edit(dev());
        history->commit();
        ASSERT_TRUE(settleAll());
        ASSERT_NE(blockF32(c.word), micBefore) << c.name;
        EXPECT_EQ(history->undoCount(), steps + 2) << c.name;
        EXPECT_EQ(history->undoName(), QString::fromUtf8(c.name));
        ASSERT_TRUE(dm->undo());
        ASSERT_TRUE(settleAll());
        EXPECT_EQ(blockF32(c.word), micBefore) << c.name;
        EXPECT_EQ(dev()->getChnVolume(2), -6.0 - steps) << c.name;
    }
}

// Slider in half-dB steps, spin box in dB; each row sends only its own value.
TEST_F(InputsTest, MicLevelEditsReachTheAmplifier)
{
    start();
    window->mainPanel()->doCurrentPageChanged(6);
    struct Case { int row; bool slider; double v; float sent; };
    const Case cases[] = {
        {MicConfPanel::Volume, true, -7, -3.5f},
        {MicConfPanel::Echo, false, 4.5, 4.5f},
        {MicConfPanel::Treble, true, 20, 10.0f},
        {MicConfPanel::Bass, false, -2.0, -2.0f},
    };
    for (const Case& c : cases) {
        if (c.slider)
            micConf()->slider(c.row)->setValue(int(c.v));
        else
            micConf()->spinBox(c.row)->setValue(c.v);
        ASSERT_TRUE(settleAll());
        EXPECT_FLOAT_EQ(blockF32(kLevelWord[c.row]), c.sent) << c.row;
        // The other control of the row follows.
        EXPECT_DOUBLE_EQ(micConf()->spinBox(c.row)->value(), double(c.sent));
        EXPECT_EQ(micConf()->slider(c.row)->value(), int(2 * c.sent));
    }
    EXPECT_FLOAT_EQ(blockF32(kLevelWord[MicConfPanel::Volume]), -3.5f);

    stop();
    restart();
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(micConf()->spinBox(c.row)->value(), double(c.sent)) << c.row;
}

TEST_F(InputsTest, MuteSendsTheRecordWithTheLevels)
{
    start(StandinConfig(), [&] {
        setBlockI32(kMicOnWord, 1);
        setBlockF32(13, 3.0f);
        setBlockF32(16, -4.5f);
    });
    QPushButton* mute = micConf()->muteButton();
    EXPECT_FALSE(mute->isChecked());
    amp->resetCounters();
    QTest::mouseClick(mute, Qt::LeftButton);
    ASSERT_TRUE(settleAll());
    EXPECT_TRUE(mute->isChecked());
    const QByteArray p = amp->lastPayload(StandinCmd::MicSettings);
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(payloadI32(p, 0), 0);
    EXPECT_FLOAT_EQ(payloadF32(p, 1), 3.0f);
    EXPECT_FLOAT_EQ(payloadF32(p, 4), -4.5f);
    EXPECT_EQ(blockI32(kMicOnWord), 0);

    QTest::mouseClick(mute, Qt::LeftButton);
    ASSERT_TRUE(settleAll());
    EXPECT_FALSE(mute->isChecked());
    EXPECT_EQ(blockI32(kMicOnWord), 1);
    EXPECT_EQ(amp->requestCount(StandinCmd::MicSettings), 2);

    // The button shows what the amplifier holds.
    setBlockI32(kMicOnWord, 0);
    stop();
    restart();
    EXPECT_TRUE(micConf()->muteButton()->isChecked());
}

// Band gain: |x| < 0.1 is sent and shown as 0; the slider is in tenths of a dB.
TEST_F(InputsTest, MicBandEdits)
{
    start();
    window->mainPanel()->doCurrentPageChanged(6);
    MicEQPanel* eq = micEQ();

    emit eq->gainBox(2)->valueChanged(0.05);
    ASSERT_TRUE(settleAll());
    EXPECT_FLOAT_EQ(blockF32(filterWord(2, 2)), 0.0f);
    EXPECT_DOUBLE_EQ(eq->gainBox(2)->value(), 0.0);
    EXPECT_EQ(eq->gainSlider(2)->value(), 0);

    eq->gainSlider(3)->setValue(-37);
    ASSERT_TRUE(settleAll());
    EXPECT_FLOAT_EQ(blockF32(filterWord(3, 2)), -3.7f);
    EXPECT_DOUBLE_EQ(eq->gainBox(3)->value(), -3.7);

    eq->gainBox(4)->setValue(2.45);   // one decimal: 2.5
    ASSERT_TRUE(settleAll());
    EXPECT_FLOAT_EQ(blockF32(filterWord(4, 2)), 2.5f);
    EXPECT_EQ(eq->gainSlider(4)->value(), 25);

    eq->freqBox(1)->setValue(250);
    eq->qBox(0)->setValue(4.2);
    ASSERT_TRUE(settleAll());
    EXPECT_FLOAT_EQ(blockF32(filterWord(1, 1)), 250.0f);
    EXPECT_FLOAT_EQ(blockF32(filterWord(0, 3)), 4.2f);
    // The filter's own first word goes with the edit; the type word of a band is 0 (the
    // stand-in keeps no type word, so the request itself is looked at).
    EXPECT_FLOAT_EQ(blockF32(filterWord(1, 0)), 1.0f);
    QByteArray sent;
    for (const StandinAmp::Request& r : amp->requestLog())
        if (r.command == StandinCmd::MicEQBand && payloadI32(r.payload, 1) == 1)
            sent = r.payload;
    ASSERT_EQ(sent.size(), 48);
    EXPECT_EQ(payloadI32(sent, 0), 0);
    EXPECT_FLOAT_EQ(payloadF32(sent, 4), 1.0f);
    EXPECT_FLOAT_EQ(payloadF32(sent, 5), 250.0f);
    EXPECT_FLOAT_EQ(payloadF32(sent, 8), 0.0f);

    stop();
    restart();
    eq = micEQ();
    EXPECT_DOUBLE_EQ(eq->gainBox(3)->value(), -3.7);
    EXPECT_EQ(eq->gainSlider(3)->value(), -37);
    EXPECT_DOUBLE_EQ(eq->freqBox(1)->value(), 250.0);
    EXPECT_DOUBLE_EQ(eq->qBox(0)->value(), 4.2);
    EXPECT_DOUBLE_EQ(eq->gainBox(4)->value(), 2.5);
}

// The high-pass and low-pass boxes of the page edit the microphone's filters 5 and 6.
TEST_F(InputsTest, MicFilterBoxesEditFiltersFiveAndSix)
{
    start();
    window->mainPanel()->doCurrentPageChanged(6);
    struct Case { FrequencyConfigBox* box; int filter; int slopeId; double freq; };
    const Case cases[] = {
        {micEQ()->highPassBox(), 5, 2, 120},
        {micEQ()->lowPassBox(), 6, 5, 9000},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.box->mode(), 1);
        ASSERT_EQ(c.box->slot(), c.filter);
        QTest::mouseClick(c.box->slopeButton(c.slopeId), Qt::LeftButton);
        c.box->freqEdit()->setValue(c.freq);
        emit c.box->freqEdit()->editingFinished();
        ASSERT_TRUE(settleAll());
        EXPECT_FLOAT_EQ(blockF32(filterWord(c.filter, 0)), float(c.slopeId + 1)) << c.filter;
        EXPECT_FLOAT_EQ(blockF32(filterWord(c.filter, 1)), float(c.freq)) << c.filter;
        // The type word (3 high-pass, 4 low-pass) travels in the request only.
        const QByteArray sent =
            amp->lastPayload(c.filter == 5 ? quint32(StandinCmd::MicHighPass) : quint32(StandinCmd::MicLowPass));
        ASSERT_EQ(sent.size(), 48) << c.filter;
        EXPECT_EQ(payloadI32(sent, 1), c.filter);
        EXPECT_FLOAT_EQ(payloadF32(sent, 8), c.filter == 5 ? 3.0f : 4.0f);
    }
}

// Filter numbers above 6 change nothing anywhere.
TEST_F(InputsTest, OutOfRangeMicFilterDoesNothing)
{
    start();
    const QByteArray before = amp->subMixBlock();
    const QByteArray stored = dev()->subMixBlock();
    QSignalSpy changed(dev(), &DSPDevice::micEQChanged);
    amp->resetCounters();
    dev()->setMicEQGain(7, 1.0f);
    dev()->setMicEQFreq(-1, 100.0f);
    ASSERT_TRUE(settleAll());
    for (quint32 cmd : {StandinCmd::MicEQBand, StandinCmd::MicHighPass, StandinCmd::MicLowPass,
                        StandinCmd::MicSettings})
        EXPECT_EQ(amp->requestCount(cmd), 0) << cmd;
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(dev()->subMixBlock(), stored);
    EXPECT_EQ(amp->subMixBlock(), before);
    EXPECT_FLOAT_EQ(dev()->getMicEQQ(7), 0.7f);
    EXPECT_FLOAT_EQ(dev()->getMicEQGain(7), 0.0f);

    // The page ignores such numbers too; band 4's display stays.
    micEQ()->gainBox(4)->setValue(6.0);
    ASSERT_TRUE(settleAll());
    micEQ()->syncFilter(7);
    micEQ()->syncFilter(-1);
    EXPECT_DOUBLE_EQ(micEQ()->gainBox(4)->value(), 6.0);
}

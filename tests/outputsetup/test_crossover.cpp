/*
 * Drives the crossover part of the output page through the shown window: the CrossOverBox mode
 * buttons and filter type boxes, and the two FrequencyConfigBox widgets for the high-pass and
 * low-pass slots, each with a knob, a frequency box and slope buttons. The cases use mouse clicks,
 * key presses or the knob's signal. They check the amplifier's band words after settle() and what
 * the widgets show after a reload. Several cases cover the whole link group. The last case builds
 * two standalone boxes in microphone mode and checks that they edit the microphone block instead
 * of the output crossover.
 */
#include "outputfixture.h"

#include "ui/outputs/crossoverbox.h"
#include "ui/outputs/frequencyconfigbox.h"
#include "widgets/combobox.h"
#include "widgets/doublespinbox.h"
#include "widgets/knob.h"

#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <cstring>

namespace {
// Band slots of the high-pass and low-pass filters in each channel's band table.
constexpr int HP = 31;
constexpr int LP = 32;
}

class CrossoverTest : public OutputSetupTest
{
protected:
    CrossOverBox* cross() const { return home()->crossOverBox(); }
    FrequencyConfigBox* hpBox() const { return home()->hpCfgBox(); }
    FrequencyConfigBox* lpBox() const { return home()->lpCfgBox(); }
};

// Switching a filter on starts at the gentlest slope of the model, whatever slope it had.
TEST_F(CrossoverTest, ModeButtonsSetSlopeCodesOfTheModel)
{
    struct Case { quint32 productCode; float hpBefore, lpBefore; const char* button; float hp, lp; };
    // The two product codes give different gentlest slopes: code 1 with three filter types for
    // 0xCC00B101, code 2 with a single type for 0x4600a101.
    const Case cases[] = {
        {0xCC00B101, 4, 0, "BP", 1, 1}, {0x4600a101, 4, 0, "BP", 2, 2},
        {0xCC00B101, 4, 0, "LP", 0, 1}, {0x4600a101, 0, 4, "HP", 2, 0},
        {0xCC00B101, 3, 5, "OFF", 0, 0}, {0xCC00B101, 0, 0, "HP", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        StandinConfig config = StandinConfig::for16x16();
        config.productCode = c.productCode;
        start(config, [&] {
            setAmpBand(0, HP, c.hpBefore, 80, -3, 0.70710677f);
            setAmpBand(0, LP, c.lpBefore, 20000, -3, 0.70710677f);
        });
        // The button the loaded state should check: HP 3 and LP 5 give "BP", and zeros on both
        // give "OFF".
        const char* before = c.hpBefore && c.lpBefore ? "BP" : c.hpBefore ? "HP" : c.lpBefore ? "LP" : "OFF";
        ASSERT_TRUE(cross()->modeButton(before)->isChecked());
        EXPECT_EQ(cross()->hpTypeBox()->count(), c.productCode == 0x4600a101 ? 1 : 3);
        EXPECT_EQ(cross()->hpTypeBox()->objectName(),
                  c.productCode == 0x4600a101 ? "TypeNonSelCom" : "TypeSelCom");
        EXPECT_EQ(cross()->lpTypeBox()->count(), cross()->hpTypeBox()->count());

        QTest::mouseClick(cross()->modeButton(c.button), Qt::LeftButton);
        ASSERT_TRUE(settle());
        EXPECT_EQ(ampEnable(0, HP), c.hp);
        EXPECT_EQ(ampEnable(0, LP), c.lp);
        // Each frequency box is usable only while its filter has a nonzero slope code.
        EXPECT_EQ(hpBox()->isEnabled(), c.hp != 0);
        EXPECT_EQ(lpBox()->isEnabled(), c.lp != 0);
        ASSERT_TRUE(reload());
        EXPECT_TRUE(cross()->modeButton(c.button)->isChecked());
        EXPECT_EQ(ch(0)->getEQEnabled(HP), c.hp);
        EXPECT_EQ(ch(0)->getEQEnabled(LP), c.lp);

        // Each case brings up its own amplifier with its own product code, so the last one is
        // taken down here.
        stop();
    }
}

TEST_F(CrossoverTest, LinkwitzSetsQOnTheSelectedAndRelativeOnLinkedOutputs)
{
    start(StandinConfig::for16x16(), [&] { setAmpBand(1, LP, 2, 5000, -3, 0.75f); });
    // Channel 0 stays selected and is kept last; channel 1 is the linked one.
    dm->setEQChannels({ch(1), ch(0)});
    const float before0 = ch(0)->getEQQValue(LP);
    ComboBox* box = cross()->lpTypeBox();
    box->setFocus();
    // Two steps down from the first entry select index 2, LINKWITZ.
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), "LINKWITZ");
    ASSERT_TRUE(settle());
    // The selected channel gets 0.70710677 + 2 * 0.013 ≈ 0.7331068.
    const float linkwitz = float(0.7071067690849304 + 2 * 0.013000000268220901);
    EXPECT_FLOAT_EQ(ampQ(0, LP), linkwitz);
    EXPECT_NEAR(ampQ(0, LP), 0.7331068, 1e-7);
    // The linked channel moves by the same amount as the selected one, from its own 0.75.
    EXPECT_NEAR(ampQ(1, LP), 0.75 + (linkwitz - before0), 1e-6);
    EXPECT_EQ(ampQ(0, HP), 0.70710677f);  // the other filter keeps its characteristic
    ASSERT_TRUE(reload());
    EXPECT_EQ(cross()->lpTypeBox()->currentIndex(), 2);
}

TEST_F(CrossoverTest, KnobFrequencyBoxAndSlopeButtonsReachTheLinkGroup)
{
    start();
    dm->setEQChannels({ch(2), ch(0)});
    QTest::mouseClick(cross()->modeButton("BP"), Qt::LeftButton);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(hpBox()->isEnabled());
    EXPECT_EQ(hpBox()->captionLabel()->text(), "HP Freq");
    EXPECT_EQ(lpBox()->captionLabel()->text(), "LP Freq");

    // The knob's value is log2 of the frequency: 10 is 1024 Hz.
    emit hpBox()->knob()->valueChanged(10.0, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampFreq(0, HP), 1024.0f);
    EXPECT_EQ(ampFreq(2, HP), 1024.0f);

    // A press at the top of the knob: the middle of the log range, about 632 Hz.
    Knob* knob = hpBox()->knob();
    QTest::mouseClick(knob, Qt::LeftButton, {}, QPoint(knob->centre().x(), 2));
    ASSERT_TRUE(settle());
    // 632 Hz is 2 to the mean of log2(20) and log2(20000), that is sqrt(20 * 20000) ≈ 632.5.
    EXPECT_NEAR(ampFreq(0, HP), 632, 5);
    EXPECT_EQ(int(hpBox()->freqEdit()->value()), int(ampFreq(0, HP)));

    // Typed into the frequency box, taken on Enter.
    struct Typed { const char* text; float hz; };
    // "1K5" is read as 1.5 kHz; each text replaces the selected contents and is taken on Return.
    for (const Typed& t : {Typed{"2500", 2500}, Typed{"1K5", 1500}, Typed{"20000", 20000}}) {
        DoubleSpinBox* edit = lpBox()->freqEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, t.text);
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(settle());
        EXPECT_EQ(ampFreq(0, LP), t.hz) << t.text;
        EXPECT_EQ(ampFreq(2, LP), t.hz) << t.text;
    }

    // Slope buttons: ids 0..7 are codes 1..8.
    for (int id : {3, 7, 0}) {
        QTest::mouseClick(lpBox()->slopeButton(id), Qt::LeftButton);
        ASSERT_TRUE(settle());
        EXPECT_EQ(ampEnable(0, LP), id + 1);
        EXPECT_EQ(ampEnable(2, LP), id + 1);
    }
    ASSERT_TRUE(reload());
    EXPECT_TRUE(lpBox()->slopeButton(0)->isChecked());
    EXPECT_EQ(lpBox()->freqEdit()->value(), 20000);

    // OFF disables both boxes; a slope code the buttons cannot show checks none.
    QTest::mouseClick(cross()->modeButton("OFF"), Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(hpBox()->isEnabled());
    EXPECT_FALSE(lpBox()->isEnabled());
    // Code 11 is written straight into the image, beyond the buttons' codes 1..8.
    setAmpBand(0, HP, 11, 100, -3, 0.70710677f);
    ASSERT_TRUE(reload());
    EXPECT_TRUE(hpBox()->isEnabled());
    EXPECT_EQ(hpBox()->slopeGroup()->checkedButton(), nullptr);
    EXPECT_TRUE(cross()->modeButton("HP")->isChecked());
}

// The microphone page's boxes edit filters 5 and 6 of the microphone block.
TEST_F(CrossoverTest, MicrophoneModeEditsTheMicrophoneFilters)
{
    start();
    // The microphone block is loaded first, so the boxes set up below show its values.
    ASSERT_TRUE(loadMic());
    FrequencyConfigBox hp;
    FrequencyConfigBox lp;
    // Set up this way the boxes take microphone filters 5 (high-pass) and 6 (low-pass).
    hp.setup(1, 1);
    lp.setup(0, 1);
    hp.show();
    lp.show();
    EXPECT_EQ(hp.slot(), 5);
    EXPECT_EQ(lp.slot(), 6);
    EXPECT_EQ(hp.freqEdit()->value(), dev16->getMicEQFreq(5));
    EXPECT_EQ(lp.freqEdit()->value(), dev16->getMicEQFreq(6));

    // Button 2 gives code 3, and the knob value 12 gives 2^12 = 4096 Hz.
    QTest::mouseClick(hp.slopeButton(2), Qt::LeftButton);
    emit lp.knob()->valueChanged(12.0, true);
    DoubleSpinBox* edit = hp.freqEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "150");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(settle());
    const QByteArray block = amp->subMixBlock();
    // Reads word w of the block as a float: 4 bytes at offset 4 * w.
    auto word = [&](int w) {
        float f;
        std::memcpy(&f, block.constData() + 4 * w, 4);
        return f;
    };
    // Filter n starts at word 17 + 5 * n, with the slope code first and the frequency next.
    EXPECT_EQ(word(17 + 5 * 5), 3.0f);     // filter 5 slope code
    EXPECT_EQ(word(17 + 5 * 5 + 1), 150.0f);
    EXPECT_EQ(word(17 + 5 * 6 + 1), 4096.0f);
    // The output crossover stays untouched.
    EXPECT_NE(ampFreq(0, HP), 150.0f);

    // A change made elsewhere on filter 6 re-syncs only the low-pass box.
    dev16->setMicEQSlope(6, 5);
    // Code 5 checks button 4 of the low-pass box; the high-pass box keeps button 2.
    EXPECT_TRUE(lp.slopeButton(4)->isChecked());
    EXPECT_TRUE(hp.slopeButton(2)->isChecked());
}

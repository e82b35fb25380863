// The Input page: rows and titles by source and model, switches and levels reaching the
// amplifier, and the levels remembered while an input is off.
#include "inputsfixture.h"

namespace {

QStringList visibleTitles(InputCfgPage* page)
{
    QStringList out;
    for (int r = 0; r < page->rowCount(); ++r) {
        InputCfgTitle* t = page->title(r);
        if (t->isVisibleTo(page)) {
            const auto texts = t->texts();
            out << texts.first + QLatin1Char('/') + texts.second;
        }
    }
    return out;
}

int visibleBoxes(InputCfgPage* page)
{
    int n = 0;
    for (int r = 0; r < page->rowCount(); ++r)
        for (int c = 0; c < page->columnCount(); ++c)
            n += page->box(r, c)->isVisibleTo(page) ? 1 : 0;
    return n;
}

} // namespace

// Digital sources show their own two rows; switching a row off sends the output's mask
// with the source's pair bits, then -40 dB for that input.
TEST_F(InputsTest, DigitalSourceRowsTitlesAndMaskBits)
{
    struct Case { int source; quint8 sourceBits; QString name; int leftBit; };
    const Case cases[] = {
        {2, 0x28, "BT IN", 4},
        {3, 0x28, "SPDIF IN", 6},
        {4, 0x28, "USB IN", 8},
        {4, 0x08, "DSD IN", 8},
    };
    for (const Case& c : cases) {
        StandinConfig cfg;
        cfg.sourceBits = c.sourceBits;
        start(cfg);
        const int left = 2 * c.source - 4;
        const int right = left + 1;
        clickSource(c.source);
        window->mainPanel()->doCurrentPageChanged(3);

        EXPECT_EQ(visibleTitles(inputPage()),
                  QStringList({c.name + "/L", c.name + "/R"})) << c.source;
        EXPECT_EQ(visibleBoxes(inputPage()), 2 * 16) << c.source;

        // Output 5: both sides on at -6 dB, then the right side off.
        const int out = 5;
        for (int row : {left, right}) {
            InputCfgBox* b = inputPage()->box(row, out);
            if (!b->isOn())
                QTest::mouseClick(b->volumeSwitch(), Qt::LeftButton);
            b->volumeEdit()->setValue(-6.0);
        }
        ASSERT_TRUE(settleAll());
        EXPECT_TRUE(ampOn(out, c.source, left));
        EXPECT_TRUE(ampOn(out, c.source, right));
        EXPECT_FLOAT_EQ(ampLevel(out, c.source, right), -6.0f);

        amp->resetCounters();
        QTest::mouseClick(inputPage()->box(right, out)->volumeSwitch(), Qt::LeftButton);
        ASSERT_TRUE(settleAll());
        // (The start-up reads of the product model may still come in between.)
        std::vector<StandinAmp::Request> log;
        for (const auto& r : amp->requestLog())
            if (r.command == StandinCmd::InputEnable || r.command == StandinCmd::InputVolume)
                log.push_back(r);
        ASSERT_EQ(log.size(), 2u) << c.source;
        EXPECT_EQ(log[0].command, StandinCmd::InputEnable);
        EXPECT_EQ(payloadI32(log[0].payload, 0), out);
        EXPECT_EQ(payloadI32(log[0].payload, 1), 1 << c.leftBit) << c.source;
        EXPECT_EQ(log[1].command, StandinCmd::InputVolume);
        EXPECT_EQ(payloadI32(log[1].payload, 0), out);
        EXPECT_EQ(payloadI32(log[1].payload, 2), right);
        EXPECT_FLOAT_EQ(payloadF32(log[1].payload, 3), -40.0f);
        EXPECT_TRUE(ampOn(out, c.source, left));
        EXPECT_FALSE(ampOn(out, c.source, right));
        EXPECT_FLOAT_EQ(ampLevel(out, c.source, right), -40.0f);
        EXPECT_FALSE(inputPage()->box(right, out)->volumeSlider()->isEnabled());
        stop();
        backend.removeAmp(amp.get());
        amp.reset();
    }
}

// The analogue sources: row count by the model's input counts, two AUX rows, and the two
// models whose LOW-IN group stops at six.
TEST_F(InputsTest, AnalogueRowsAndTitles)
{
    struct Case { int source; quint8 first; quint8 second; quint32 code; int outputs; int rows; QString group; };
    const Case cases[] = {
        {0, 8, 16, 0xCC00B101, 16, 8, "HIGH IN"},
        {1, 16, 2, 0xCC00B101, 16, 2, "AUX"},
        {1, 16, 16, 0xCC00B101, 16, 16, "LOW IN"},
        {1, 16, 16, 0x8C00A101, 16, 6, "LOW IN"},
        {1, 16, 16, 0x8A00A101, 12, 6, "LOW IN"},
        {0, 16, 16, 0x8C00A101, 16, 16, "HIGH IN"},
    };
    for (const Case& c : cases) {
        StandinConfig cfg;
        cfg.firstInputs = c.first;
        cfg.secondInputs = c.second;
        cfg.productCode = c.code;
        cfg.outputs = quint8(c.outputs);
        start(cfg, [&] { setAmpSource(c.source); });
        ASSERT_EQ(dm->getSource(), c.source);
        window->mainPanel()->doCurrentPageChanged(3);

        QStringList expected;
        for (int r = 0; r < c.rows; ++r)
            expected << QString::number(r + 1) + "/" + c.group;
        EXPECT_EQ(visibleTitles(inputPage()), expected) << c.rows << " " << c.group.toStdString();
        EXPECT_EQ(visibleBoxes(inputPage()), c.rows * c.outputs);
        EXPECT_EQ(selector()->button(1)->text(), c.second == 2 ? "AUX" : "LOW-IN");
        EXPECT_TRUE(selector()->button(c.source)->isChecked());
        stop();
        backend.removeAmp(amp.get());
        amp.reset();
    }
}

// Off keeps the level, on brings it back, also after the source was changed meanwhile; a
// new run of the tool reads the same state back from the amplifier.
TEST_F(InputsTest, LevelComesBackAfterOffSourceSwitchAndOn)
{
    start();
    clickSource(0);
    window->mainPanel()->doCurrentPageChanged(3);
    const int out = 2, in = 1;
    InputCfgBox* b = inputPage()->box(in, out);
    if (!b->isOn())
        QTest::mouseClick(b->volumeSwitch(), Qt::LeftButton);
    b->volumeEdit()->setValue(-12.5);
    ASSERT_TRUE(settleAll());
    EXPECT_FLOAT_EQ(ampLevel(out, 0, in), -12.5f);
    EXPECT_FLOAT_EQ(float(b->volumeSlider()->value()), -12.5f);

    QTest::mouseClick(b->volumeSwitch(), Qt::LeftButton);  // off
    ASSERT_TRUE(settleAll());
    EXPECT_FALSE(ampOn(out, 0, in));
    EXPECT_FLOAT_EQ(ampLevel(out, 0, in), -40.0f);
    EXPECT_DOUBLE_EQ(b->level(), -40.0);

    // The same input of source 1 has its own memory.
    clickSource(1);
    InputCfgBox* other = inputPage()->box(in, out);
    if (!other->isOn())
        QTest::mouseClick(other->volumeSwitch(), Qt::LeftButton);
    other->volumeEdit()->setValue(-3.0);
    QTest::mouseClick(other->volumeSwitch(), Qt::LeftButton);  // off: remembers -3
    ASSERT_TRUE(settleAll());
    clickSource(0);
    EXPECT_FALSE(b->isOn());
    EXPECT_DOUBLE_EQ(b->level(), -40.0);

    QTest::mouseClick(b->volumeSwitch(), Qt::LeftButton);  // on
    ASSERT_TRUE(settleAll());
    EXPECT_TRUE(ampOn(out, 0, in));
    EXPECT_FLOAT_EQ(ampLevel(out, 0, in), -12.5f);
    EXPECT_TRUE(b->volumeEdit()->isEnabled());

    stop();
    restart();
    window->mainPanel()->doCurrentPageChanged(3);
    ASSERT_EQ(dm->getSource(), 0);
    EXPECT_TRUE(inputPage()->box(in, out)->isOn());
    EXPECT_DOUBLE_EQ(inputPage()->box(in, out)->level(), -12.5);
    EXPECT_FLOAT_EQ(ampLevel(out, 1, in), -40.0f);
}

// -40 typed into the field is sent but does not replace the remembered level; the slider
// and the field follow each other.
TEST_F(InputsTest, MinusFortyIsSentButNotRemembered)
{
    start();
    clickSource(0);
    const int out = 7, in = 3;
    InputCfgBox* b = inputPage()->box(in, out);
    if (!b->isOn())
        QTest::mouseClick(b->volumeSwitch(), Qt::LeftButton);
    b->volumeEdit()->setValue(-20.0);
    EXPECT_DOUBLE_EQ(InputCfgBox::rememberedLevel(0, out, in), -20.0);
    b->volumeEdit()->setValue(-40.0);
    ASSERT_TRUE(settleAll());
    EXPECT_FLOAT_EQ(ampLevel(out, 0, in), -40.0f);
    EXPECT_DOUBLE_EQ(InputCfgBox::rememberedLevel(0, out, in), -20.0);

    b->volumeSlider()->setValue(-9.5);
    ASSERT_TRUE(settleAll());
    EXPECT_FLOAT_EQ(ampLevel(out, 0, in), -9.5f);
    EXPECT_DOUBLE_EQ(b->volumeEdit()->value(), -9.5);
    EXPECT_DOUBLE_EQ(InputCfgBox::rememberedLevel(0, out, in), -9.5);
}

// A digital input that was never switched off comes on at -15 dB.
TEST_F(InputsTest, DigitalInputComesOnAtMinusFifteen)
{
    start();
    clickSource(2);
    InputCfgBox* b = inputPage()->box(1, 4);
    if (b->isOn()) {
        QTest::mouseClick(b->volumeSwitch(), Qt::LeftButton);
        InputCfgBox::resetRememberedLevels();
    }
    QTest::mouseClick(b->volumeSwitch(), Qt::LeftButton);
    ASSERT_TRUE(settleAll());
    EXPECT_TRUE(ampOn(4, 2, 1));
    EXPECT_FLOAT_EQ(ampLevel(4, 2, 1), -15.0f);
}

// Title and grid scroll together; the home page's 0-100 scroll bar maps onto the grid.
TEST_F(InputsTest, ScrollBarsFollowEachOther)
{
    StandinConfig cfg;
    start(cfg, [&] { setAmpSource(0); });
    window->mainPanel()->doCurrentPageChanged(3);
    QScrollBar* titleBar = inputPage()->titleArea()->verticalScrollBar();
    QScrollBar* gridBar = inputPage()->gridArea()->verticalScrollBar();
    ASSERT_TRUE(TestEnv::waitFor([&] { return gridBar->maximum() > 0; }));
    gridBar->setValue(gridBar->maximum() / 2);
    EXPECT_EQ(titleBar->value(), gridBar->value());
    titleBar->setValue(10);
    EXPECT_EQ(gridBar->value(), 10);

    QScrollBar* hBar = inputPage()->gridArea()->horizontalScrollBar();
    ASSERT_GT(hBar->maximum(), 0);
    inputPage()->doHorizontalScrollBarChanged(50);
    EXPECT_EQ(hBar->value(), hBar->maximum() * 50 / 100);
    inputPage()->doHorizontalScrollBarChanged(0);
    EXPECT_EQ(hBar->value(), 0);
}

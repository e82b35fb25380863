// Source buttons, the sub channel kept in the other family, and the sub-mix panel.
#include "inputsfixture.h"

#include "model/edithistory.h"

namespace {

QStringList items(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

} // namespace

TEST_F(InputsTest, ButtonsInOrderWithTheModelsTexts)
{
    struct Case { quint8 sourceBits; quint8 second; QStringList texts; bool spdif; };
    const Case cases[] = {
        {0x28, 16, {"LOW-IN", "HIGH-IN", "SPDIF", "BT", "USB"}, true},
        {0x00, 2, {"AUX", "HIGH-IN", "SPDIF", "BT", "DSD"}, false},
    };
    for (const Case& c : cases) {
        StandinConfig cfg;
        cfg.sourceBits = c.sourceBits;
        cfg.secondInputs = c.second;
        start(cfg);
        QStringList texts;
        int lastX = -1;
        for (int src : {1, 0, 3, 2, 4}) {
            QPushButton* b = selector()->button(src);
            texts << b->text();
            if (b->isVisible()) {
                EXPECT_GT(b->x(), lastX) << src;
                lastX = b->x();
            }
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(selector()->button(3)->isVisible(), c.spdif);
        stop();
        backend.removeAmp(amp.get());
        amp.reset();
    }
}

// 300 ms after a source click the sub channel moves into the other family, to the one last
// chosen there; it stays when it already is there.
TEST_F(InputsTest, SubChannelMovesToTheOtherFamily)
{
    struct Case { int mainBefore; int subBefore; int click; int subAfter; };
    const Case cases[] = {
        {0, 0, 0, 2},  // analogue main, analogue sub: the first digital one
        {1, 4, 3, 1},  // digital main, digital sub: the first analogue one
        {0, 3, 1, 3},  // already digital
        {2, 0, 4, 0},  // already analogue
    };
    for (const Case& c : cases) {
        start(StandinConfig(), [&] {
            setAmpSource(c.mainBefore);
            setBlockF32(1, 1.0f);
            setBlockF32(3, 0.5f);
        });
        // Straight to the device: the sub-mix panel would move a same-family sub at once.
        dev()->setSubChn(c.subBefore);
        ASSERT_TRUE(settleAll());
        ASSERT_EQ(blockI32(2), c.subBefore);
        QSignalSpy subChanged(dm.get(), &DataManager::subChnChanged);
        clickSource(c.click);
        ASSERT_TRUE(TestEnv::waitFor([&] { return dev()->queuedCount() == 0 && subChanged.count() > 0; }, 500)
                    || c.subAfter == c.subBefore);
        ASSERT_TRUE(settleAll());
        EXPECT_EQ(amp->u32At(L().deviceField(L().dbSource)), quint32(c.click));
        EXPECT_EQ(blockI32(2), c.subAfter) << c.mainBefore << "->" << c.click;
        EXPECT_EQ(dm->getSubChn(), c.subAfter);
        EXPECT_FLOAT_EQ(blockF32(3), 0.5f);
        stop();
        backend.removeAmp(amp.get());
        amp.reset();
    }
}

// The sub channel's move belongs to the source click: one undo takes both back, so main and
// sub never end up in the same family.
TEST_F(InputsTest, ASourceClickAndTheSubChannelMoveAreOneUndoStep)
{
    start(StandinConfig(), [&] { setAmpSource(1); setBlockI32(2, 2); });
    EditHistory* history = dm->history();
    ASSERT_FALSE(history->canUndo());
    clickSource(3);
    ASSERT_TRUE(TestEnv::waitFor([&] { return dm->getSubChn() == 1; }, 500));
    history->commit();
    EXPECT_EQ(history->undoCount(), 1);
    EXPECT_EQ(history->undoName(), "Source");
    ASSERT_TRUE(dm->undo());
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(amp->u32At(L().deviceField(L().dbSource)), 1u);
    EXPECT_EQ(blockI32(2), 2);
    EXPECT_EQ(dm->getSubChn(), 2);
}

// The sub channel last used in a family is the one it comes back to.
TEST_F(InputsTest, SubChannelComesBackToTheLastOneOfTheFamily)
{
    start(StandinConfig(), [&] { setAmpSource(0); setBlockI32(2, 2); });
    // Analogue main with BT as sub; the user picks USB.
    subMix()->sourceCombo()->setCurrentText("USB");
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(blockI32(2), 4);
    clickSource(3);   // digital main: sub becomes analogue (1, the start value)
    ASSERT_TRUE(TestEnv::waitFor([&] { return dm->getSubChn() == 1; }, 500));
    subMix()->sourceCombo()->setCurrentText("HIGH-IN");
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(blockI32(2), 0);
    clickSource(0);   // analogue main again: back to USB
    ASSERT_TRUE(TestEnv::waitFor([&] { return dm->getSubChn() == 4; }, 500));
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(blockI32(2), 4);
    EXPECT_EQ(subMix()->sourceCombo()->currentText(), "USB");
    clickSource(2);   // and to HIGH-IN
    ASSERT_TRUE(TestEnv::waitFor([&] { return dm->getSubChn() == 0; }, 500));
    EXPECT_EQ(items(subMix()->sourceCombo()), QStringList({"HIGH-IN", "LOW-IN"}));
    EXPECT_EQ(subMix()->sourceCombo()->currentText(), "HIGH-IN");
}

// The list offers the other family of the main source, by the model's sources; a sub
// channel that is not offered is replaced by the first entry.
TEST_F(InputsTest, SubMixListByModel)
{
    struct Case { quint8 sourceBits; quint8 second; int main; int sub; QStringList list; int subAfter; };
    const Case cases[] = {
        {0x00, 16, 0, 2, {"BT", "DSD"}, 2},
        {0x20, 16, 1, 4, {"BT", "USB"}, 4},
        {0x28, 16, 0, 3, {"BT", "SPDIF", "USB"}, 3},
        {0x00, 16, 0, 3, {"BT", "DSD"}, 2},   // no S/PDIF on this model: first entry
        {0x28, 2, 3, 1, {"HIGH-IN", "AUX"}, 1},
    };
    for (const Case& c : cases) {
        StandinConfig cfg;
        cfg.sourceBits = c.sourceBits;
        cfg.secondInputs = c.second;
        start(cfg, [&] { setAmpSource(c.main); setBlockI32(2, c.sub); });
        ASSERT_TRUE(settleAll());
        EXPECT_TRUE(subMix()->isVisible());
        EXPECT_EQ(items(subMix()->sourceCombo()), c.list) << int(c.sourceBits) << " main " << c.main;
        EXPECT_EQ(dm->getSubChn(), c.subAfter);
        EXPECT_EQ(blockI32(2), c.subAfter);
        stop();
        backend.removeAmp(amp.get());
        amp.reset();
    }
}

TEST_F(InputsTest, GainEntriesAndWhatTheySend)
{
    struct Shown { float enabled; float gain; const char* text; };
    const Shown shown[] = {
        {1.0f, 0.5f, "50%"}, {1.0f, 0.505f, "50%"}, {0.0f, 0.0f, "OFF"}, {0.0f, 0.8f, "OFF"},
        {1.0f, 0.3f, "30%"}, {1.0f, 0.31f, "50%"}, {1.0f, 0.8f, "80%"}, {1.0f, 0.81f, "100%"},
        {1.0f, 0.0f, "30%"},
    };
    start();
    for (const Shown& s : shown) {
        setBlockF32(1, s.enabled);
        setBlockF32(3, s.gain);
        QSignalSpy loaded(dm.get(), &DataManager::mixChnLoad);
        dm->startLoadSubInfo();
        ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000));
        EXPECT_EQ(subMix()->gainCombo()->currentText(), s.text) << s.gain;
    }

    struct Sent { const char* text; float gain; float enabled; };
    const Sent sent[] = {{"80%", 0.8f, 1.0f}, {"OFF", 0.0f, 0.0f}, {"100%", 1.0f, 1.0f}, {"30%", 0.3f, 1.0f}};
    for (const Sent& s : sent) {
        subMix()->gainCombo()->setCurrentText(s.text);
        ASSERT_TRUE(settleAll());
        EXPECT_FLOAT_EQ(blockF32(3), s.gain) << s.text;
        EXPECT_FLOAT_EQ(blockF32(1), s.enabled) << s.text;
    }
    // A new run of the tool shows what the amplifier kept.
    stop();
    restart();
    EXPECT_EQ(subMix()->gainCombo()->currentText(), "30%");
}

TEST_F(InputsTest, PanelOnlyOnSubMixModels)
{
    StandinConfig cfg;
    cfg.featureBits = 0x00;
    cfg.productCode = 0x22eda101;
    start(cfg);
    EXPECT_FALSE(subMix()->isVisible());
    EXPECT_TRUE(titleBar()->priorityCombo()->isVisible());
}

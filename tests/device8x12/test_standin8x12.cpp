#include "fixture8x12.h"

// The stand-in plays an 8x12 model by product code: the name it reports and the counts its
// code names; the family's own code and unknown codes keep 8 inputs and 12 outputs.
TEST_F(Fixture8x12, TheStandInPlaysTheModelOfItsProductCode)
{
    const struct { quint32 code; const char* model; int outputs; int inputs; } cases[] = {
        {0x8C00A101, "TARN-10", 12, 8},
        {0x4600A101, "TARN-1", 6, 4},
        {0x22EDA101, "BELO-1", 2, 2},
        {0x6800BB31, "ESKO-1", 12, 8},
        {0x00000000, "", 12, 8},
        {0x12345678, "", 12, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const StandinConfig cfg = StandinConfig::for8x12(0x0102, c.code);
        EXPECT_EQ(cfg.productId, 0x0102);
        EXPECT_EQ(cfg.productCode, c.code);
        EXPECT_EQ(cfg.modelString, QByteArray(c.model));
        EXPECT_EQ(cfg.outputs, c.outputs);
        EXPECT_EQ(cfg.firstInputs, c.inputs);
        EXPECT_EQ(cfg.secondInputs, c.inputs);
    }

    // Through the program: the counts bound the image operations.
    useAmp(StandinConfig::for8x12(0x0101, 0x4600A101));
    start();
    EXPECT_EQ(manager->outputCount(), 6);
    EXPECT_EQ(manager->firstInputCount(), 4);
    EXPECT_EQ(dev->productCode(), 0x4600A101u);
    const QByteArray before = dev->image().bytes();
    dev->setChnVolume(6, -3.0, true);
    dev->setInputVolume(0, 4, -3.0);   // beyond the model's inputs, within the level array: sent
    ASSERT_TRUE(settle());
    EXPECT_EQ(dev->getChnVolume(6), 0.0);
    EXPECT_EQ(Bytes::f32At(dev->image().bytes(), 6 * 992), 0.0f);
    EXPECT_EQ(dev->getInputVolume(0, 4, 0), 0.0) << "input 4 is beyond the model's inputs";
    EXPECT_EQ(Bytes::f32At(amp->image(), 20 + 16), -3.0f);
}

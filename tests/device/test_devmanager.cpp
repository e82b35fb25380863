/*
 * Tests how DevManager decides a device's capabilities: a product code alone answers from a
 * per-code table, while a record given to setDevInfo overrides it, is clamped, and outlives a
 * later code. Fixture tests show the counts limiting the parameter image and surviving an unplug,
 * and an 8x12 object becoming current once its own info record loads, with no image read.
 */
#include "devicefixture.h"

#include "core/qeventwaiter.h"
#include "device/i8o12param.h"

namespace {
// Only the fields these tests vary are set and every other byte stays zero; accept defaults to 8,
// which the second test shows makes isModelAccepted true.
QByteArray record(quint8 outputs, quint8 first, quint8 second, quint8 sources, quint8 scenes, quint8 features,
                  quint8 accept = 8)
{
    QByteArray r(28, '\0');
    r[2] = 0x00;
    r[3] = 0x01;
    r[14] = char(accept);
    r[16] = char(outputs);
    r[17] = char(first);
    r[18] = char(second);
    r[19] = char(sources);
    r[23] = char(scenes);
    r[24] = char(features);
    return r;
}
} // namespace

TEST(DevManager, CapabilitiesFromTheProductCodeUntilARecordArrives)
{
    DevManager mgr;
    QSignalSpy changed(&mgr, &DevManager::DspDevChanged);
    const struct {
        quint32 code;
        int inputs, outputs;
        bool aux, spdif, usb;
        int scenes;
    } cases[] = {
        {0x8C00A101, 8, 12, false, true, false, 10},
        {0x4600A101, 4, 6, true, false, false, 6},
        {0x4800A102, 4, 8, true, false, true, 10},
        {0x6A00A101, 6, 10, true, true, false, 10},
        {0xCC00B101, 12, 12, false, false, false, 10},
        {0, 0, 0, false, true, false, 10},
    };
    // Without a record every answer comes from the product code: first, second and max inputs
    // always match, and submix, mic and acceptance stay false. The zero code gives zero counts but
    // still reports spdif and 10 scenes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        mgr.setProductCode(c.code);
        EXPECT_EQ(mgr.firstInputCount(), c.inputs);
        EXPECT_EQ(mgr.secondInputCount(), c.inputs);
        EXPECT_EQ(mgr.maxInputCount(), c.inputs);
        EXPECT_EQ(mgr.outputCount(), c.outputs);
        EXPECT_EQ(mgr.hasAux(), c.aux);
        EXPECT_EQ(mgr.hasSpdif(), c.spdif);
        EXPECT_EQ(mgr.hasUsb(), c.usb);
        EXPECT_FALSE(mgr.hasSubMix());
        EXPECT_FALSE(mgr.hasMic());
        EXPECT_FALSE(mgr.isModelAccepted());
        EXPECT_EQ(mgr.sceneCount(), c.scenes);
    }
    // Six calls with six different codes yield six DspDevChanged emissions in total.
    EXPECT_EQ(changed.count(), int(std::size(cases)));
}

TEST(DevManager, ARecordDecidesAndIsClampedAndKept)
{
    DevManager mgr;
    mgr.setProductCode(0x8C00A101);
    // Outputs 12, inputs 6 and 2, scenes 8; maxInputCount then answers 6, the larger of the two
    // input counts.
    mgr.setDevInfo(record(12, 6, 2, 0x20, 8, 0x09));
    EXPECT_EQ(mgr.outputCount(), 12);
    EXPECT_EQ(mgr.firstInputCount(), 6);
    EXPECT_EQ(mgr.secondInputCount(), 2);
    EXPECT_EQ(mgr.maxInputCount(), 6);
    EXPECT_TRUE(mgr.hasAux());      // byte 18 == 2, whatever the code says
    EXPECT_TRUE(mgr.hasUsb());
    EXPECT_FALSE(mgr.hasSpdif());   // code would say yes; the record says no
    EXPECT_TRUE(mgr.hasSubMix());
    EXPECT_TRUE(mgr.hasMic());
    EXPECT_TRUE(mgr.isModelAccepted());
    EXPECT_EQ(mgr.sceneCount(), 8);
    EXPECT_EQ(mgr.productCode(), 0x8C00A101u);

    // Counts the program cannot hold are clamped.
    mgr.setDevInfo(record(200, 99, 17, 0x08, 255, 0, 7));
    // 200 outputs and 99 or 17 inputs are cut to 16, and 255 scenes to 10; accept 7 is refused,
    // and sources 0x08 turns spdif on.
    EXPECT_EQ(mgr.outputCount(), 16);
    EXPECT_EQ(mgr.firstInputCount(), 16);
    EXPECT_EQ(mgr.secondInputCount(), 16);
    EXPECT_EQ(mgr.sceneCount(), 10);
    EXPECT_FALSE(mgr.isModelAccepted());
    EXPECT_TRUE(mgr.hasSpdif());

    // A later product code does not override the record; model 0x4600A101 still has 6 positions.
    mgr.setProductCode(0x4600A101);
    EXPECT_EQ(mgr.outputCount(), 16);
    // Counts stay from the record, yet the scene count drops to the new product's 6.
    EXPECT_EQ(mgr.sceneCount(), 6);
}

TEST_F(DeviceFixture, CountsStayFromTheLastRecordAfterUnplug)
{
    StandinConfig cfg = amp.config();
    cfg.outputs = 10;
    cfg.firstInputs = 6;
    amp.setConfig(cfg);
    start();
    EXPECT_EQ(manager->outputCount(), 10);
    EXPECT_EQ(manager->firstInputCount(), 6);
    EXPECT_EQ(manager->devInfo(), amp.deviceInfoRecord());
    // The image follows the counts: output 10 and input 6 are out of range now.
    const QByteArray before = dev->image().bytes();
    dev->setChnVolume(10, -3.0, true);
    EXPECT_EQ(dev->image().bytes(), before);
    EXPECT_EQ(dev->queuedCount(), 0);
    // Input 6 is past the six first inputs and reads 0.0, while input 5 still holds the default
    // -40.
    EXPECT_EQ(dev->getInputVolume(0, 6, 0), 0.0);
    EXPECT_EQ(dev->getInputVolume(0, 5, 0), -40.0);
    amp.unplug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return !dev->isOpen(); }));
    // Unplugging closes the device, but the manager keeps the last record and its counts.
    EXPECT_EQ(manager->outputCount(), 10);
    EXPECT_TRUE(manager->isDevInfoValid());
}

TEST_F(DeviceFixture, The8x12ObjectIdentifiesItsFamilyWithoutAnImage)
{
    backend.removeAmp(&amp);
    StandinAmp amp8(StandinConfig::for8x12(0x0102));
    backend.addAmp(&amp8);
    I8O12Param dev8(watcher.get());
    start(false);  // the 16x16 object is made second, as at start-up
    EXPECT_EQ(manager->device(0), &dev8);
    EXPECT_EQ(manager->device(1), dev.get());
    EXPECT_EQ(manager->currentDevice(), dev.get());
    EXPECT_TRUE(dev8.isOpen());
    EXPECT_EQ(dev8.productId(), 0x0102);
    EXPECT_FALSE(dev->isOpen());

    QSignalSpy info(&dev8, &DSPDevice::devInfoLoaded);
    ASSERT_TRUE(TestEnv::waitFor([&] { return info.count() == 1; }));
    // Once dev8 emits devInfoLoaded it becomes current, and the manager takes its 12 outputs and 8
    // inputs.
    EXPECT_EQ(manager->currentDevice(), &dev8);
    EXPECT_EQ(manager->outputCount(), 12);
    EXPECT_EQ(manager->firstInputCount(), 8);
    EXPECT_EQ(dev8.devType(), 0);
    EXPECT_EQ(dev8.sceneFileSuffix(), ".dspcfg2");

    // Before loadProuctModel a built-in name answers for a known code and an empty string for an
    // unknown one; the loaded list then replaces that name.
    EXPECT_EQ(dev8.productModel(0x4600A101), "TARN-1");
    EXPECT_EQ(dev8.productModel(0x12345678), "");
    dev8.loadProuctModel();
    ASSERT_TRUE(TestEnv::waitFor([&] { return dev8.isProductModelLoaded(); }));
    EXPECT_EQ(dev8.productModel(0x4600A101), "ESKO-1");
    EXPECT_EQ(dev8.versionText(), "DSP Version: ESKO-1 DSP V24.1.4");
    // Waits 100 ms so that any stray read request could arrive before the check that none was
    // sent.
    QEventWaiter w(100);
    EXPECT_EQ(amp8.requestCount(CmdReadParams), 0);

    amp8.unplug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return !dev8.isOpen(); }));
    EXPECT_EQ(dev8.versionText(), "DSP Version: disconnected");
    backend.removeAmp(&amp8);
}

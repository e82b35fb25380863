#include "fixture8x12.h"

#include "core/qeventwaiter.h"
#include "usb/datatransfer.h"
#include "protocol/packet.h"

#include <algorithm>
#include <atomic>

using namespace Bytes;

namespace {

// The stand-in's image with recognisable values, its default position 3 present.
QByteArray markedImage(const StandinAmp& amp)
{
    QByteArray img = amp.defaultImage();
    putF32(img, 0, -7.5f);                  // output 0 volume
    putF32(img, 992 + 332 + 8, 4.0f);       // output 1, band 0 gain
    putI32(img, 11908 + 76, 1);             // current source
    putI32(img, 11908 + 80, 3);             // default scene
    putI32(img, 11908 + 84, 1 << 3);        // scene 3 present
    return img;
}

} // namespace

// Both products and a 0x0102 device without a product code, from plug-in to the loaded
// image: what is asked for, what ends up in the image and whether the pages are told.
TEST_F(Fixture8x12, EachProductLoadsItsOwnWay)
{
    const struct {
        const char* name;
        unsigned short pid;
        quint32 code;
        bool loads;
        QList<quint32> steps;   // requests after the device information
    } cases[] = {
        {"0x0101 whole image", 0x0101, 0x6800BB31, true, {CmdReadParams}},
        {"0x0101 without a code", 0x0101, 0, true, {CmdReadParams}},
        {"0x0102 block then scene", 0x0102, 0x6800BB31, true,
         {CmdReadDeviceBlock, CmdSelectScenePartRead, CmdReadScenePart, CmdSelectScenePartRead, CmdReadScenePart,
          CmdSelectScenePartRead, CmdReadScenePart, CmdSelectScenePartRead, CmdReadScenePart,
          CmdSelectScenePartRead, CmdReadScenePart, CmdSelectScenePartRead, CmdReadScenePart}},
        {"0x0102 without a code", 0x0102, 0, false, {CmdReadDeviceBlock}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dev.reset();
        useAmp(StandinConfig::for8x12(c.pid, c.code));
        amp->setImage(markedImage(*amp));
        const QByteArray scene = patternScene(char(c.pid));
        amp->setScene(3, scene);
        start(false);
        QSignalSpy loaded(dev.get(), &DSPDevice::dspParamLoaded);
        ASSERT_TRUE(waitIdentified());
        EXPECT_EQ(manager->currentDevice(), dev.get());
        if (c.loads) {
            ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000));
        } else {
            ASSERT_TRUE(TestEnv::waitFor([&] { return amp->requestCount(CmdReadDeviceBlock) > 0; }, 20000));
            idle(200);
        }
        EXPECT_EQ(loaded.count(), c.loads ? 1 : 0);

        QList<quint32> steps = requestSteps();
        ASSERT_FALSE(steps.isEmpty());
        EXPECT_EQ(steps.takeFirst(), quint32(CmdReadDevInfo));
        EXPECT_EQ(steps, c.steps);

        const QByteArray img = dev->image().bytes();
        EXPECT_EQ(img.mid(kScene), amp->image().mid(kScene)) << "device block";
        if (c.pid == 0x0101) {
            EXPECT_EQ(img, amp->image());
            EXPECT_EQ(dev->getChnVolume(0), -7.5);
            EXPECT_EQ(dev->getEQGain(1, 0), 4.0);
        } else if (c.loads) {
            // The parts carry 11904 bytes; the reserved word stays as it was.
            EXPECT_EQ(img.left(11904), scene.left(11904));
            EXPECT_EQ(img.mid(11904, 4), QByteArray(4, '\0'));
            EXPECT_EQ(dev->savedScene(), dev->sceneImage());
            EXPECT_FALSE(dev->isModified());
        } else {
            EXPECT_EQ(img.left(kScene), dev->image().flat().left(kScene));
            EXPECT_FALSE(dev->isModified());
        }
        EXPECT_EQ(dev->productCode(), c.code);
        EXPECT_EQ(dev->getSource(), 1);
        EXPECT_EQ(dev->getDefaultScene(), 3);
        EXPECT_EQ(dev->loadedScene(), c.loads ? 3 : -1);
        EXPECT_EQ(dev->scenePresence().at(3), true);
    }
}

TEST_F(Fixture8x12, RepliesOfTheWrongSizeAreDropped)
{
    start();
    const QByteArray before = dev->image().bytes();
    QSignalSpy loaded(dev.get(), &DSPDevice::dspParamLoaded);
    QByteArray image16(16556, '\0');
    putF32(image16, 0, -20.0f);
    emit dev->transfer()->dataRecieved(CmdReadParams, image16, 0x0101);
    emit dev->transfer()->dataRecieved(CmdReadParams, image16.left(12003), 0x0101);
    emit dev->transfer()->dataRecieved(CmdReadDeviceBlock, image16.left(104), 0x0101);
    emit dev->transfer()->dataRecieved(CmdReadDeviceBlock, image16.left(95), 0x0101);
    // A whole 8x12 image of the other product ID is not this device's either.
    emit dev->transfer()->dataRecieved(CmdReadParams, image16.left(12004), 0x0103);
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(dev->image().bytes(), before);

    QByteArray good = before;
    putF32(good, 0, -20.0f);
    emit dev->transfer()->dataRecieved(CmdReadParams, good, 0x0101);
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(dev->getChnVolume(0), -20.0);
}

// A device that answers the third part with a block of another part: the transfer fails
// without a message, the image keeps its contents, and the next transfer counts its
// progress from zero again.
TEST_F(Fixture8x12, AForeignPartIndexFailsTheTransferAndLeavesTheImage)
{
    useAmp(StandinConfig::for8x12(0x0102));
    start();
    amp->setScene(0, patternScene(9));
    const QByteArray before = dev->image().bytes();

    std::atomic<int> firstChunks{0};
    tamper.setTamper([&](QByteArray& p) {
        if (quint32(i32At(p, 12)) != CmdReadScenePart || i32At(p, 16) != 0)
            return;  // only the first chunk of a part carries its index
        if (++firstChunks == 3) {
            putI32(p, 28, 4);
            putI32(p, 8, qint32(Packet::checksum(reinterpret_cast<const uchar*>(p.constData()))));
        }
    });
    QSignalSpy loaded(dev.get(), &DSPDevice::dspParamLoaded);
    const size_t mark = amp->requestLog().size();
    dev->loadDspConfigs();
    ASSERT_TRUE(TestEnv::waitFor([&] { return amp->requestCount(CmdSelectScenePartRead) >= 3; }, 20000));
    idle(200);
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(dev->image().bytes(), before);
    QList<quint32> steps = requestSteps(mark);
    EXPECT_EQ(steps.count(CmdSelectScenePartRead), 3) << "no part after the foreign one";
    EXPECT_FALSE(prompt.texts().contains("Read data failed !"));

    // The same through readScene: false, the buffer holds the two good parts.
    tamper.setTamper(nullptr);
    firstChunks = 0;
    tamper.setTamper([&](QByteArray& p) {
        if (quint32(i32At(p, 12)) == CmdReadScenePart && i32At(p, 16) == 0 && ++firstChunks == 3) {
            putI32(p, 28, 4);
            putI32(p, 8, qint32(Packet::checksum(reinterpret_cast<const uchar*>(p.constData()))));
        }
    });
    QByteArray buf(kScene, '\x11');
    EXPECT_FALSE(dev->readScene(buf.data(), kScene, 0));
    EXPECT_EQ(buf.left(2 * 1984), patternScene(9).left(2 * 1984));
    EXPECT_EQ(buf.mid(2 * 1984), QByteArray(kScene - 2 * 1984, '\x11'));

    // Progress of the next transfer starts from zero and ends at 100 %.
    tamper.setTamper(nullptr);
    prompt.notices.clear();
    ASSERT_TRUE(dev->readScene(buf.data(), kScene, 0));
    QList<int> shown;
    for (const QString& t : prompt.texts()) {
        if (t.startsWith("Reading ... "))
            shown.append(t.mid(12).chopped(1).toInt());
    }
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_LE(shown.first(), 17);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.last(), 100);
    EXPECT_EQ(buf, patternScene(9).left(11904) + QByteArray(4, '\x11'));
}

TEST_F(Fixture8x12, ModelNamesAndVersionTexts)
{
    // The table, with no model string read.
    const struct { quint32 code; const char* name; } table[] = {
        {0x22EDA101, "BELO-1"}, {0x4600A101, "TARN-1"}, {0x4800A101, "CIRA-1"}, {0x4800A102, "TARN-6"},
        {0x4800A103, "DOLM-1"}, {0x6800A102, "TARN-7"}, {0x6800A103, "TARN-3"}, {0x6800A104, "TARN-8"},
        {0x6800A105, "TARN-9"}, {0x68EDA103, "BELO-2"}, {0x6A00A101, "TARN-2"}, {0x8C00A101, "TARN-10"},
        {0x8C00A102, "TARN-11"}, {0x8CEDA101, "TARN-4"}, {0x8CEDA102, "TARN-5"},
        {0x6800BB31, ""}, {0xCC00B101, ""}, {0, ""}, {0x12345678, ""},
    };
    start(false);
    for (const auto& t : table)
        EXPECT_EQ(dev->productModel(t.code), QString(t.name)) << std::hex << t.code;

    const struct {
        QByteArray model;
        quint32 code;
        quint32 version;
        const char* text;
    } versions[] = {
        {"", 0x6800BB31, 0x00020103, "DSP Version: ESKO-1 DSP V2.1.3"},
        {"", 0x4800A101, 0x00020103, "DSP Version:  DSP V2.1.3"},
        {"", 0x6800BB31, 0x20180104, "DSP Version: ESKO-1 DSP V24.1.4"},
        {"TARN-6", 0x4800A102, 0xFF0A0B0C, "DSP Version: TARN-6 DSP V10.11.12"},
    };
    for (const auto& v : versions) {
        SCOPED_TRACE(v.text);
        dev.reset();
        StandinConfig cfg = StandinConfig::for8x12(0x0101, v.code);
        cfg.modelString = v.model;
        cfg.firmwareVersion = v.version;
        useAmp(cfg);
        start();
        if (!v.model.isEmpty()) {
            dev->loadProuctModel();
            ASSERT_TRUE(TestEnv::waitFor([&] { return dev->isProductModelLoaded(); }));
            EXPECT_EQ(dev->productModel(0x4600A101), QString(v.model)) << "the read name wins";
        }
        EXPECT_EQ(dev->versionText(), v.text);
    }
    amp->unplug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return !dev->isOpen(); }));
    EXPECT_EQ(dev->versionText(), "DSP Version: disconnected");
    // Without a device the code comes from the start panel's choice.
    manager->setProductCode(0x4600A101);
    EXPECT_EQ(dev->productCode(), 0x4600A101u);
}

// A reload of a 0x0102 device whose scene stage fails after the device block has arrived:
// the values no longer count as the amplifier's, and the user is told as for any failed load.
TEST_F(Fixture8x12, AFailedSceneStageOfAReloadLeavesNothingLoaded)
{
    const struct {
        const char* name;
        StandinFault fault;
        const char* deviceText;   // the scene transfer's own notice
    } cases[] = {
        {"select not acknowledged", {StandinFault::Silence, CmdSelectScenePartRead, 2, -1, 0}, "Send request failed !"},
        {"part never read", {StandinFault::Silence, CmdReadScenePart, 3, -1, 0}, "Read data failed !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dev.reset();
        useAmp(StandinConfig::for8x12(0x0102));
        amp->setScene(0, patternScene(5));
        start();
        ASSERT_TRUE(dev->isParamLoaded());
        const QByteArray sceneBefore = dev->sceneImage();

        // The device changes its default position's scene and its device block meanwhile.
        amp->setScene(0, patternScene(40));
        amp->addFault(c.fault);
        prompt.notices.clear();
        QSignalSpy failed(dev.get(), &DSPDevice::loadFailed);
        QSignalSpy loaded(dev.get(), &DSPDevice::dspParamLoaded);
        ASSERT_TRUE(dev->reload());
        ASSERT_TRUE(TestEnv::waitFor([&] { return failed.count() > 0; }, 20000));
        EXPECT_FALSE(dev->isParamLoaded());
        EXPECT_EQ(loaded.count(), 0);
        EXPECT_EQ(dev->sceneImage(), sceneBefore) << "no half-read scene";
        const QStringList texts = prompt.texts();
        EXPECT_TRUE(texts.contains(c.deviceText));
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.last().startsWith("Loading the parameters failed.")) << texts.last().toStdString();

        // A reload that goes through makes the values the amplifier's again.
        amp->clearFaults();
        QSignalSpy again(dev.get(), &DSPDevice::dspParamLoaded);
        ASSERT_TRUE(dev->reload());
        ASSERT_TRUE(TestEnv::waitFor([&] { return again.count() > 0; }, 20000));
        EXPECT_TRUE(dev->isParamLoaded());
        EXPECT_EQ(dev->sceneImage().left(11904), patternScene(40).left(11904));
    }
}

// The family's own product code is a supported model once the 8x12 object exists.
TEST_F(Fixture8x12, TheFamilysOwnCodeIsSupported)
{
    EXPECT_FALSE(manager->isSupportedProductCode(0x6800BB31));
    EXPECT_TRUE(manager->isSupportedProductCode(0x4800A101));
    start(false);
    EXPECT_TRUE(manager->isSupportedProductCode(0x6800BB31));
    EXPECT_FALSE(manager->isSupportedProductCode(0xCC00B101));
}

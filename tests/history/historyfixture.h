#pragma once

#include "common/rootfixture.h"
#include "common/testenv.h"

#include "device/devmanager.h"
#include "device/i16o16param.h"
#include "device/i8o12param.h"
#include "model/datamanager.h"
#include "model/edithistory.h"
#include "model/outputchannel.h"
#include "model/tuningslots.h"
#include "usb/hidwatcher.h"

#include "standin/standinamp.h"
#include "standin/standinbackend.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

// One product of either family.
struct Product
{
    const char* name;
    unsigned short productId;
};

inline const Product kProducts[] = {
    {"16x16", 0x0103},
    {"8x12", 0x0101},
    {"8x12 on a scene position", 0x0102},
};

inline StandinConfig configFor(const Product& p)
{
    return p.productId == 0x0103 ? StandinConfig::for16x16() : StandinConfig::for8x12(p.productId);
}

// The program's object set with a stand-in amplifier of the given product, loaded (image,
// sub-mix block) before the test starts.
class HistoryTest : public ::testing::TestWithParam<Product>
{
protected:
    void TearDown() override
    {
        root.shutDown();
        if (amp)
            backend.removeAmp(amp.get());
    }

    void build(const Product& p)
    {
        amp = std::make_unique<StandinAmp>(configFor(p));
        // The amplifier of 0x0102 works on its default scene position: let it hold the same
        // scene as the live image, so the tool's copy and the amplifier start equal.
        const QByteArray image = amp->image();
        amp->setScene(0, image.left(amp->layout().sceneSize));
        amp->setPresenceMask(1);
        amp->setDefaultScene(0);
        backend.addAmp(amp.get());
        root.buildDevices();
        root.buildDataManager();
        QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
        QSignalSpy mix(dm.get(), &DataManager::mixChnLoad);
        ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0 && mix.count() > 0; }, 10000));
        ASSERT_TRUE(TestEnv::waitFor([&] { return dm->currentDevice()->isParamLoaded(); }));
        dev = dm->currentDevice();
        ASSERT_TRUE(dev);
        history = dm->history();
    }

    bool settle()
    {
        return TestEnv::waitFor([&] { return dev8->queuedCount() == 0 && dev16->queuedCount() == 0; }, 10000);
    }

    int outputs() const { return manager->outputCount(); }
    int inputs() const { return manager->firstInputCount(); }

    std::unique_ptr<StandinAmp> amp;
    StandinBackend backend;
    TAVO_TEST_GRAPH(&backend, nullptr);
    DSPDevice* dev = nullptr;
    EditHistory* history = nullptr;
};

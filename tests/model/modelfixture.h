#pragma once

#include "common/rootfixture.h"
#include "common/testenv.h"

#include "device/devmanager.h"
#include "device/i16o16param.h"
#include "device/i8o12param.h"
#include "model/datamanager.h"
#include "model/outputchannel.h"
#include "usb/hidwatcher.h"

#include "standin/standinamp.h"
#include "standin/standinbackend.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

// The program's object set as start-up builds it (device manager, watcher, the 8x12 and the
// 16x16 device objects, then the data manager) with a 16x16 stand-in amplifier that can be
// left off the bus.
class ModelTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        root.shutDown();
        if (plugged)
            backend.removeAmp(&amp);
    }

    // Builds the device objects and the data manager; with the amplifier on the bus and
    // waitLoaded, returns once its parameter image has been loaded.
    void build(bool withAmp = true, bool waitLoaded = true)
    {
        if (withAmp) {
            backend.addAmp(&amp);
            plugged = true;
        }
        root.buildDevices();
        root.buildDataManager();
        ASSERT_EQ(DataManager::instance(), dm.get());
        if (withAmp && waitLoaded) {
            QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
            ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }));
        }
    }

    // Lets the command queue send everything and the replies come back.
    bool settle() { return TestEnv::waitFor([&] { return dev16->queuedCount() == 0; }); }

    // Reads the image of the device object again from the stand-in.
    bool reload()
    {
        QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
        dm->loadDspConfigs();
        return TestEnv::waitFor([&] { return loaded.count() > 0; });
    }

    OutputChannel* ch(int i) const { return dm->channel(i); }

    // Band slot values as the stand-in holds them.
    const StandinLayout& L() const { return amp.layout(); }
    float ampEnable(int c, int band) const { return amp.f32At(L().bandOffset(c, band)); }
    float ampFreq(int c, int band) const { return amp.f32At(L().bandOffset(c, band) + 4); }
    float ampGain(int c, int band) const { return amp.f32At(L().bandOffset(c, band) + 8); }
    float ampQ(int c, int band) const { return amp.f32At(L().bandOffset(c, band) + 12); }
    void setAmpBand(int c, int band, float enable, float freq, float gain, float q)
    {
        const int o = L().bandOffset(c, band);
        amp.setF32At(o, enable);
        amp.setF32At(o + 4, freq);
        amp.setF32At(o + 8, gain);
        amp.setF32At(o + 12, q);
    }
    float ampDelay(int c) const { return amp.f32At(L().channelOffset(c) + L().delay); }
    float ampDevice(int blockOffset) const { return amp.f32At(L().deviceField(blockOffset)); }

    StandinAmp amp;
    StandinBackend backend;
    bool plugged = false;
    TAVO_TEST_GRAPH(&backend, nullptr);
};

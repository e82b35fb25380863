#pragma once

#include "qtprint.h"

#include "device/devmanager.h"
#include "device/i16o16param.h"
#include "standin/standinamp.h"
#include "standin/standinbackend.h"

#include <gtest/gtest.h>

#include <memory>

// A device manager of the test's own with the 16x16 device object as the current device,
// talking to the stand-in transport. No amplifier is on the bus unless a test plugs one in.
class DeviceWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HidBackend::install(&backend);
        manager = std::make_unique<DevManager>();
        device = std::make_unique<I16O16Param>();
        ASSERT_EQ(manager->currentDevice(), device.get());
    }

    void TearDown() override
    {
        device.reset();
        manager.reset();
        HidBackend::install(nullptr);
        if (amp)
            backend.removeAmp(amp.get());
    }

    // Puts a 16x16 amplifier on the bus and opens it, as a plug-in would.
    void plugAmplifier()
    {
        amp = std::make_unique<StandinAmp>(StandinConfig::for16x16());
        backend.addAmp(amp.get());
        device.reset();
        device = std::make_unique<I16O16Param>();
    }

    StandinBackend backend;
    std::unique_ptr<StandinAmp> amp;
    std::unique_ptr<DevManager> manager;
    std::unique_ptr<I16O16Param> device;
};

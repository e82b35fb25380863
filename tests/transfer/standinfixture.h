#pragma once

#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "usb/datatransfer.h"

#include <QTest>

#include <gtest/gtest.h>

// A transfer engine with its reader and writer threads on an open 16x16 stand-in, whose
// image is recognisable so that a misplaced chunk cannot go unnoticed.
class StandinEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend.addAmp(&amp);
        HidBackend::install(&backend);
        dev.reset(new HidDevice);
        ASSERT_TRUE(dev->open(0x2018, {0x0103}));
        engine.setDevice(dev);
        QByteArray img(16556, '\0');
        for (int i = 0; i < img.size(); ++i)
            img[i] = static_cast<char>((i * 29 + i / 512) & 0xFF);
        amp.setImage(img);
    }
    void TearDown() override
    {
        engine.setDevice(HidDevicePtr());
        dev.reset();
        HidBackend::install(nullptr);
        backend.removeAmp(&amp);
    }

    static constexpr int kImage = 16556;
    static constexpr int kWords = 4139;
    StandinAmp amp{StandinConfig::for16x16()};
    StandinBackend backend;
    HidDevicePtr dev;
    DataTransfer engine;
};

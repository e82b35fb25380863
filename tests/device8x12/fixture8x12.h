#pragma once

#include "device/bytes.h"
#include "device/devicefixture.h"

#include "device/i8o12param.h"

#include <memory>

// An 8x12 amplifier (stand-in, product 0x0101 unless a test picks another) on the bus, the
// program's object graph (the watcher, the device manager) and the scripted user; the device
// object is made by start() so a test can set the amplifier up first.
class Fixture8x12 : public ::testing::Test
{
protected:
    static constexpr int kScene = 11908;
    static constexpr int kImage = 12004;

    void SetUp() override { useAmp(StandinConfig::for8x12(0x0101)); }

    void TearDown() override
    {
        root.shutDown();
        if (amp)
            backend.removeAmp(amp.get());
    }

    // Puts another amplifier on the bus (before start()).
    void useAmp(const StandinConfig& config)
    {
        if (amp) {
            // Off the bus first, so the watcher hears it leave before it is gone.
            QSignalSpy removed(watcher.get(), &HidWatcher::i8o12DevRemoved);
            if (amp->isPlugged()) {
                amp->unplug();
                TestEnv::waitFor([&] { return removed.count() > 0; }, 2000);
            }
            backend.removeAmp(amp.get());
        }
        amp = std::make_unique<StandinAmp>(config);
        backend.addAmp(amp.get());
    }

    // Creates the device object; with waitLoaded, waits for the parameter image.
    void start(bool waitLoaded = true)
    {
        root.buildDevices(AppRoot::Only8x12);
        if (waitLoaded) {
            ASSERT_TRUE(waitLoad());
        }
    }

    bool waitLoad(int ms = 20000) { return TestRoot::waitLoad(dev.get(), ms); }

    // Waits until the device information has been read (the object is then current).
    bool waitIdentified(int ms = 20000)
    {
        return TestEnv::waitFor([&] { return dev->isDevInfoLoaded(); }, ms);
    }

    // Real time for something that must not happen (the flows' waits are scaled down).
    static void idle(int ms) { TestEnv::waitFor([] { return false; }, ms); }

    bool settle(int ms = 20000) { return TestRoot::settle(dev.get(), ms); }
    QList<quint32> requestCodes(size_t from = 0) const { return TestRoot::requestCodes(*amp, from); }
    // The same, with runs of one code (the chunks of a transfer) collapsed.
    QList<quint32> requestSteps(size_t from = 0) const { return TestRoot::requestSteps(*amp, from); }

    // A scene whose every byte tells where it sits.
    static QByteArray patternScene(char seed)
    {
        QByteArray s(kScene, '\0');
        for (int i = 0; i < kScene; ++i)
            s[i] = char(seed + i * 7);
        return s;
    }

    StandinBackend backend;
    TamperBackend tamper{&backend};
    std::unique_ptr<StandinAmp> amp;
    ScriptedPrompt prompt;
    AppRoot root{TestRoot::settings(&tamper, &prompt)};
    std::unique_ptr<DevManager>& manager = root.manager;
    std::unique_ptr<HidWatcher>& watcher = root.watcher;
    std::unique_ptr<I8O12Param>& dev = root.dev8;
};

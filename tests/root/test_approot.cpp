// The object graph the window, tavoctl and the fixtures build: the demo amplifier is put on
// the bus and taken off it with the graph (kept between graphs, fresh after a reset), the
// transport and the prompt a graph installed are put back when it goes, and the connection
// settings of one graph do not outlive it.

#include "common/rootfixture.h"
#include "device/devicefixture.h"

#include "core/userprompt.h"
#include "standin/standinbackend.h"
#include "standin/standindemo.h"
#include "usb/hidbackend.h"

#include <gtest/gtest.h>

namespace {

AppRoot::Settings demo8x12(bool reset)
{
    AppRoot::Settings s;
    s.demo.family = QStringLiteral("8x12");
    s.demo.reset = reset;
    s.ownedPrompt = std::make_shared<ScriptedPrompt>();
    return s;
}

// Builds the graph's objects and waits until the 8x12 demo amplifier's image is loaded.
void loadDemo(AppRoot& root)
{
    root.buildDevices();
    root.buildDataManager();
    ASSERT_TRUE(TestEnv::waitFor([&] { return root.dev8->isOpen() && root.dev8->isParamLoaded(); }, 20000));
}

} // namespace

TEST(AppRoot, TheDemoAmplifierLivesWithItsGraphAndIsKeptUntilReset)
{
    ASSERT_TRUE(StandinDemo::reset(QStringLiteral("8x12")));
    HidBackend* const before = HidBackend::current();
    UserPrompt* const promptBefore = UserPrompt::instance();
    DevManager* const managerBefore = DevManager::existingInstance();
    {
        AppRoot root(demo8x12(false));
        ASSERT_NE(root.demoAmp(), nullptr);
        EXPECT_NE(HidBackend::current(), before);
        EXPECT_EQ(UserPrompt::instance(), root.prompt());
        ASSERT_NO_FATAL_FAILURE(loadDemo(root));
        EXPECT_EQ(DevManager::instance(), root.manager.get());
        EXPECT_EQ(DataManager::instance(), root.dm.get());
        EXPECT_EQ(DevManager::instance()->currentDevice(), root.dev8.get());
        root.dev8->setChnVolume(2, -7.5, true);
        ASSERT_TRUE(TestRoot::settle(root.dev8.get()));
    }
    // Gone with the graph: nothing of it is left installed or registered.
    EXPECT_EQ(HidBackend::current(), before);
    EXPECT_EQ(UserPrompt::instance(), promptBefore);
    EXPECT_EQ(DataManager::instance(), nullptr);
    EXPECT_EQ(DevManager::existingInstance(), managerBefore);

    // The next run finds the amplifier as this one left it; a reset starts it fresh.
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "kept");
        AppRoot root(demo8x12(reset));
        EXPECT_TRUE(root.demoError().isEmpty());
        ASSERT_NO_FATAL_FAILURE(loadDemo(root));
        if (reset)
            EXPECT_NE(root.dev8->getChnVolume(2), -7.5);
        else
            EXPECT_EQ(root.dev8->getChnVolume(2), -7.5);
    }
}

TEST(AppRoot, ARebuildAfterShutDownInstallsTheTransportAgain)
{
    StandinBackend bus;
    StandinAmp amp(StandinConfig::for16x16());
    bus.addAmp(&amp);
    ScriptedPrompt prompt;
    UserPrompt* const promptBefore = UserPrompt::instance();
    HidBackend* const before = HidBackend::current();
    AppRoot root(TestRoot::settings(&bus, &prompt));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        root.buildDevices(AppRoot::Only16x16);
        ASSERT_TRUE(TestRoot::waitLoad(root.dev16.get()));
        EXPECT_EQ(HidBackend::current(), &bus);
        root.shutDown();
        EXPECT_EQ(HidBackend::current(), before);
        EXPECT_EQ(root.dev16, nullptr);
        EXPECT_EQ(UserPrompt::instance(), promptBefore);
    }
    bus.removeAmp(&amp);
}

// The command line's settings (no pauses, no waiting for a held amplifier) are its graph's:
// a window graph built after it connects with the pauses and waits again.
TEST(AppRoot, ConnectionSettingsBelongToTheGraphThatWasBuiltWithThem)
{
    StandinBackend bus;
    StandinAmp amp(StandinConfig::for16x16());
    bus.addAmp(&amp);
    {
        AppRoot::Settings ctl = TestRoot::settings(&bus, nullptr, false);
        ctl.immediateLoads = true;
        ctl.waitWhileHeld = false;
        AppRoot root(ctl);
        root.buildDevices();
        EXPECT_TRUE(root.dev16->immediateLoads());
        EXPECT_FALSE(root.dev16->waitWhileHeld());
        EXPECT_EQ(root.watcher, nullptr);
    }
    AppRoot window(TestRoot::settings(&bus, nullptr));
    window.buildDevices();
    EXPECT_FALSE(window.dev16->immediateLoads());
    EXPECT_TRUE(window.dev16->waitWhileHeld());
    EXPECT_NE(window.watcher, nullptr);
    window.shutDown();
    bus.removeAmp(&amp);
}

#include "ui/uifixture.h"

#include "device/devmanager.h"
#include "device/i16o16param.h"
#include "device/i8o12param.h"
#include "model/datamanager.h"
#include "model/outputchannel.h"
#include "ui/readwriteoptionbox.h"
#include "ui/sceneposbutton.h"
#include "usb/hidwatcher.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The device manager and both device objects without an amplifier, and the data manager.
class NoDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device objects are handed the watcher's pointer, so the watcher is made before them,
        // and TearDown frees them in reverse order.
        manager = std::make_unique<DevManager>();
        watcher = std::make_unique<HidWatcher>(0x2018);
        dev8 = std::make_unique<I8O12Param>(watcher.get());
        dev16 = std::make_unique<I16O16Param>(watcher.get());
        dm.reset(DataManager::createInstance(nullptr));
    }
    void TearDown() override
    {
        dm.reset();
        dev16.reset();
        dev8.reset();
        watcher.reset();
        manager.reset();
    }

    std::unique_ptr<DevManager> manager;
    std::unique_ptr<HidWatcher> watcher;
    std::unique_ptr<I8O12Param> dev8;
    std::unique_ptr<I16O16Param> dev16;
    std::unique_ptr<DataManager> dm;
};

} // namespace

TEST_F(NoDeviceTest, OnlyOneOfTheManagersOwnChannelsCanBeSelected)
{
    dm->selectChannel(4);
    ASSERT_EQ(dm->selectedChannel(), dm->channel(4));
    QSignalSpy changed(dm.get(), &DataManager::selectedChannelChanged);

    // Same id as channel 4 but a different object: selection must go by object, so both this and
    // null leave channel 4 selected and emit nothing.
    OutputChannel stranger(4, nullptr);   // same id, not the manager's
    dm->setSelectedChannel(&stranger);
    dm->setSelectedChannel(nullptr);
    EXPECT_EQ(dm->selectedChannel(), dm->channel(4));
    EXPECT_EQ(dm->eqChannels(), QList<OutputChannel*>{dm->channel(4)});
    EXPECT_EQ(changed.count(), 0);

    // One of the manager's own channels is taken and emits exactly one change.
    dm->setSelectedChannel(dm->channel(7));
    EXPECT_EQ(dm->selectedChannel(), dm->channel(7));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(NoDeviceTest, TheScenePanelNeverHidesTheCheckedPosition)
{
    ReadWriteOptionBox box;
    box.posButton(8)->click();   // position 9 checked on a ten-position model
    manager->setProductCode(0x4600A101u);   // a model with six positions
    box.updateSceneCount();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(box.posButton(i)->isVisibleTo(&box), i < 6 || i == 8);
    }
    // Once another position is checked, the one beyond the count goes.
    box.posButton(2)->click();
    // Visibility is worked out again only on this call, so it must follow the new check.
    box.updateSceneCount();
    EXPECT_FALSE(box.posButton(8)->isVisibleTo(&box));
    EXPECT_TRUE(box.posButton(2)->isVisibleTo(&box));
}

namespace {
class PanelOverAmp : public UiTest
{
};
} // namespace

TEST_F(PanelOverAmp, TheScenePanelNeverHidesTheLoadedPosition)
{
    StandinConfig six = StandinConfig::for16x16();
    six.scenePositions = 6;
    build(six, true, 0x83);   // positions 1, 2 and 8 hold scenes
    // Index 7 is position 8, one of the positions holding a scene and beyond the six-position
    // count.
    amp->setDefaultScene(7);
    QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
    ASSERT_TRUE(dev16->reload());
    ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000));
    ASSERT_EQ(dm->loadedScene(), 7);

    ReadWriteOptionBox box;
    box.syncDisplay();
    box.posButton(1)->click();
    box.updateSceneCount();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Position 2 is checked, yet index 7 stays shown because it is the loaded scene.
        EXPECT_EQ(box.posButton(i)->isVisibleTo(&box), i < 6 || i == 7);
    }
    EXPECT_TRUE(box.posButton(7)->isSceneLoaded());
}

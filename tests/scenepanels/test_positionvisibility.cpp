// The position panel shows as many positions as the model has, but never hides the position
// that is checked or the one whose scene is loaded.
#include "common/uifixture.h"

#include "ui/scenes/readwriteoptionbox.h"
#include "ui/scenes/sceneposbutton.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The device manager, both device objects and the data manager, without an amplifier.
class PositionCountTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root.buildDevices();
        root.buildDataManager();
    }
    void TearDown() override { root.shutDown(); }

    TAVO_TEST_GRAPH(nullptr, nullptr);
};

class PanelOverAmp : public UiTest
{
};

} // namespace

TEST_F(PositionCountTest, TheScenePanelNeverHidesTheCheckedPosition)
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
    box.updateSceneCount();
    EXPECT_FALSE(box.posButton(8)->isVisibleTo(&box));
    EXPECT_TRUE(box.posButton(2)->isVisibleTo(&box));
}

TEST_F(PanelOverAmp, TheScenePanelNeverHidesTheLoadedPosition)
{
    StandinConfig six = StandinConfig::for16x16();
    six.scenePositions = 6;
    build(six, true, 0x83);   // positions 1, 2 and 8 hold scenes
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
        EXPECT_EQ(box.posButton(i)->isVisibleTo(&box), i < 6 || i == 7);
    }
    EXPECT_TRUE(box.posButton(7)->isSceneLoaded());
}

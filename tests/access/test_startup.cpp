#include "common/testenv.h"
#include "guardedbackend.h"

#include "app/sysmanager.h"
#include "core/timing.h"
#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "ui/shell/startpanel.h"

#include <QApplication>
#include <QTranslator>
#include <gtest/gtest.h>

// Start-up up to the first window: the devices and the translator are ready before the start
// panel is shown, an amplifier already plugged in is open before any window exists, and the
// main window, which the panel does not need, is built right after the panel's first paint,
// hidden.
TEST(StartUp, TheStartPanelComesFirstAndTheMainWindowFollowsItsFirstPaint)
{
    // At the real time scale the amplifier identifies itself (and the panel gives way to
    // the main window) only 2 s after opening, long after what is looked at here.
    const double scale = Timing::scale();
    Timing::setScale(1.0);
    StandinBackend standin;
    StandinAmp amp(StandinConfig::for16x16());
    standin.addAmp(&amp);
    InstalledBackend scope(&standin);

    auto* mgr = new SysManager(nullptr);
    DevManager* devices = DevManager::instance();
    ASSERT_NE(devices->device(1), nullptr);
    EXPECT_TRUE(devices->device(1)->isOpen());   // found during start-up, before any window
    StartPanel* panel = StartPanel::current();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(mgr->mainWindowBuilt());
    EXPECT_EQ(mgr->mainWindow(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_TRUE(w == panel || !w->isVisible()) << w->metaObject()->className() << " is shown";

    ASSERT_TRUE(TestEnv::waitFor([&] { return mgr->mainWindowBuilt(); }, 5000));
    ASSERT_NE(mgr->mainWindow(), nullptr);
    EXPECT_FALSE(mgr->mainWindow()->isVisible());
    EXPECT_TRUE(panel->isVisible());

    mgr->showMainWindows();
    EXPECT_TRUE(mgr->mainWindow()->isVisible());

    delete mgr;
    delete panel;
    standin.removeAmp(&amp);
    Timing::setScale(scale);
}

TEST(StartUp, AMainWindowAskedForBeforeThePanelWasPaintedIsBuiltAtOnce)
{
    GuardedBackend nothing;
    InstalledBackend scope(&nothing);
    auto* mgr = new SysManager(nullptr);
    ASSERT_FALSE(mgr->mainWindowBuilt());
    mgr->showMainWindows();
    EXPECT_TRUE(mgr->mainWindowBuilt());
    ASSERT_NE(mgr->mainWindow(), nullptr);
    EXPECT_TRUE(mgr->mainWindow()->isVisible());
    // The later first paint does not build or hide it again.
    QWidget* window = mgr->mainWindow();
    TestEnv::waitFor([] { return false; }, 100);
    EXPECT_EQ(mgr->mainWindow(), window);
    EXPECT_TRUE(window->isVisible());
    delete mgr;
    delete StartPanel::current();
}

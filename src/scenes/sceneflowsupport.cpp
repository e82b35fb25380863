#include "scenes/sceneflowsupport.h"

#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "model/datamanager.h"
#include "usb/datatransfer.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace {
// How often the reload wait looks whether the image read is still under way. The read itself
// gives up after its own resends; this only notices that.
constexpr int kReloadPollMs = 20;
// A last safety net for a read that neither completes nor fails; not a protocol wait, so it
// is not shortened in tests.
constexpr int kReloadCapMs = 60000;
} // namespace

SceneFamily SceneFlow::currentFamily()
{
    const DSPDevice* dev = DevManager::instance()->currentDevice();
    if (!dev)
        return SceneFamily::None;
    switch (dev->devType()) {
    case 0:
        return SceneFamily::I8O12;
    case 1:
        return SceneFamily::I16O16;
    default:
        return SceneFamily::None;
    }
}

bool SceneFlow::reloadParameters(DataManager* dm)
{
    if (!dm || !dm->isOpen())
        return false;
    QPointer<DSPDevice> dev = dm->currentDevice();
    if (!dev)
        return false;

    bool loaded = false;
    QEventLoop loop;
    QObject::connect(dm, &DataManager::dspParamLoaded, &loop, [&] {
        loaded = true;
        loop.quit();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // The device went away, or the image read is no longer pending without having
        // delivered: it will not come.
        if (!dev || !dev->isOpen() || !dev->isLoading())
            loop.quit();
    });
    QTimer::singleShot(kReloadCapMs, &loop, &QEventLoop::quit);

    dm->loadDspConfigs();
    if (loaded)
        return true;
    if (!dev || !dev->isOpen() || !dev->isLoading())
        return false;
    poll.start(kReloadPollMs);
    loop.exec();
    return loaded;
}

/*
 * Builds and tears down the program's objects in a fixed order, and swaps the global prompt and
 * transport in and out around a run. `buildBase`, `buildDevices` and `buildDataManager` each make
 * only what is missing, so they can run again after a caller reset one owner. `m_active` marks the
 * span between the first build and `shutDown()`, in which the root's prompt and transport are
 * installed and the previous ones are remembered. `dropObjects` closes the handles and then resets
 * the owners in reverse build order; `shutDown` also restores the previous transport and prompt
 * and saves the demo amplifier.
 */
#include "root/approot.h"

#include "core/logging.h"
#include "core/userprompt.h"
#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "device/i16o16param.h"
#include "device/i8o12param.h"
#include "model/datamanager.h"
#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "standin/standindemo.h"
#include "usb/hidbackend.h"
#include "usb/hidwatcher.h"

#include <QMetaObject>

AppRoot::AppRoot(Settings settings)
    : m_settings(std::move(settings))
{
    // With neither pointer set, the prompt stays null: no prompt is installed and none is restored
    // later.
    if (!m_settings.prompt)
        m_settings.prompt = m_settings.ownedPrompt.get();
    buildBase();
}

void AppRoot::buildBase()
{
    // Installs only once per run, so a rebuild after `dropObjects()` does not record the root's
    // own prompt or transport as the previous ones.
    if (!m_active) {
        m_active = true;
        if (m_settings.prompt) {
            m_previousPrompt = UserPrompt::instance();
            UserPrompt::setInstance(m_settings.prompt);
        }
        m_previousTransport = HidBackend::current();
        // A demo family wins over a given transport when both are set.
        if (!m_settings.demo.family.isEmpty())
            startDemo();
        else if (m_settings.transport)
            HidBackend::install(m_settings.transport);
    }
    if (!manager) {
        manager = std::make_unique<DevManager>();
        manager->setImmediateLoads(m_settings.immediateLoads);
        manager->setWaitWhileHeld(m_settings.waitWhileHeld);
    }
    // Before the device objects, which connect to it.
    if (m_settings.watch && !watcher)
        watcher = std::make_unique<HidWatcher>(DSPDevice::kVendorId);
}

AppRoot::~AppRoot() { shutDown(); }

void AppRoot::dropObjects()
{
    // The handles close before the objects go, so reader threads are not left waiting out a read
    // time-out.
    closeDevices();
    dm.reset();
    dev16.reset();
    dev8.reset();
    watcher.reset();
    manager.reset();
}

void AppRoot::shutDown()
{
    dropObjects();
    // Objects are dropped even when nothing is installed; the restore below runs once per run.
    if (!m_active)
        return;
    m_active = false;
    // Reinstalls the previous transport only when this root replaced it.
    if (m_demoBus || m_settings.transport)
        HidBackend::install(m_previousTransport);
    if (m_demoAmp)
        keepDemo();
    // Put back only while ours is still current; a prompt installed meanwhile by other code is
    // left in place.
    if (m_settings.prompt && UserPrompt::instance() == m_settings.prompt)
        UserPrompt::setInstance(m_previousPrompt);
}

void AppRoot::buildDevices(int families)
{
    buildBase();
    // The watcher is null when `settings.watch` is false.
    if ((families & Only8x12) && !dev8)
        dev8 = std::make_unique<I8O12Param>(watcher.get());
    if ((families & Only16x16) && !dev16)
        dev16 = std::make_unique<I16O16Param>(watcher.get());
}

DataManager* AppRoot::buildDataManager()
{
    buildBase();
    if (!dm)
        dm.reset(DataManager::createInstance(nullptr));
    return dm.get();
}

StandinAmp* AppRoot::demoAmp() const { return m_demoAmp.get(); }

void AppRoot::closeDevices()
{
    // Closing the handles first wakes the reader threads out of their blocking reads, so the
    // engines stop at once instead of after a whole read time-out.
    for (QObject* d : {static_cast<QObject*>(dev8.get()), static_cast<QObject*>(dev16.get())})
        if (d)
            QMetaObject::invokeMethod(d, "closeDevice", Qt::DirectConnection);
}

void AppRoot::startDemo()
{
    const DemoSettings& demo = m_settings.demo;
    m_demoStatePath = StandinDemo::statePath(demo.family);
    // A failed reset is reported but does not stop the demo: the old state is then loaded below.
    if (demo.reset && !StandinDemo::reset(demo.family))
        m_demoError = QStringLiteral("%1 could not be removed").arg(m_demoStatePath);
    m_demoAmp = std::make_unique<StandinAmp>(StandinDemo::config(demo.family, demo.productId, demo.productCode));
    StandinDemo::load(*m_demoAmp, m_demoStatePath);
    m_demoBus = std::make_unique<StandinBackend>();
    m_demoBus->addAmp(m_demoAmp.get());
    HidBackend::install(m_demoBus.get());
}

void AppRoot::keepDemo()
{
    // The amplifier leaves the bus before its state is saved; the amplifier object is destroyed
    // before the bus.
    m_demoBus->removeAmp(m_demoAmp.get());
    // Kept only when this run had the amplifier: one held by another program was not
    // touched, and that program keeps it.
    if (m_demoAmp->totalRequests() > 0 && !StandinDemo::save(*m_demoAmp, m_demoStatePath))
        qCWarning(lcApp) << "the demo amplifier could not be kept in" << m_demoStatePath;
    m_demoAmp.reset();
    m_demoBus.reset();
}

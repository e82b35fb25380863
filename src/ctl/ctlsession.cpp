/*
 * Opens one amplifier for a tavoctl command and waits, by running a local event loop, for the
 * reads and writes that command needs. The constructor builds both device objects and routes every
 * failure signal of them and of their transfer engines into the one m_failed flag. waitImpl polls
 * a predicate and ends early on that flag or on a device that closed. connect() runs first: it
 * picks the open device, then reads the device information, the parameters and any requested
 * blocks. waitForQueue() and reloadParams() follow the writes, and each clears m_failed so that a
 * failure counts only against the step it happened in.
 */
#include "ctl/ctlsession.h"

#include "core/devicelock.h"
#include "core/logging.h"
#include "device/devmanager.h"
#include "device/i16o16param.h"
#include "device/i8o12param.h"
#include "model/datamanager.h"
#include "usb/hiddevice.h"
#include "usb/hidwatcher.h"
#include "usb/datatransfer.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {
// Safety caps: the transfer engine gives up long before these on its own.
constexpr int kConnectCapMs = 60000;
// These caps bound single waitImpl calls: the connect cap covers opening and the full parameter
// reads, the small cap covers single blocks, and the queue cap covers draining the writes.
constexpr int kSmallReadCapMs = 20000;
constexpr int kQueueCapMs = 60000;
} // namespace

namespace {
// The settings the graph is built with; watch is passed through from the constructor.
AppRoot::Settings ctlSettings(bool watch)
{
    AppRoot::Settings s;
    s.watch = watch;
    s.immediateLoads = true;
    s.waitWhileHeld = false;
    return s;
}
} // namespace

CtlSession::CtlSession(bool watch)
    : m_graph(ctlSettings(watch))
{
    // The same order as the window: the 8x12 object first, then the 16x16 object, which is
    // current until an amplifier identifies itself. Each tries to open its amplifier now.
    m_graph.buildDevices();
    m_dm = m_graph.buildDataManager();
    // Each failure only raises m_failed. waitImpl reads it to stop early, waitForQueue reads it
    // for its result, and connect and the later steps clear it.
    for (DSPDevice* d : devices()) {
        QObject::connect(d, &DSPDevice::loadFailed, &m_root, [this] { m_failed = true; });
        QObject::connect(d, &DSPDevice::dataError, &m_root, [this] { m_failed = true; });
        QObject::connect(d->transfer(), &DataTransfer::cmdSendError, &m_root, [this] { m_failed = true; });
        QObject::connect(d->transfer(), &DataTransfer::requestFailed, &m_root, [this] { m_failed = true; });
    }
}

CtlSession::~CtlSession() = default;

QList<DSPDevice*> CtlSession::devices() const { return {m_graph.dev8.get(), m_graph.dev16.get()}; }

ImageDevice* CtlSession::imageDevice() const { return qobject_cast<ImageDevice*>(m_dev); }

// Any open device other than the 16x16 object counts as the 8x12 family.
SceneFamily CtlSession::family() const
{
    if (!m_dev)
        return SceneFamily::None;
    return m_dev == m_graph.dev16.get() ? SceneFamily::I16O16 : SceneFamily::I8O12;
}

QString CtlSession::familyName() const
{
    switch (family()) {
    case SceneFamily::I16O16: return QStringLiteral("16x16");
    case SceneFamily::I8O12: return QStringLiteral("8x12");
    case SceneFamily::None: break;
    }
    return QString();
}

// Checks pred once before any loop runs. A 1 ms timer then re-checks it and quits early on a
// reported failure or a closed device, while a single shot ends the loop after ms. The result is
// pred() at the end, so a stop on failure gives false unless pred already held.
bool CtlSession::waitImpl(const std::function<bool()>& pred, int ms)
{
    if (pred())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (pred() || m_failed || (m_dev && !m_dev->isOpen()))
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(1);
    loop.exec();
    return pred();
}

int CtlSession::connect(int needs, QString* message)
{
    QElapsedTimer clock;
    clock.start();
    // The open attempts of a family that is not plugged in take a few retries.
    waitImpl([this] { return m_graph.dev16->isOpen() || m_graph.dev8->isOpen() || (!m_graph.dev16->isOpening() && !m_graph.dev8->isOpening()); },
             kConnectCapMs);
    // When both objects opened, the 16x16 one is chosen.
    m_dev = m_graph.dev16->isOpen() ? static_cast<DSPDevice*>(m_graph.dev16.get())
          : m_graph.dev8->isOpen()  ? static_cast<DSPDevice*>(m_graph.dev8.get())
                              : nullptr;
    // Without an open device the reason is picked in this order: held by another program, then no
    // permission, then none found.
    if (!m_dev) {
        const QString holder = DSPDevice::heldElsewhereAnywhere();
        if (!holder.isEmpty()) {
            *message = QStringLiteral("the amplifier is in use by %1; try again when it has let it go").arg(holder);
            // The --device hint is added only when more than one amplifier with the known product
            // ids is present.
            if (HidDevice::present(DSPDevice::kVendorId, HidDevice::amplifierProductIds()).size() > 1)
                *message += QStringLiteral(", or choose another one with --device (tavoctl list shows them)");
            return ExitInUse;
        }
        if (DSPDevice::accessDeniedAnywhere()) {
            *message = QStringLiteral("no permission to open the amplifier (see above)");
            return ExitNoPermission;
        }
        *message = QStringLiteral("no amplifier found");
        return ExitNoAmplifier;
    }
    qCDebug(lcDevice) << "CtlSession: open after" << clock.elapsed() << "ms";
    // Failures from the open attempts, such as those of the family that is not plugged in, are
    // cleared so that they do not end the parameter wait.
    m_failed = false;
    m_dev->reload();
    if (!waitImpl([this] { return m_dev->isDevInfoLoaded() && m_dev->isParamLoaded(); }, kConnectCapMs)) {
        *message = QStringLiteral("the amplifier did not send its parameters");
        return ExitRefused;
    }
    qCDebug(lcDevice) << "CtlSession: parameters after" << clock.elapsed() << "ms";
    if (needs & SubMix) {
        bool got = false;
        // The lambda captures the local flag by reference, so the connection is removed before the
        // function returns.
        QMetaObject::Connection c = QObject::connect(m_dev, &DSPDevice::mixChnLoad, &m_root, [&] { got = true; });
        m_dev->loadSubChnMix();
        waitImpl([&] { return got; }, kSmallReadCapMs);
        QObject::disconnect(c);
        if (!got) {
            *message = QStringLiteral("the amplifier did not send its sub-mix and microphone settings");
            return ExitRefused;
        }
    }
    // A missing model is no error: this step sets no exit status.
    if (needs & Model) {
        m_dev->loadProuctModel();
        // An amplifier may report no model name at all; the read ends either way.
        waitImpl([this] { return m_dev->isProductModelLoaded() || !m_dev->transfer()->pending(CmdReadProductModel); },
                 kSmallReadCapMs);
    }
    // Clears failures of the optional reads, so the command's first wait starts clean.
    m_failed = false;
    return ExitOk;
}

bool CtlSession::waitForQueue()
{
    if (!m_dev)
        return false;
    // The result is true only when the queue drained within the cap, no failure was reported and
    // the device is still open. The flag is reset for the next step either way.
    const bool drained = waitImpl([this] { return m_dev->queuedCount() == 0; }, kQueueCapMs);
    const bool ok = drained && !m_failed && m_dev->isOpen();
    m_failed = false;
    return ok;
}

bool CtlSession::reloadParams()
{
    if (!m_dev || !m_dev->isOpen())
        return false;
    bool loaded = false;
    // The same pattern as the sub-mix read. The result depends on dspParamLoaded alone and not on
    // m_failed, which is cleared before and after.
    QMetaObject::Connection c = QObject::connect(m_dev, &DSPDevice::dspParamLoaded, &m_root, [&] { loaded = true; });
    m_failed = false;
    m_dev->loadDspConfigs();
    waitImpl([&] { return loaded; }, kConnectCapMs);
    QObject::disconnect(c);
    m_failed = false;
    return loaded;
}

/*
 * Drives one amplifier over a USB HID handle. An HidOpener opens the device on a timer. The device
 * information record is read after a delay, and then the parameters are read once the command
 * queue has nothing left for this device. DataTransfer signals bring replies to doDataRecieved,
 * which first lets CommandQueue advance and then dispatches on the command code. A local copy of
 * the sub-mix/microphone block (m_subMix) is what the getters read; each setter posts a command
 * and then updates that copy. Writes left unanswered are kept in m_unconfirmed until an
 * acknowledgement, a full load or a read-back while the link is quiet settles them.
 */
#include "device/dspdevice.h"

#include "core/devicelock.h"
#include "device/commandqueue_p.h"
#include "device/imagediff.h"
#include "core/flowguard.h"
#include "core/logging.h"
#include "device/accesshelp.h"
#include "core/configmanger.h"
#include "core/qeventwaiter.h"
#include "core/timing.h"
#include "core/userprompt.h"
#include "device/devicesupport_p.h"
#include "device/devmanager.h"
#include "device/openreason.h"
#include "protocol/cmdrecord.h"
#include "usb/datatransfer.h"
#include "usb/hidopener.h"
#include "usb/hidwatcher.h"


#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QSharedPointer>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <utility>

using namespace DeviceSupport;
using namespace QueueSupport;

namespace {

// Pause between the open and the device information read; with immediateLoads() the read starts at
// once.
constexpr int kDevInfoDelayMs = 2000;
// Pause between an accepted device information record and the parameter load.
constexpr int kLoadDelayMs = 500;
// Resend time of the small background reads (device information, product model, sub mix):
// an answer that never comes fails them after three sends instead of leaving them pending
// for ever.
constexpr int kSmallReadTimeoutMs = 1000;
// Consecutive read errors after which the watcher is asked whether the amplifier is still
// there, and how many more before it is asked again.
constexpr int kReadErrorsBeforeCheck = 3;
// Together with kReadErrorsBeforeCheck, checks run at 3, 13, 23, … consecutive errors:
// (consecutive − 3) % 10 must be 0.
constexpr int kReadErrorsBetweenChecks = 10;
// How long a load dropped by a read error waits for the removal that usually follows.
constexpr int kReadErrorReportDelayMs = 1500;
// How often the read-back of unconfirmed values looks again for a quiet link (or tries
// again after a read that failed or crossed an edit).
constexpr int kSettleRetryMs = 1000;

// Builds the block of little-endian 32-bit words shown before any amplifier reply. The microphone
// filters start at word 17, five words each. The high pass sits at word 42 and the low pass at
// word 47, with type words 3 and 4, as setMicFilterWord writes them.
QByteArray defaultSubMix()
{
    QByteArray b(DSPDevice::kSubMixSize, '\0');
    auto putF = [&](int w, float v) { qToLittleEndian<float>(v, b.data() + 4 * w); };
    auto putI = [&](int w, qint32 v) { qToLittleEndian<qint32>(v, b.data() + 4 * w); };
    putI(2, 2);          // sub channel
    putF(9, -100.0f);
    putF(10, 50.0f);
    putF(11, 50.0f);
    const int freqs[5] = {70, 100, 600, 1000, 8000};
    for (int i = 0; i < 5; ++i) {
        const int w = 17 + 5 * i;
        putF(w, 1.0f);
        putF(w + 1, float(freqs[i]));
        putF(w + 3, 3.0f);
    }
    const int hp = 17 + 25;
    putF(hp, 1.0f);
    putF(hp + 1, 20.0f);
    putF(hp + 2, -3.0f);
    putF(hp + 3, 0.707f);
    putF(hp + 4, 3.0f);
    const int lp = 17 + 30;
    putF(lp, 1.0f);
    putF(lp + 1, 20000.0f);
    putF(lp + 2, -3.0f);
    putF(lp + 3, 0.707f);
    putF(lp + 4, 4.0f);
    return b;
}

// Same layout and values as the manager's default record; only a record read from the amplifier
// replaces it.
QByteArray defaultDevInfo()
{
    QByteArray r(DSPDevice::kDevInfoSize, '\0');
    r[16] = char(12);
    r[17] = char(10);
    r[18] = char(10);
    r[19] = char(255);
    r[23] = char(10);
    return r;
}

} // namespace

// ---- construction -----------------------------------------------------------------------------

DSPDevice::DSPDevice(QObject* parent)
    : QObject(parent)
    , m_subMix(defaultSubMix())
    , m_devInfo(defaultDevInfo())
    , m_productModel(kProductModelSize, '\0')
{
    // Single shot, so each open starts exactly one device information read.
    m_devInfoTimer = new QTimer(this);
    m_devInfoTimer->setSingleShot(true);
    m_devInfoTimer->setInterval(kDevInfoDelayMs);
    // Due 2.0 s after the open: a coarse timer may fire up to a twentieth of that late.
    m_devInfoTimer->setTimerType(Qt::PreciseTimer);
    m_upgradeTimer = new QTimer(this);
    m_upgradeTimer->setSingleShot(true);
    m_upgradeTimer->setInterval(kUpgradeWatchdogMs);
    m_queueWatch = new QTimer(this);
    m_transfer = new DataTransfer(this);
    m_opener = new HidOpener(this);
    connect(m_opener, &HidOpener::finished, this, &DSPDevice::doOpenFinished);
    m_busyRetry = new QTimer(this);
    m_busyRetry->setSingleShot(true);
    // Retries the open after an amplifier held by another program, and again while it stays held.
    connect(m_busyRetry, &QTimer::timeout, this, &DSPDevice::connectDevice);

    connect(m_transfer, &DataTransfer::dataRecieved, this, &DSPDevice::doDataRecieved);
    connect(m_transfer, &DataTransfer::progressChanged, this, &DSPDevice::doProgressChanged);
    connect(m_transfer, &DataTransfer::cmdSendError, this, &DSPDevice::doCmdSendError);
    // When the engine gives up reloading, the queue checks at once whether its command in flight
    // has been dropped, so it does not wait for the next poll.
    connect(m_transfer, &DataTransfer::reloadTimeOut, this, [this] { CommandQueue::checkInFlight(this); });
    connect(m_devInfoTimer, &QTimer::timeout, this, &DSPDevice::loadDevInfo);
    connect(m_upgradeTimer, &QTimer::timeout, this, &DSPDevice::doUpgradeTimeout);
    connect(m_queueWatch, &QTimer::timeout, this, [this] { CommandQueue::checkInFlight(this); });
    connect(m_transfer, &DataTransfer::requestFailed, this, &DSPDevice::doRequestFailed);
    connect(m_transfer, &DataTransfer::readFailing, this, &DSPDevice::doReadFailing);
    // First receiver of dspParamLoaded(), so every later one already sees the new state.
    connect(this, &DSPDevice::dspParamLoaded, this, [this] {
        if (m_handlingLoadReply) {
            m_paramLoaded = true;
            amplifierValuesLoaded();
        }
    });
    m_settleTimer = new QTimer(this);
    m_settleTimer->setSingleShot(true);
    connect(m_settleTimer, &QTimer::timeout, this, &DSPDevice::settleWhenQuiet);

    // May create the manager when the application has not made one.
    DevManager* mgr = DevManager::instance();
    connect(this, &DSPDevice::devInfoLoaded, mgr, &DevManager::doDevInfoLoaded);
    connect(this, &DSPDevice::dataError, mgr, &DevManager::DspDevDataError);
    connect(this, &DSPDevice::devInfoLoaded, this, &DSPDevice::onDevInfoLoaded);
    connect(this, &DSPDevice::dataError, this, &DSPDevice::onDataError);
}

DSPDevice::~DSPDevice()
{
    // Called before the engine is deleted, so that no queued command keeps pointing at this
    // object.
    CommandQueue::deviceGone(this);
    if (DevManager* mgr = DevManager::existingInstance())
        mgr->unregisterDevice(this);
    // The engine (a child) goes before the handle, so no thread uses it any more.
    delete m_transfer;
    m_transfer = nullptr;
    m_handle.reset();
}

void DSPDevice::attachWatcher(HidWatcher* watcher, bool family16x16)
{
    if (!watcher)
        return;
    m_watcher = watcher;
    m_watcherFamily16x16 = family16x16;
    if (family16x16) {
        // Queued connections: the watcher's signals are handled on a later turn of the event loop,
        // never inside the watcher's own call.
        connect(watcher, &HidWatcher::i16o16DevConnected, this, &DSPDevice::connectDevice, Qt::QueuedConnection);
        connect(watcher, &HidWatcher::i16o16DevRemoved, this, &DSPDevice::closeDevice, Qt::QueuedConnection);
    } else {
        connect(watcher, &HidWatcher::i8o12DevConnected, this, &DSPDevice::connectDevice, Qt::QueuedConnection);
        connect(watcher, &HidWatcher::i8o12DevRemoved, this, &DSPDevice::closeDevice, Qt::QueuedConnection);
    }
}

// ---- connection sequence ----------------------------------------------------------------------

void DSPDevice::connectDevice() { openDevice(); }

void DSPDevice::openFamily(const QList<int>& productIds)
{
    // A handle that is already open is kept; a stale, closed one is dropped before a new attempt.
    if (m_handle && m_handle->isOpen())
        return;
    m_handle.reset();
    // The attempts run on a timer, never sleeping on the GUI thread; the first one runs
    // here, so an amplifier that is already plugged in opens before this returns. The
    // handle takes the amplifier's lock as it opens it; one that another program holds is
    // left alone, and asked for again a little later.
    m_opening = HidDevicePtr::create();
    // A lock kept through an upgrade's restarts is handed to the new handle, so no other program
    // can take the amplifier in between.
    if (m_keptLock)
        m_opening->adoptLock(std::move(m_keptLock));
    m_opener->start(m_opening, kVendorId, productIds);
}

void DSPDevice::doOpenFinished(bool opened, HidOpenError why)
{
    // Taken out first, so m_opening is null again whatever the outcome, and a later closeDevice
    // has nothing to reset.
    HidDevicePtr dev = std::exchange(m_opening, HidDevicePtr());
    if (!opened || !dev) {
        qCDebug(lcDevice, "%s: not opened (%s)", metaObject()->className(), openFailureText(why));
        // A held amplifier records its holder and, in waiting mode, retries after kBusyRetryMs.
        // Any other failure clears the holder, and only NoPermission sets access denied.
        if (why == HidOpenError::Held && dev) {
            setHeldBy(dev->heldBy().isEmpty() ? tr("another program") : dev->heldBy());
            if (waitWhileHeld())
                m_busyRetry->start(Timing::ms(kBusyRetryMs));
            return;
        }
        setHeldBy(QString());
        setAccessDenied(why == HidOpenError::NoPermission);
        return;
    }
    setHeldBy(QString());
    qCDebug(lcDevice, "%s: opened product ID %#06x", metaObject()->className(), dev->productId());
    m_accessDenied = false;
    m_handle = dev;
    // A new handle starts with nothing loaded. m_devInfoReadSinceOpen makes reload() read the
    // device information first.
    m_paramLoaded = false;
    m_devInfoReadSinceOpen = false;
    if (!m_upgrading)
        closeNotice();
    m_transfer->setDevice(m_handle);
    emit connectStateChanged();
    if (!m_upgrading)
        m_devInfoTimer->start(immediateLoads() ? 0 : Timing::ms(kDevInfoDelayMs));
}

void DSPDevice::closeDevice()
{
    m_opener->cancel();
    m_opening.reset();
    m_busyRetry->stop();
    m_heldBy.clear();
    // An upgrade keeps the amplifier (its lock) through the boot loader's restarts.
    if (!m_upgrading)
        m_keptLock.reset();
    else if (m_handle && !m_keptLock)
        m_keptLock = m_handle->releaseLock();
    m_accessDenied = false;
    m_devInfoTimer->stop();
    m_paramLoaded = false;
    m_devInfoReadSinceOpen = false;
    if (m_handle) {
        // A load that was running ends here: its progress notice must not stay up.
        if (!m_upgrading && m_transfer->pending(CmdReadParams))
            closeNotice();
        // Requests are cancelled while the handle still exists, so checkInFlight can still fail
        // the command in flight for this device.
        cancelAllRequests();
        qCDebug(lcDevice) << Q_FUNC_INFO << "product" << Qt::hex << m_handle->productId();
        // Closed here, not when the reader lets its reference go: that wakes the reader out
        // of a blocking read at once.
        m_handle->close();
        m_handle.reset();
    }
    m_transfer->setDevice(HidDevicePtr());
    // Commands still queued for this device fail after the handle has gone, so none of them can be
    // sent on the closed link.
    failQueuedCommands();
    emit connectStateChanged();
}

void DSPDevice::failQueuedCommands() { CommandQueue::failAll(this); }

bool DSPDevice::isOpen() const { return m_handle && m_handle->isOpen(); }

bool DSPDevice::isOpening() const { return m_opener->isRunning(); }

QString DSPDevice::devicePath() const { return isOpen() ? m_handle->path() : QString(); }

QString DSPDevice::deviceSerial() const { return isOpen() ? m_handle->serial() : QString(); }

// False as soon as either device is open. Otherwise true when any registered device had its access
// denied.
bool DSPDevice::accessDeniedAnywhere()
{
    DevManager* mgr = DevManager::existingInstance();
    if (!mgr)
        return false;
    bool denied = false;
    for (int family : {0, 1}) {
        if (DSPDevice* dev = mgr->device(family)) {
            if (dev->isOpen())
                return false;
            denied = denied || dev->isAccessDenied();
        }
    }
    return denied;
}

// Empty as soon as either device is open. Otherwise the first non-empty holder, with the 8x12
// object asked first.
QString DSPDevice::heldElsewhereAnywhere()
{
    DevManager* mgr = DevManager::existingInstance();
    if (!mgr)
        return QString();
    QString holder;
    for (int family : {0, 1}) {
        if (DSPDevice* dev = mgr->device(family)) {
            if (dev->isOpen())
                return QString();
            if (holder.isEmpty())
                holder = dev->heldElsewhere();
        }
    }
    return holder;
}

bool DSPDevice::immediateLoads() const
{
    const DevManager* mgr = DevManager::existingInstance();
    // Without a manager the loads keep their pauses; waitWhileHeld below likewise defaults to
    // waiting.
    return mgr && mgr->immediateLoads();
}

bool DSPDevice::waitWhileHeld() const
{
    const DevManager* mgr = DevManager::existingInstance();
    return !mgr || mgr->waitWhileHeld();
}


void DSPDevice::setHeldBy(const QString& holder)
{
    // An unchanged holder emits nothing, so repeated held results do not repeat the notice.
    if (holder == m_heldBy)
        return;
    const bool wasHeld = !m_heldBy.isEmpty();
    m_heldBy = holder;
    qCDebug(lcDevice) << Q_FUNC_INFO << "amplifier held by" << holder;
    emit connectStateChanged();
    // In reporting-only mode the holder is visible through connectStateChanged alone, with no
    // notice.
    if (!waitWhileHeld())
        return;
    if (!holder.isEmpty())
        showNotice(tr("The amplifier is in use by %1.\n"
                      "It connects by itself as soon as that program lets it go.")
                       .arg(holder),
                   QString(), true);
    else if (wasHeld)
        closeNotice();
}

void DSPDevice::setAccessDenied(bool denied)
{
    if (denied == m_accessDenied)
        return;
    m_accessDenied = denied;
    qCDebug(lcDevice) << Q_FUNC_INFO << "access denied" << denied;
    emit connectStateChanged();
    // The fix is explained once per run, however often the amplifier is plugged in.
    static bool explained = false;
    if (denied && !explained) {
        explained = true;
        showNotice(AccessHelp::forThisMachine(), QString(), true);
    }
}

int DSPDevice::productId() const { return isOpen() ? m_handle->productId() : 0; }

void DSPDevice::cancelAllRequests()
{
    m_transfer->cancelAll();
    // While the flag is set, a command in flight that fails is not sent again. The previous value
    // is restored, so nested cancellations keep the outer setting.
    const bool was = std::exchange(CommandQueue::s_cancelling, true);
    CommandQueue::checkInFlight(this);
    CommandQueue::s_cancelling = was;
}

void DSPDevice::loadDevInfo()
{
    if (m_upgrading || !m_handle)
        return;
    // Everything pending is cancelled first, so the device information read goes out alone after
    // an open or reload.
    cancelAllRequests();
    m_transfer->readBlock(CmdReadDevInfo, kDevInfoSize, nullptr, false, kSmallReadTimeoutMs);
}

void DSPDevice::loadProuctModel()
{
    if (m_upgrading || !m_handle)
        return;
    // Replaces only an earlier model request; a user's command in flight goes on.
    m_transfer->cancel(CmdReadProductModel);
    m_transfer->readBlock(CmdReadProductModel, kProductModelSize, nullptr, false, kSmallReadTimeoutMs);
}

void DSPDevice::loadSubChnMix()
{
    if (m_upgrading || !m_handle)
        return;
    // Marks how many sub-mix writes existed when the read started; the reply is taken only when
    // the count is still the same.
    m_subMixReadMark = m_subMixWrites;
    m_transfer->readBlock(CmdReadSubMix, kSubMixSize, nullptr, true, kSmallReadTimeoutMs);
}

void DSPDevice::rereadSubMixWhenQuiet()
{
    if (!m_handle)
        return;
    // Polls every kQueueWatchMs until no sub-mix or microphone write of this device is queued or
    // in flight.
    if (CommandQueue::changingSubMix(this))
        QTimer::singleShot(Timing::ms(kQueueWatchMs), this, &DSPDevice::rereadSubMixWhenQuiet);
    else
        loadSubChnMix();
}

void DSPDevice::loadDspConfigs()
{
    if (m_upgrading || !m_handle)
        return;
    // The edits made before the load reach the amplifier first, so the load shows them;
    // none is made while it runs.
    holdEditsUntilLoaded();
    // Runs at once when nothing of this device is queued or in flight; otherwise it runs after the
    // last of those has been answered or has failed.
    CommandQueue::whenIdle(this, [this] { loadParams(); });
}

void DSPDevice::holdEditsUntilLoaded()
{
    // Clears m_paramLoaded only when it was set, so connectStateChanged fires once per change.
    if (!m_paramLoaded)
        return;
    m_paramLoaded = false;
    emit connectStateChanged();
}

void DSPDevice::onDevInfoLoaded()
{
    DevManager::instance()->setCurrentDevice(this);
    // Makes this the device the windows edit, then loads the parameters after kLoadDelayMs, or on
    // the next turn with immediateLoads().
    QTimer::singleShot(immediateLoads() ? 0 : Timing::ms(kLoadDelayMs), this, &DSPDevice::loadDspConfigs);
}

void DSPDevice::onDataError() { DevManager::instance()->setCurrentDevice(this); }

void DSPDevice::acceptDevInfo(const UCharBuffer& dat)
{
    m_devInfo = dat;
    // Detached so the stored record no longer shares data with the engine's buffer.
    m_devInfo.detach();
    // Bytes 2–3, read little-endian, must be 0x0100. Any other value keeps the bytes but marks
    // nothing as loaded and reports a data error.
    const quint16 mark = qFromLittleEndian<quint16>(dat.constData() + 2);
    qCDebug(lcDevice, "%s: device information %s", metaObject()->className(),
            mark == 0x0100 ? "valid" : "invalid");
    if (mark == 0x0100) {
        m_devInfoLoaded = true;
        m_devInfoReadSinceOpen = true;
        DevManager* mgr = DevManager::instance();
        mgr->setCurrentDevice(this);
        mgr->setDevInfo(m_devInfo);
        emit devInfoLoaded();
    } else {
        showNotice(tr("Data error, please re-burn the firmware!"));
        emit dataError();
    }
}

void DSPDevice::doDataRecieved(CmdCode cmd, UCharBuffer dat, quint32 PID)
{
    // Acknowledged before the product ID check, so the queue advances even for a reply that is
    // ignored below.
    CommandQueue::acknowledge(this, cmd);
    if (!m_handle || PID != quint32(m_handle->productId()))
        return;
    qCDebug(lcDevice, "%s: reply to %#x, %d bytes", metaObject()->className(), unsigned(cmd), int(dat.size()));
    switch (cmd) {
    case CmdReadDevInfo:
        if (dat.size() == kDevInfoSize)
            acceptDevInfo(dat);
        break;
    case CmdReadProductModel:
        if (dat.size() == kProductModelSize) {
            m_productModel = dat;
            m_productModel.detach();
            if (!productModelString().isEmpty()) {
                m_productModelLoaded = true;
                emit modeInfoLoaded();
            }
        }
        break;
    case CmdReadSubMix:
        // A 4-byte reply gives the block's length in words: a count from 1 to kSubMixSize/4 starts
        // a second read of count × 4 bytes. Only a reply of exactly kSubMixSize bytes is stored.
        if (dat.size() == 4) {
            const quint32 n = leWord(dat, 0);
            if (n >= 1 && n <= quint32(kSubMixSize / 4))
                m_transfer->readBlock(CmdReadSubMix, int(n) * 4, nullptr, true, kSmallReadTimeoutMs);
        } else if (dat.size() == kSubMixSize) {
            if (CommandQueue::changingSubMix(this) || m_subMixWrites != m_subMixReadMark) {
                // A change of the block was on its way while it was read: the amplifier may
                // have answered with the value before it (a lost request is sent again after
                // the read), and the screen would show that over the change. Read again once
                // the changes are through.
                rereadSubMixWhenQuiet();
                break;
            }
            m_subMix = dat;
            m_subMix.detach();
            emit mixChnLoad();
            emit micLoaded();
        }
        break;
    default:
        break;
    }
    // Replies handled in a nested loop of this one (the device block reads a scene) keep
    // the flag as it was.
    const bool wasLoadReply = m_handlingLoadReply;
    // Set only for the parameter and device block replies; the dspParamLoaded handler in the
    // constructor relies on it.
    m_handlingLoadReply = cmd == CmdReadParams || cmd == CmdReadDeviceBlock;
    handleReply(cmd, dat);
    m_handlingLoadReply = wasLoadReply;
}

void DSPDevice::doProgressChanged(CmdCode cmd, int cur, int total, quint32 PID)
{
    // Progress from a handle with another product ID is ignored, as replies are.
    if (!m_handle || PID != quint32(m_handle->productId()))
        return;
    handleProgress(cmd, cur, total);
}

void DSPDevice::doUpgradeTimeout()
{
    // Only a flag and a notice; the upgrade flows read m_upgradeTimedOut.
    m_upgradeTimedOut = true;
    showNotice(tr("Upgrade timeout, please re-plug the USB, and then try to upgrade again!"));
}

void DSPDevice::doCmdSendError(CmdCode cmd)
{
    // Only logged; the queue and the requests report failures through their own paths.
    qCDebug(lcDevice, "doCmdSendError(): cmd=%#x @@@@@@@@@@@@@@@@@@@@", unsigned(cmd));
}

void DSPDevice::queuedCommandFailed(CmdCode cmd, const QByteArray& payload, bool unanswered)
{
    // Only writes left unanswered that map to a record (a nonzero key) are tracked. A later
    // failure of the same record replaces the earlier entry.
    const quint64 record = recordOf(cmd, payload);
    if (!unanswered || !record)
        return;
    qCWarning(lcDevice, "%s: write %#x not confirmed by the amplifier", metaObject()->className(), unsigned(cmd));
    m_unconfirmed.insert(record, {cmd, payload, unconfirmedText(cmd, payload)});
    emit unconfirmedChanged();
    // Read back from a fresh turn of the event loop, once the link is quiet.
    m_settleTimer->start(Timing::ms(kSettleRetryMs));
}

void DSPDevice::queuedCommandAcknowledged(CmdCode cmd, const QByteArray& payload)
{
    // An acknowledgement of the same record settles it, including one sent again by
    // sendUnconfirmedAgain.
    if (m_unconfirmed.remove(recordOf(cmd, payload)) > 0)
        emit unconfirmedChanged();
}

void DSPDevice::amplifierValuesLoaded()
{
    // A full parameter load shows the amplifier's own values, so no entry is left to settle.
    m_settleTimer->stop();
    if (m_unconfirmed.isEmpty())
        return;
    m_unconfirmed.clear();
    emit unconfirmedChanged();
}

QList<DSPDevice::UnconfirmedValue> DSPDevice::unconfirmedValues() const { return m_unconfirmed.values(); }

bool DSPDevice::isUnconfirmed(CmdCode cmd, const QByteArray& payload) const
{
    const quint64 record = recordOf(cmd, payload);
    // A command without a record (key 0) never counts as unconfirmed.
    return record && m_unconfirmed.contains(record);
}

QString DSPDevice::unconfirmedText(CmdCode cmd, const QByteArray& asked) const
{
    switch (cmd) {
    case CmdSubMix:
        return tr("Sub mix");
    case CmdMicSettings:
        return tr("Microphone");
    case CmdMicEQBand:
    case CmdMicHighPass:
    case CmdMicLowPass:
        // The filter index in word 1 is shown one-based: filter 5, the high pass, is shown as
        // filter 6.
        return tr("Microphone filter %1").arg(leWord(asked, 1) + 1);
    default:
        return tr("Command %1").arg(unsigned(cmd), 8, 16, QLatin1Char('0'));
    }
}

QSet<quint64> DSPDevice::recordsDiffering(const QByteArray&, const QByteArray& ampSubMix) const
{
    QSet<quint64> out;
    // The commands that would bring the amplifier's block to the local copy; their record keys are
    // the values the two still disagree on.
    for (const ImageEdit& e : ImageDiff::subMixCommands(ampSubMix, m_subMix))
        out.insert(recordOf(CmdCode(e.cmd), e.payload));
    return out;
}

void DSPDevice::takeRecords(const QSet<quint64>& records, const QByteArray&, const QByteArray& ampSubMix)
{
    bool changed = false;
    // Runs the opposite direction to recordsDiffering and applies only the listed records, so
    // other local edits stay as they are.
    for (const ImageEdit& e : ImageDiff::subMixCommands(m_subMix, ampSubMix))
        if (records.contains(recordOf(CmdCode(e.cmd), e.payload)))
            changed = ImageDiff::applySubMix(m_subMix, e) || changed;
    if (changed) {
        emit mixChnLoad();
        emit micLoaded();
    }
}

bool DSPDevice::linkQuiet() const
{
    // Quiet means open, loaded, not upgrading, and with neither the queue nor the engine holding
    // anything for this device.
    return m_handle && m_paramLoaded && !m_upgrading && !CommandQueue::busy(this)
        && m_transfer->pendingCount() == 0;
}

void DSPDevice::settleWhenQuiet()
{
    if (m_unconfirmed.isEmpty() || !m_handle)
        return;
    // A busy link is tried again after kSettleRetryMs; the timer stops once nothing is unconfirmed
    // or the handle is gone.
    if (!linkQuiet()) {
        m_settleTimer->start(Timing::ms(kSettleRetryMs));
        return;
    }
    if (!settleUnconfirmed() && !m_unconfirmed.isEmpty())
        m_settleTimer->start(Timing::ms(kSettleRetryMs));
}

bool DSPDevice::settleUnconfirmed()
{
    if (m_unconfirmed.isEmpty())
        return true;
    // Snapshot taken before the read: the read runs a nested event loop, in which callers can
    // queue new edits.
    const quint64 enqueued = CommandQueue::enqueuedCount();
    QByteArray image;
    QByteArray subMix;
    if (!readAmplifierImage(&image, &subMix))
        return false;
    // An edit made while it was read may have crossed the read: read again later.
    if (CommandQueue::enqueuedCount() != enqueued || CommandQueue::busy(this))
        return false;
    const QSet<quint64> differing = recordsDiffering(image, subMix);
    bool changed = false;
    // A record whose values now match on both sides is confirmed and removed; one that still
    // differs stays.
    for (auto it = m_unconfirmed.begin(); it != m_unconfirmed.end();) {
        if (!differing.contains(it.key())) {
            it = m_unconfirmed.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed)
        emit unconfirmedChanged();
    return true;
}

int DSPDevice::sendUnconfirmedAgain()
{
    // Entries stay listed until their acknowledgement removes them. The return value counts the
    // commands postCmd accepted.
    const QList<UnconfirmedValue> values = m_unconfirmed.values();
    int queued = 0;
    for (const UnconfirmedValue& v : values)
        queued += postCmd(v.cmd, v.asked.constData(), int(v.asked.size())) ? 1 : 0;
    return queued;
}

bool DSPDevice::takeAmplifierValuesForUnconfirmed()
{
    if (m_unconfirmed.isEmpty())
        return true;
    QByteArray image;
    QByteArray subMix;
    if (!readAmplifierImage(&image, &subMix))
        return false;
    // Every unconfirmed record takes the amplifier's value, and the list is then cleared as a
    // whole.
    const QList<quint64> keys = m_unconfirmed.keys();
    const QSet<quint64> records(keys.cbegin(), keys.cend());
    takeRecords(records, image, subMix);
    m_unconfirmed.clear();
    emit unconfirmedChanged();
    return true;
}

// A background load that nobody waits for has failed: the progress notice goes, the user is
// told what failed and how to retry, and the values no longer count as the amplifier's.
QString DSPDevice::loadFailureText(CmdCode cmd)
{
    switch (cmd) {
    case CmdReadDevInfo:
        return tr("Reading the device information failed. Check the USB connection, then choose "
                  "Reload in the File menu.");
    case CmdReadParams:
    case CmdReadDeviceBlock:
        return tr("Loading the parameters failed. Check the USB connection, then choose Reload in "
                  "the File menu.");
    case CmdReadSubMix:
        return tr("Loading the sub mix and microphone settings failed. Check the USB connection, then "
                  "choose Reload in the File menu.");
    case CmdReadProductModel:
        return tr("Reading the product model failed. Check the USB connection, then choose Reload in "
                  "the File menu.");
    default:
        return QString();
    }
}

void DSPDevice::doRequestFailed(CmdCode cmd)
{
    if (m_upgrading)
        return;
    const QString text = loadFailureText(cmd);
    // Only the four load commands have a text; any other failure reports nothing here.
    if (text.isEmpty())
        return;
    qCDebug(lcDevice, "doRequestFailed(): cmd=%#x", unsigned(cmd));
    if (m_transfer->consecutiveReadErrors() > 0) {
        // Dropped because the handle stopped reading: usually the amplifier was unplugged,
        // and its removal follows at once. Only an amplifier still open a moment later is
        // told about; otherwise the progress notice just goes.
        const HidDeviceWeak handle = m_handle;
        QTimer::singleShot(Timing::ms(kReadErrorReportDelayMs), this, [this, cmd, text, handle] {
            if (m_handle && m_handle == handle.toStrongRef() && !m_upgrading)
                reportLoadFailure(cmd, text);
            else if (cmd == CmdReadParams && !m_upgrading)
                closeNotice();
        });
        return;
    }
    reportLoadFailure(cmd, text);
}

void DSPDevice::failParamLoad(CmdCode cmd)
{
    // Gone in the meantime: the removal has already said that nothing is loaded.
    if (m_upgrading || !isOpen())
        return;
    reportLoadFailure(cmd, loadFailureText(cmd));
}

void DSPDevice::reportLoadFailure(CmdCode cmd, const QString& text)
{
    qCWarning(lcDevice, "%s: request %#x failed: %s", metaObject()->className(), unsigned(cmd), qPrintable(text));
    // The values no longer count as loaded, so linkQuiet is false until a new load succeeds.
    m_paramLoaded = false;
    closeNotice();
    showNotice(text, QString(), true);
    emit loadFailed(cmd);
}

// Reads that keep failing: a handle whose device has gone. Where removal notices do not
// arrive, the watcher finds out whether the amplifier is still there. When it is (it was
// re-enumerated quickly: a USB reset, the boot loader's restart, with no notice or both
// notices missed), this handle will never read again: it is closed and the amplifier
// opened anew, as after a removal and an arrival.
void DSPDevice::doReadFailing(int consecutive)
{
    if (!m_handle || consecutive < kReadErrorsBeforeCheck)
        return;
    // Example: 3 errors check, 4 to 12 return here, 13 checks again.
    if ((consecutive - kReadErrorsBeforeCheck) % kReadErrorsBetweenChecks != 0)
        return;
    // Bit 2 stands for the 16x16 family and bit 1 for the 8x12 one in presentFamilies(); a
    // negative result means unknown and falls through to the reopen.
    const int bit = m_watcherFamily16x16 ? 2 : 1;
    if (m_watcher) {
        const int present = m_watcher->presentFamilies();
        if (present >= 0 && !(present & bit)) {
            // Family missing: the watcher confirms the removal itself, and that removal closes the
            // handle.
            m_watcher->verifyPresence(m_watcherFamily16x16);
            return;
        }
    }
    // The upgrade flows wait for the rebooting device themselves.
    if (m_upgrading)
        return;
    qCDebug(lcDevice) << Q_FUNC_INFO << "handle keeps failing while the amplifier is present: reopening";
    closeDevice();
    openDevice();
}

bool DSPDevice::reload()
{
    if (m_upgrading || !isOpen())
        return false;
    if (!m_devInfoReadSinceOpen) {
        // Stopped so that the pending delayed read does not run a second time after this one.
        m_devInfoTimer->stop();
        loadDevInfo();
    } else {
        loadDspConfigs();
    }
    return true;
}


bool DSPDevice::isLoading() const { return m_handle && m_transfer->pending(CmdReadParams); }

bool DSPDevice::writeDirect(CmdCode cmd, const void* data, int size, int timeout)
{
    if (!m_handle)
        return false;
    // Goes straight to the engine, around the command queue and its order.
    return m_transfer->writeCmd(cmd, data, size, true, timeout);
}

bool DSPDevice::writeData(const void* data, int size) { return m_transfer->writeData(data, size); }

// ---- shared blocks ----------------------------------------------------------------------------

int DSPDevice::getSubChn() const { return qFromLittleEndian<qint32>(m_subMix.constData() + 8); }
float DSPDevice::getSubGain() const { return qFromLittleEndian<float>(m_subMix.constData() + 12); }
bool DSPDevice::isSubEnabled() const { return qFromLittleEndian<float>(m_subMix.constData() + 4) != 0.0f; }

void DSPDevice::setSubChn(int chn)
{
    // The unsigned cast also rejects negative values, so only channels 0 to 4 are sent.
    if (unsigned(chn) > 4)
        return;
    // The record is words 1 to 7 of the block: the channel at offset 4 of the record is byte 8 of
    // the block, which getSubChn reads.
    QByteArray rec = m_subMix.mid(4, 28);
    qToLittleEndian<qint32>(chn, rec.data() + 4);
    // Posted first, then copied into the local block, so the getters show the new value while it
    // is on its way.
    postCmd(CmdSubMix, rec.constData(), int(rec.size()));
    qToLittleEndian<qint32>(chn, m_subMix.data() + 8);
    qCDebug(lcDevice) << Q_FUNC_INFO << chn;
}

void DSPDevice::setSubGain(float gain)
{
    // NaN is the only value not equal to itself.
    if (!(gain == gain))
        return;  // NaN
    gain = qBound(0.0f, gain, 1.0f);
    // The enable word follows the gain: 0 disables, and any gain above 0.00001 writes 1.
    const float enabled = std::abs(gain) > 0.00001f ? 1.0f : 0.0f;
    QByteArray rec = m_subMix.mid(4, 28);
    qToLittleEndian<float>(enabled, rec.data());
    qToLittleEndian<float>(gain, rec.data() + 8);
    postCmd(CmdSubMix, rec.constData(), int(rec.size()));
    // All 28 bytes go back into the block, so the enable word (block word 1) and the gain (word 3)
    // change together.
    std::memcpy(m_subMix.data() + 4, rec.constData(), 28);
    qCDebug(lcDevice) << Q_FUNC_INFO << gain;
}

// ---- whole images ------------------------------------------------------------------------------

int DSPDevice::moveToImage(const QByteArray&) { return 0; }

int DSPDevice::moveSubMixTo(const QByteArray& block)
{
    // Each edit is applied locally and then posted; the signals fire once for the whole list.
    const QList<ImageEdit> list = ImageDiff::subMixCommands(m_subMix, block);
    for (const ImageEdit& e : list) {
        ImageDiff::applySubMix(m_subMix, e);
        postCmd(CmdCode(e.cmd), e.payload.constData(), int(e.payload.size()));
    }
    if (!list.isEmpty()) {
        emit mixChnLoad();
        emit micLoaded();
    }
    return int(list.size());
}

bool DSPDevice::readAmplifierImage(QByteArray* image, QByteArray* subMix)
{
    Q_UNUSED(image);
    // Waits for this device's queued commands first, so the read shows them. The image argument is
    // not filled.
    if (!subMix || !m_handle || m_upgrading || !waitForQueuedCommands())
        return false;
    QByteArray block(kSubMixSize, '\0');
    if (!m_transfer->readBlock(CmdReadSubMix, kSubMixSize, block.data(), true, kSmallReadTimeoutMs))
        return false;
    *subMix = block;
    return true;
}

int DSPDevice::sendToolValues(const QByteArray&, const QByteArray& ampSubMix) { return sendSubMixFrom(ampSubMix); }

int DSPDevice::sendSubMixFrom(const QByteArray& ampSubMix)
{
    // The commands that turn the amplifier's block into the local copy. Nothing changes locally.
    const QList<ImageEdit> list = ImageDiff::subMixCommands(ampSubMix, m_subMix);
    for (const ImageEdit& e : list)
        postCmd(CmdCode(e.cmd), e.payload.constData(), int(e.payload.size()));
    return int(list.size());
}

bool DSPDevice::takeAmplifierValues(const QByteArray&, const QByteArray& ampSubMix)
{
    if (!takeSubMix(ampSubMix))
        return false;
    emit mixChnLoad();
    emit micLoaded();
    return true;
}

bool DSPDevice::takeSubMix(const QByteArray& ampSubMix)
{
    // Only a block of the full size is taken; a shorter or longer one leaves the copy untouched.
    if (ampSubMix.size() != kSubMixSize)
        return false;
    m_subMix = ampSubMix;
    m_subMix.detach();
    return true;
}

// ---- microphone ---------------------------------------------------------------------------------

namespace {
constexpr int kMicFilterWord = 17;  // 7 filters of 5 words: enable/slope, frequency, gain, Q, type
} // namespace

// Word index times 4, read little-endian.
float DSPDevice::blockF32(int word) const { return qFromLittleEndian<float>(m_subMix.constData() + 4 * word); }

// Only the value 1 counts as on.
bool DSPDevice::isMicOn() const { return qFromLittleEndian<qint32>(m_subMix.constData() + 4 * kMicOnWord) == 1; }
float DSPDevice::getMicVolume() const { return blockF32(13); }
float DSPDevice::getMicEcho() const { return blockF32(14); }
float DSPDevice::getMicTreble() const { return blockF32(15); }
float DSPDevice::getMicBass() const { return blockF32(16); }

void DSPDevice::setMicOn(bool on)
{
    emit micAboutToChange();
    // The microphone record is five words starting at kMicOnWord. Only the on/off word is changed
    // locally, because the others are sent as they already stand.
    QByteArray rec = m_subMix.mid(4 * kMicOnWord, 20);
    qToLittleEndian<qint32>(on ? 1 : 0, rec.data());
    postCmd(CmdMicSettings, rec.constData(), int(rec.size()));
    std::memcpy(m_subMix.data() + 4 * kMicOnWord, rec.constData(), 4);
    emit micChanged();
}

void DSPDevice::setMicLevel(int word, float dB)
{
    if (std::isnan(dB))
        return;
    emit micAboutToChange();
    // Clamped to kMicLevelMin..kMicLevelMax. The level lands at its own word inside the five-word
    // record and in the local block.
    dB = qBound(kMicLevelMin, dB, kMicLevelMax);
    QByteArray rec = m_subMix.mid(4 * kMicOnWord, 20);
    qToLittleEndian<float>(dB, rec.data() + 4 * (word - kMicOnWord));
    postCmd(CmdMicSettings, rec.constData(), int(rec.size()));
    qToLittleEndian<float>(dB, m_subMix.data() + 4 * word);
    emit micChanged();
}

void DSPDevice::setMicVolume(float dB) { setMicLevel(13, dB); }
void DSPDevice::setMicEcho(float dB) { setMicLevel(14, dB); }
void DSPDevice::setMicTreble(float dB) { setMicLevel(15, dB); }
void DSPDevice::setMicBass(float dB) { setMicLevel(16, dB); }

void DSPDevice::setMicFilterWord(int f, int index, float value)
{
    // Filters 0–6 only, and no NaN or infinite values.
    if (unsigned(f) > 6 || !std::isfinite(value))
        return;
    emit micEQAboutToChange(f);
    // Five words per filter: filter 5 starts at word 42, the high pass of the default block.
    const int base = kMicFilterWord + 5 * f;
    // Forty-eight bytes: word 1 holds the filter index, words 4–7 the slope, frequency, gain and Q
    // (with the value at `index` replaced), and word 8 the type.
    QByteArray rec(48, '\0');
    qToLittleEndian<qint32>(f, rec.data() + 4);
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<float>(i == index ? value : blockF32(base + i), rec.data() + 16 + 4 * i);
    qToLittleEndian<float>(f < 5 ? 0.0f : f == 5 ? 3.0f : 4.0f, rec.data() + 32);
    // Filters 0–4 are the EQ bands with type 0, 5 is the high pass with type 3, and 6 is the low
    // pass with type 4.
    const CmdCode cmd = f < 5 ? CmdMicEQBand : f == 5 ? CmdMicHighPass : CmdMicLowPass;
    postCmd(cmd, rec.constData(), int(rec.size()));
    // Only the changed word is written to the local block, after the command has been posted.
    qToLittleEndian<float>(value, m_subMix.data() + 4 * (base + index));
    emit micEQChanged(f);
}

void DSPDevice::setMicEQSlope(int f, int code) { setMicFilterWord(f, 0, float(code)); }
void DSPDevice::setMicEQFreq(int f, float hz) { setMicFilterWord(f, 1, hz); }
void DSPDevice::setMicEQGain(int f, float dB) { setMicFilterWord(f, 2, dB); }
void DSPDevice::setMicEQQ(int f, float q) { setMicFilterWord(f, 3, q); }

// Out-of-range filters read 0, except Q, which reads 0.7.
float DSPDevice::getMicEQSlope(int f) const { return unsigned(f) > 6 ? 0.0f : blockF32(kMicFilterWord + 5 * f); }
float DSPDevice::getMicEQFreq(int f) const { return unsigned(f) > 6 ? 0.0f : blockF32(kMicFilterWord + 5 * f + 1); }
float DSPDevice::getMicEQGain(int f) const { return unsigned(f) > 6 ? 0.0f : blockF32(kMicFilterWord + 5 * f + 2); }
float DSPDevice::getMicEQQ(int f) const { return unsigned(f) > 6 ? 0.7f : blockF32(kMicFilterWord + 5 * f + 3); }

QString DSPDevice::productModelString() const
{
    // Stops at the first NUL byte; a model of all NUL bytes gives an empty string, and
    // doDataRecieved then emits nothing.
    const int n = int(qstrnlen(m_productModel.constData(), size_t(m_productModel.size())));
    return QString::fromLatin1(m_productModel.constData(), n);
}


// ---- progress texts ---------------------------------------------------------------------------

void DSPDevice::showProgressText(CmdCode cmd, int cur, int total)
{
    if (total <= 0)
        return;
    // Worked out in 64 bits, so cur × 100 cannot overflow: 3 of 4 gives 75.
    const int percent = int(qint64(cur) * 100 / total);
    switch (cmd) {
    case CmdReadParams:
        showNotice(tr("Loading ... %1%").arg(percent), QString(), true);
        emit processChanged(percent);
        if (percent >= 100)
            closeNoticeAfter(1000);
        break;
    case CmdReadScene:
        showNotice(tr("Reading ... %1%").arg(percent), QString(), true);
        if (percent >= 100)
            closeNoticeAfter(1000);
        break;
    case CmdWriteScene:
        showNotice(tr("Writing ... %1%").arg(percent), QString(), true);
        if (percent >= 100)
            closeNoticeAfter(2000);
        break;
    case CmdReadScenePart:
    case CmdWriteScenePart: {
        const bool read = cmd == CmdReadScenePart;
        // m_sixPartProgress adds 100 for each finished part. Third part at 50 %: (200 + 50) / 6 ≈
        // 41.7, shown as "42".
        const double shown = (m_sixPartProgress + percent) / 6.0;
        const QString value = QString::number(shown, 'f', 0);
        showNotice(read ? tr("Reading ... %1%").arg(value) : tr("Writing ... %1%").arg(value), QString(), true);
        if (read)
            emit processChanged(int(shown + 0.5));
        if (percent >= 100) {
            m_sixPartProgress += 100;
            // After six parts the sum reaches 600 and starts again from 0 for the next six-part
            // transfer.
            if (m_sixPartProgress >= 600) {
                m_sixPartProgress = 0;
                closeNoticeAfter(read ? 200 : 2000);
            }
        }
        break;
    }
    case CmdAppData:
    case CmdRemoteAppData:
        showNotice(cmd == CmdAppData ? tr("Sending app ... %1%").arg(percent)
                                     : tr("Sending Remote app ... %1%").arg(percent),
                   tr("Upgrading"), false);
        // Every step below 100 % restarts the upgrade watchdog; reaching 100 % stops it.
        if (percent < 100) {
            restartUpgradeWatchdog();
        } else {
            m_upgradeTimer->stop();
            closeNoticeAfter(2000);
        }
        break;
    default:
        break;
    }
}

// ---- scenes, single transfer ------------------------------------------------------------------

bool DSPDevice::readSceneSingle(char* buf, int len, int pos)
{
    // The scene position goes out as a little-endian 32-bit word.
    const qint32 p = qToLittleEndian<qint32>(pos);
    if (!sendCmdSync(CmdSelectScene, &p, 4)) {
        showNotice(tr("Send request failed !"));
        return false;
    }
    // The event loop keeps running during the second before the read.
    localWait(1000);
    if (!m_handle || !m_transfer->readBlock(CmdReadScene, len, buf, true, 1000)) {
        showNotice(tr("Read data failed !"));
        return false;
    }
    return true;
}

bool DSPDevice::writeSceneSingle(const char* buf, int len, int pos)
{
    const qint32 p = qToLittleEndian<qint32>(pos);
    if (!sendCmdSync(CmdSelectScene, &p, 4)) {
        showNotice(tr("Send request failed !"));
        return false;
    }
    localWait(10);
    // Written directly, after a short pause, around the command queue.
    if (!writeDirect(CmdWriteScene, buf, len, 1000)) {
        showNotice(tr("Write data failed !"));
        return false;
    }
    return true;
}

// ---- factory reset ----------------------------------------------------------------------------

bool DSPDevice::runFactoryReset()
{
    // Only one long flow at a time may run; the guard is released when the function returns.
    FlowGuard guard("factoryReset");
    if (!guard.acquired()) {
        showFlowBusyNotice();   // another long flow is running on this device
        return false;
    }
    if (!askQuestion(tr("The device will be restored to the factory settings and all configurations will be "
                        "erased. Do you want to continue?")))
        return false;
    if (!sendCmdSync(CmdFactoryReset, nullptr, 0)) {
        showNotice(tr("Factory reset failed !"));
        return false;
    }
    showNotice(tr("Factory reseting, please wait ..."), QString(), false);
    // Fifteen seconds of waiting with the event loop running, before the parameters are loaded
    // again.
    localWait(15000);
    showNotice(tr("Factory reset success !"));
    localWait(1000);
    loadDspConfigs();
    return true;
}

// The firmware upgrades of the device and of its remote unit: file checks, the boot loader's
// hand-shake, the image upload with its progress, the checksum comparison and the reboot.

#include "core/logging.h"
#include "device/dspdevice.h"

#include "core/flowguard.h"
#include "core/timing.h"
#include "core/userprompt.h"
#include "device/bootloadertags.h"
#include "device/devicesupport_p.h"
#include "usb/datatransfer.h"

#include <QDebug>
#include <QFile>
#include <QTimer>
#include <QtEndian>

using namespace DeviceSupport;

// Adds the buffer as little-endian 32-bit words and wraps modulo 2^32; trailing bytes that do not
// fill a whole word are left out, so len 10 sums the words at offsets 0 and 4 and skips the last
// two bytes. Null data or fewer than 4 bytes gives 0.
quint32 DSPDevice::wordSum(const void* data, int len)
{
    if (!data || len < 4)
        return 0;
    const uchar* p = static_cast<const uchar*>(data);
    quint32 sum = 0;
    for (int i = 0; i + 4 <= len; i += 4)
        sum += qFromLittleEndian<quint32>(p + i);
    return sum;
}

quint32 DSPDevice::localUpgradeTag() { return BootLoaderTags::kLocalUpgradeTag; }
quint32 DSPDevice::remoteUpgradeTag() { return BootLoaderTags::kRemoteUpgradeTag; }

// ---- firmware upgrade -------------------------------------------------------------------------

void DSPDevice::restartUpgradeWatchdog() { m_upgradeTimer->start(Timing::answerMs(kUpgradeWatchdogMs)); }

// True when the file name holds the expected prefix followed by the firmware's middle version
// byte. With a read model string, prefixes "<model>_APP_V0." to "<model>_APP_V9." are tried in
// turn; otherwise the traits' fixed prefix is used, and only for the device's own product code.
bool DSPDevice::localUpgradeNameValid(const QString& fileName) const
{
    const UpgradeTraits traits = upgradeTraits();
    const quint32 version = firmwareVersionWord();
    for (int i = 0; i <= 9; ++i) {
        QString prefix;
        if (m_productModelLoaded)
            prefix = productModelString() + QStringLiteral("_APP_V%1.").arg(i);
        else if (productCode() == traits.ownProductCode)
            prefix = traits.fixedPrefix;
        // With no prefix to build, or with that one version word, any name is accepted.
        if (prefix.isEmpty() || version == 0x20180104u)
            return true;  // nothing to check against
        // For a version word 0x00010203 the byte taken is 0x02, so a fixed prefix "X_APP_V1."
        // gives the candidate "X_APP_V1.2".
        const QString candidate = prefix + QString::number((version >> 8) & 0xFF);
        if (traits.traceNames)
            qCDebug(lcDevice) << Q_FUNC_INFO << "\"" + candidate + "\"";
        if (fileName.contains(candidate))
            return true;
    }
    return false;
}

namespace {
// The 28-byte record sent with verify and finish: tag at offset 0, size at 8, sum at 12, and every
// other byte zero.
QByteArray upgradeRecord(quint32 tag, quint32 size, quint32 sum)
{
    QByteArray r(28, '\0');
    qToLittleEndian<quint32>(tag, r.data());
    qToLittleEndian<quint32>(size, r.data() + 8);
    qToLittleEndian<quint32>(sum, r.data() + 12);
    return r;
}

// Without any '/', lastIndexOf gives -1, so the whole path comes back.
QString fileNameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// The whole file, or nothing when it cannot be opened or is larger than the limit (checked
// before anything is read; a file that grows meanwhile is refused too).
QByteArray readWhole(const QString& path, bool* tooLarge)
{
    *tooLarge = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    if (f.size() > DSPDevice::kMaxFirmwareFileSize) {
        qCDebug(lcDevice) << "firmware file too large:" << path << f.size();
        *tooLarge = true;
        return QByteArray();
    }
    // Reading one byte past the limit is what shows a file that grew after the size check.
    const QByteArray data = f.read(DSPDevice::kMaxFirmwareFileSize + 1);
    *tooLarge = data.size() > DSPDevice::kMaxFirmwareFileSize;
    return *tooLarge ? QByteArray() : data;
}
} // namespace

// The first half of both upgrades: the device (or its remote unit) is told to reboot into its
// boot loader, the watchdog is armed, and the loader is polled until it reports ready. False
// when the reset command failed (the flow ends with its text shown); *gaveUp is set when the
// watchdog expired before the loader was ready.
bool DSPDevice::enterBootLoader(CmdCode enter, CmdCode ready, bool resetNoticeWithOk, bool* gaveUp)
{
    // Requests still queued from normal use are dropped before the reset command goes out.
    cancelAllRequests();
    localWait(1000);
    showNotice(tr("Reset device ..."), QString(), resetNoticeWithOk);
    if (!sendCmdSync(enter, nullptr, 0)) {
        showNotice(tr("Reset DSP failed !"));
        return false;
    }
    // From here on the flow counts as an upgrade; transferUpgrade is what clears this flag and the
    // timed-out flag again.
    m_upgrading = true;
    m_upgradeTimedOut = false;
    restartUpgradeWatchdog();
    showNotice(tr("Waiting device ready to upgrade ..."), QString(), false);
    localWait(1000);

    *gaveUp = false;
    char reply[6];
    // The loop ends only on a ready reply from an open handle, or once m_upgradeTimedOut has
    // turned true. The function still returns true when it gives up, so the caller goes on to
    // transferUpgrade, which reports the timeout and resets the state.
    while (!(m_handle && m_transfer->readBlock(ready, 6, reply, false, 1000))) {
        if (m_upgradeTimedOut) {
            *gaveUp = true;
            break;
        }
        localWait(100);
    }
    return true;
}

// Everything that differs between the local and the remote upgrade. Both callers fill every field
// by brace initialisation in declaration order, so the field order here is part of those calls.
struct DSPDevice::UpgradeSteps
{
    CmdCode data = CmdAppData;
    CmdCode verify = CmdAppVerify;
    CmdCode finish = CmdAppFinish;
    quint32 tag = 0;
    // The local verify record carries the image's sum; the remote one carries 0 and the
    // sum goes into the finish record.
    bool sumInVerify = true;
    // Pause between the image upload and the verify exchange.
    int verifyWaitMs = 1000;
    // Whether the watchdog is restarted before verify; the remote flow runs verify on the watchdog
    // armed before the upload.
    bool watchdogBeforeVerify = true;
    QString crcFailed;   // %1 the device's sum, %2 the image's
    QString success;
    QString timedOut;
    QString failed;
    // Wait after the flow ends, whatever its outcome.
    int finalWaitMs = 10000;
};

bool DSPDevice::runLocalUpgrade()
{
    // Only one long flow may run on the device; the guard is released when it goes out of scope on
    // any return.
    FlowGuard guard("firmwareUpgrde");
    if (!guard.acquired()) {
        showFlowBusyNotice();   // another long flow is running on this device
        return false;
    }
    UserPrompt* prompt = UserPrompt::instance();
    const QString path = prompt ? prompt->openFileName(tr("Select a upgrade file ..."), QString(), QStringLiteral("*.bin"))
                                : QString();
    if (path.isEmpty())
        return false;
    if (!localUpgradeNameValid(fileNameOf(path))) {
        // Outside debug mode a badly named file ends the flow; in debug mode the user may go on
        // anyway.
        if (!debugMode()) {
            showNotice(tr("Invaid package ! Please select the correct upgrade file"));
            return false;
        }
        if (!askQuestion(tr("Invaid package ! continue?")))
            return false;
    }
    bool tooLarge = false;
    const QByteArray app = readWhole(path, &tooLarge);
    // An empty result covers a file that cannot be opened, one over the size limit and an empty
    // file alike.
    if (app.isEmpty()) {
        showNotice(tr("Invaid package ! Please select the correct upgrade file"));
        return false;
    }
    if (!askQuestion(tr("Device will reboot and enter upgrade process! Do you want continue ?")))
        return false;

    showNotice(tr("Prepare for upgrade ..."), QString(), false);
    bool gaveUp = false;
    // A false return means the reset failed and its notice was shown; no upgrade state was set, so
    // there is nothing to clean up.
    if (!enterBootLoader(CmdEnterUpgrade, CmdUpgradeReady, false, &gaveUp))
        return false;
    showNotice(tr("Prepare upgrading, app size:%1 ...").arg(app.size()), QString(), false);
    localWait(1000);
    restartUpgradeWatchdog();

    const UpgradeSteps steps{CmdAppData, CmdAppVerify, CmdAppFinish, localUpgradeTag(), true, 1000, true,
                             tr("Upgrade failed, recived crc(%1), need(%2) !"),
                             tr("Upgrade success!"),
                             tr("Upgrade timeout, please re-plug the USB, and then try again!"),
                             tr("Upgrade failed, please re-plug the USB, and then try again!"),
                             10000};
    return transferUpgrade(app, gaveUp, steps);
}

bool DSPDevice::runRemoteUpgrade()
{
    FlowGuard guard("remoteFirmwareUpgrade");
    if (!guard.acquired()) {
        showFlowBusyNotice();   // another long flow is running on this device
        return false;
    }
    UserPrompt* prompt = UserPrompt::instance();
    const QString path = prompt ? prompt->openFileName(tr("Select a Remote upgrade file ..."), QString(), QString())
                                : QString();
    if (path.isEmpty())
        return false;
    const QString name = fileNameOf(path);
    // left(6) can only contain "Remote" when it equals it, so the name must start with "Remote";
    // ".bin" may appear anywhere. "Remote_x.bin" passes, "MyRemote.bin" fails.
    if (!name.left(6).contains(QLatin1String("Remote")) || !name.contains(QLatin1String(".bin"))) {
        showNotice(tr("Invaid package ! Please select the correct upgrade file"));
        return false;
    }
    bool tooLarge = false;
    const QByteArray app = readWhole(path, &tooLarge);
    // Unlike the local flow, an oversized file and an empty one get different notices.
    if (tooLarge) {
        showNotice(tr("Invaid package ! Please select the correct upgrade file"));
        return false;
    }
    if (app.isEmpty()) {
        showNotice(QStringLiteral("Null package !"));
        return false;
    }
    if (!askQuestion(tr("Remote Device will reboot and enter upgrade process! Do you want continue ?")))
        return false;

    showNotice(tr("Prepare for remote upgrade ..."), QString(), false);
    bool gaveUp = false;
    if (!enterBootLoader(CmdRemoteEnterUpgrade, CmdRemoteUpgradeReady, true, &gaveUp))
        return false;
    showNotice(tr("Prepare Remote upgrading, app size:%1 ...").arg(app.size()), QString(), false);
    localWait(1000);
    restartUpgradeWatchdog();

    const UpgradeSteps steps{CmdRemoteAppData, CmdRemoteAppVerify, CmdRemoteAppFinish, remoteUpgradeTag(), false, 2000, false,
                             tr("Remote upgrade failed, recived crc(%1), need(%2) !"),
                             tr("Remote upgrade success!"),
                             tr("Remote upgrade timeout, please re-plug the USB, and then try again!"),
                             tr("Remote upgrade failed, please re-plug the USB, and then try again!"),
                             upgradeTraits().remoteFinalWaitMs};
    return transferUpgrade(app, gaveUp, steps);
}

// Uploads the image, asks the boot loader for the sum of what it received, and sends finish only
// when both sums match. The watchdog flag is checked after each step: once it is set, later steps
// are skipped and the timeout notice takes precedence over the failure notice.
bool DSPDevice::transferUpgrade(const QByteArray& app, bool gaveUp, const UpgradeSteps& steps)
{
    bool ok = false;
    bool failed = gaveUp;
    if (!gaveUp) {
        localWait(1000);
        restartUpgradeWatchdog();
        // The sum is computed before upload so the same value is used for the verify record, the
        // comparison and the finish record.
        const quint32 sum = wordSum(app.constData(), int(app.size()));
        if (!writeDirect(steps.data, app.constData(), int(app.size()), 3000)) {
            failed = true;
        } else if (!m_upgradeTimedOut) {
            QByteArray record = upgradeRecord(steps.tag, quint32(app.size()), steps.sumInVerify ? sum : 0);
            localWait(steps.verifyWaitMs);
            if (steps.watchdogBeforeVerify)
                restartUpgradeWatchdog();
            QByteArray reply(28, '\0');
            if (!m_handle || !m_transfer->exchange(steps.verify, record.constData(), 28, 28, reply.data(), false, 1000)) {
                failed = true;
            } else if (!m_upgradeTimedOut) {
                // For the remote flow the verify record carried 0; the sum goes in here so the
                // finish record has it in both flows.
                qToLittleEndian<quint32>(sum, record.data() + 12);
                const quint32 deviceSum = leWord(reply, 3);
                // A mismatch leaves failed false, so only the crc notice is shown, with both sums
                // printed as signed 32-bit numbers.
                if (deviceSum != sum) {
                    // The device holds a different image: never tell it to install it.
                    showNotice(steps.crcFailed.arg(qint32(deviceSum)).arg(qint32(sum)));
                } else {
                    localWait(1000);
                    restartUpgradeWatchdog();
                    if (!sendCmdSync(steps.finish, record.constData(), 28)) {
                        failed = true;
                    } else if (!m_upgradeTimedOut) {
                        showNotice(steps.success);
                        ok = true;
                    }
                }
            }
        }
    }
    // Cleanup runs on every path, including a gave-up loader: the flags are cleared and the
    // watchdog stopped before the final wait.
    if (m_upgradeTimedOut)
        showNotice(steps.timedOut);
    else if (failed)
        showNotice(steps.failed);
    m_upgrading = false;
    m_upgradeTimedOut = false;
    m_upgradeTimer->stop();
    localWait(steps.finalWaitMs);
    return ok;
}

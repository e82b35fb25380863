#include "bytes.h"
#include "devicefixture.h"

#include "core/configmanger.h"
#include "core/timing.h"
#include "usb/datatransfer.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using namespace Bytes;

namespace {

// Deterministic content, byte i being 13*i + 1 as a char: size 4 gives 1, 14, 27, 40. The
// installed image can then be compared with the file byte for byte.
QByteArray firmware(int size)
{
    QByteArray fw(size, '\0');
    for (int i = 0; i < size; ++i)
        fw[i] = char(i * 13 + 1);
    return fw;
}

class UpgradeFixture : public DeviceFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so `amp` exists before it is configured. The old scale is
        // saved so `TearDown` can restore it.
        DeviceFixture::SetUp();
        // The stand-in reboots in real time while the flow's waits are scaled: keep the
        // 15 s watchdog well above a reboot even on a loaded (or sanitized) build.
        m_scale = Timing::scale();
        Timing::setScale(0.05);
        amp.setRebootTime(20);
        // The debug mode read by the local file checks lives in this singleton; it starts off here
        // and `LocalFileChecks` switches it per case.
        ConfigManger::createInstance(nullptr);
        ConfigManger::instance()->setDebugMode(false);
        StandinConfig cfg = amp.config();
        // The model name and version the local file-name checks compare against: names starting
        // with this model and carrying V2.1 are accepted.
        cfg.modelString = "FENN-1";
        cfg.firmwareVersion = 0x00020103;
        amp.setConfig(cfg);
    }
    void TearDown() override
    {
        // Clears a debug mode a test may have left on, before the base teardown runs.
        ConfigManger::instance()->setDebugMode(false);
        DeviceFixture::TearDown();
        // The scale is restored last, after the base fixture has shut the device down under the
        // scaled waits.
        Timing::setScale(m_scale);
    }

    // The device loaded, with its model name read.
    void startNamed()
    {
        // Local upgrades compare the file name with the product model, so the model must be read
        // before the flow starts. The remote tests only call `start()`.
        start();
        dev->loadProuctModel();
        ASSERT_TRUE(TestEnv::waitFor([&] { return dev->isProductModelLoaded(); }));
    }

    QString file(const QString& name, const QByteArray& content)
    {
        // The `QFile` closes when it goes out of scope, so the content is on disk before the flow
        // opens the path.
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    QTemporaryDir dir;
    double m_scale = 1.0;
};

// Exact prompt texts that the tests compare with the notices and questions shown.
const char* kInvalid = "Invaid package ! Please select the correct upgrade file";
const char* kReboot = "Device will reboot and enter upgrade process! Do you want continue ?";
const char* kRemoteReboot = "Remote Device will reboot and enter upgrade process! Do you want continue ?";

} // namespace

TEST_F(UpgradeFixture, LocalUpgradeSendsTheFileAndTheDeviceComesBack)
{
    startNamed();
    const QByteArray fw = firmware(1002);  // not a whole number of words
    prompt.files = {file("FENN-1_APP_V2.1.7.bin", fw)};
    prompt.answers = {true};
    prompt.notices.clear();
    QSignalSpy loaded(dev.get(), &DSPDevice::dspParamLoaded);
    EXPECT_TRUE(dev->firmwareUpgrde());
    EXPECT_EQ(prompt.captions, QStringList{"Select a upgrade file ..."});
    EXPECT_EQ(prompt.filters, QStringList{"*.bin"});
    EXPECT_EQ(prompt.questions, QStringList{kReboot});
    EXPECT_EQ(amp.firmwareInstalls(), 1);
    EXPECT_EQ(amp.installedFirmware(), fw);
    EXPECT_FALSE(dev->isUpgrading());

    // Progress texts are filtered out, because how many appear depends on timing. Only the fixed
    // steps are compared in order.
    QStringList steps;
    for (const QString& t : prompt.texts())
        if (!t.startsWith("Sending app") && !t.startsWith("Loading"))
            steps.append(t);
    EXPECT_EQ(steps, (QStringList{"Prepare for upgrade ...", "Reset device ...", "Waiting device ready to upgrade ...",
                                  "Prepare upgrading, app size:1002 ...", "Upgrade success!"}));
    EXPECT_TRUE(prompt.texts().contains("Sending app ... 100%"));
    // The progress notice carries the "Upgrading" title and has no OK button.
    const auto sending = std::find_if(prompt.notices.begin(), prompt.notices.end(),
                                      [](const auto& n) { return n.text.startsWith("Sending app"); });
    ASSERT_NE(sending, prompt.notices.end());
    EXPECT_EQ(sending->title, "Upgrading");
    EXPECT_FALSE(sending->withOk);
    // Back in its application, the amplifier is identified and loaded as after a plug-in.
    ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000));
}

TEST_F(UpgradeFixture, AChecksumMismatchSkipsFinish)
{
    startNamed();
    // Rewrites only the answer to the verify request (command word at 12). After changing the
    // device checksum at 28, the packet checksum at 8 is recomputed, so the changed answer still
    // passes the packet check.
    tamper.setTamper([](QByteArray& p) {
        if (i32At(p, 12) != qint32(CmdAppVerify))
            return;
        putI32(p, 28, i32At(p, 28) + 1);  // the device's checksum, off by one
        putI32(p, 8, qint32(Packet::checksum(reinterpret_cast<const uchar*>(p.constData()))));
    });
    const QByteArray fw = firmware(64);
    // The checksum the flow expects, computed over the file's bytes.
    const qint32 sum = qint32(DSPDevice::wordSum(fw.constData(), 64));
    prompt.files = {file("FENN-1_APP_V2.1.bin", fw)};
    prompt.answers = {true};
    EXPECT_FALSE(dev->firmwareUpgrde());
    EXPECT_EQ(amp.requestCount(CmdAppVerify), 1);
    EXPECT_EQ(amp.requestCount(CmdAppFinish), 0);
    EXPECT_EQ(amp.firmwareInstalls(), 0);
    // The message gives the received value first, then the needed one: sum + 1, then sum.
    const QString expected = QString("Upgrade failed, recived crc(%1), need(%2) !").arg(sum + 1).arg(sum);
    EXPECT_EQ(prompt.texts().last(), expected);
    EXPECT_FALSE(dev->isUpgrading());
}

TEST_F(UpgradeFixture, ABootLoaderThatNeverAnswersEndsByTheWatchdog)
{
    startNamed();
    // The boot loader's ready answer never comes, so no data is sent and only the watchdog can end
    // the wait.
    amp.addFault({StandinFault::Silence, CmdUpgradeReady, 0, -1, 0});
    prompt.files = {file("FENN-1_APP_V2.1.bin", firmware(40))};
    prompt.answers = {true};
    EXPECT_FALSE(dev->firmwareUpgrde());
    const QStringList t = prompt.texts();
    const int watchdog = t.indexOf("Upgrade timeout, please re-plug the USB, and then try to upgrade again!");
    const int ending = t.indexOf("Upgrade timeout, please re-plug the USB, and then try again!");
    ASSERT_GE(watchdog, 0);
    // The watchdog's notice comes first; the flow's closing timeout notice follows it.
    EXPECT_GT(ending, watchdog);
    EXPECT_EQ(amp.requestCount(CmdAppData), 0);
    EXPECT_FALSE(dev->isUpgrading());
}

TEST_F(UpgradeFixture, LocalFileChecks)
{
    startNamed();
    // Each case gives a file name, a debug mode, scripted answers, the questions expected and
    // whether the invalid-package notice appears. In debug mode an invalid name leads to a
    // "continue?" question; answering true moves on to the reboot question. A name that passes
    // goes straight to the reboot question, and declining it ends the flow.
    const struct {
        const char* name;
        bool debug;
        QList<bool> answers;
        QStringList questions;
        bool invalidNotice;
    } cases[] = {
        {"OTHER_APP_V2.1.bin", false, {}, {}, true},
        {"OTHER_APP_V2.1.bin", true, {false}, {"Invaid package ! continue?"}, false},
        {"OTHER_APP_V2.1.bin", true, {true, false}, {"Invaid package ! continue?", kReboot}, false},
        {"FENN-1_APP_V2.2.bin", false, {}, {}, true},       // minor version differs
        {"FENN-1_APP_V7.1.bin", false, {false}, {kReboot}, false},
        {"xFENN-1_APP_V0.1-beta.bin", false, {false}, {kReboot}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigManger::instance()->setDebugMode(c.debug);
        prompt.files = {file(c.name, firmware(16))};
        prompt.answers = c.answers;
        prompt.questions.clear();
        prompt.notices.clear();
        EXPECT_FALSE(dev->firmwareUpgrde());
        EXPECT_EQ(prompt.questions, c.questions);
        EXPECT_EQ(prompt.texts().contains(kInvalid), c.invalidNotice);
    }
    // Empty file, no file.
    ConfigManger::instance()->setDebugMode(false);
    // An empty file yields only the invalid notice. The following call gets no file at all and
    // shows nothing.
    prompt.files = {file("FENN-1_APP_V2.1.bin", QByteArray())};
    prompt.notices.clear();
    prompt.questions.clear();
    EXPECT_FALSE(dev->firmwareUpgrde());
    EXPECT_EQ(prompt.texts(), QStringList{kInvalid});
    prompt.notices.clear();
    EXPECT_FALSE(dev->firmwareUpgrde());
    EXPECT_TRUE(prompt.notices.isEmpty());
    EXPECT_TRUE(prompt.questions.isEmpty());
    // No case got as far as asking the device to enter the upgrade.
    EXPECT_EQ(amp.requestCount(CmdEnterUpgrade), 0);
}

TEST_F(UpgradeFixture, WithTheDefaultVersionAnyNamePasses)
{
    StandinConfig cfg = amp.config();
    cfg.firmwareVersion = 0x20180104;
    amp.setConfig(cfg);
    startNamed();
    prompt.files = {file("whatever.bin", firmware(8))};
    prompt.answers = {false};
    EXPECT_FALSE(dev->firmwareUpgrde());
    EXPECT_EQ(prompt.questions, QStringList{kReboot});
}

TEST_F(UpgradeFixture, RemoteFileChecks)
{
    start();
    // Remote names must begin with "Remote", matching case, and end in ".bin". A lower-case or
    // prefixed name fails, as does another extension.
    const struct { const char* name; bool passes; } cases[] = {
        {"Remote_fw.bin", true}, {"Remote.bin", true},      {"remote_fw.bin", false},
        {"MyRemote.bin", false}, {"Remote_fw.hex", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.files = {file(c.name, firmware(16))};
        prompt.answers = {false};
        prompt.questions.clear();
        prompt.notices.clear();
        EXPECT_FALSE(dev->remoteFirmwareUpgrade());
        EXPECT_EQ(prompt.questions, c.passes ? QStringList{kRemoteReboot} : QStringList{});
        EXPECT_EQ(prompt.texts(), c.passes ? QStringList{} : QStringList{kInvalid});
    }
    prompt.files = {file("Remote_empty.bin", QByteArray())};
    prompt.notices.clear();
    EXPECT_FALSE(dev->remoteFirmwareUpgrade());
    // An empty remote file gets its own notice, not the invalid-package one. The remote picker
    // shows no filter.
    EXPECT_EQ(prompt.texts(), QStringList{"Null package !"});
    EXPECT_EQ(prompt.captions.last(), "Select a Remote upgrade file ...");
    EXPECT_EQ(prompt.filters.last(), "");
    EXPECT_EQ(amp.requestCount(CmdRemoteEnterUpgrade), 0);
}

TEST_F(UpgradeFixture, RemoteUpgradeSendsTheFile)
{
    start();
    const QByteArray fw = firmware(333);
    prompt.files = {file("Remote_unit_v3.bin", fw)};
    prompt.answers = {true};
    EXPECT_TRUE(dev->remoteFirmwareUpgrade());
    EXPECT_EQ(amp.remoteFirmwareInstalls(), 1);
    EXPECT_EQ(amp.installedRemoteFirmware(), fw);
    // Every remote packet carried the expected tag.
    EXPECT_EQ(amp.tagMismatches(), 0);
    const QStringList t = prompt.texts();
    EXPECT_TRUE(t.contains("Prepare Remote upgrading, app size:333 ..."));
    EXPECT_TRUE(t.contains("Sending Remote app ... 100%"));
    EXPECT_EQ(t.last(), "Remote upgrade success!");
    // The verify request carries checksum 0; the finish record the program's checksum.
    EXPECT_EQ(i32At(amp.lastPayload(CmdRemoteAppVerify), 12), 0);
    EXPECT_EQ(quint32(i32At(amp.lastPayload(CmdRemoteAppFinish), 12)), DSPDevice::wordSum(fw.constData(), 333));
    EXPECT_EQ(quint32(i32At(amp.lastPayload(CmdRemoteAppFinish), 0)), DSPDevice::remoteUpgradeTag());
}

TEST_F(UpgradeFixture, UnplugDuringTheTransferEndsTheFlow)
{
    startNamed();
    bool unplugged = false;
    // Unplugs once, as soon as the application data reports progress past 40, so the transfer
    // breaks part way.
    QObject::connect(dev->transfer(), &DataTransfer::progressChanged, [&](CmdCode cmd, int cur, int) {
        if (cmd == CmdAppData && cur > 40 && !unplugged) {
            unplugged = true;
            amp.unplug();
        }
    });
    prompt.files = {file("FENN-1_APP_V2.1.bin", firmware(4000))};
    prompt.answers = {true};
    EXPECT_FALSE(dev->firmwareUpgrde());
    EXPECT_TRUE(unplugged);
    EXPECT_FALSE(dev->isUpgrading());
    const QString last = prompt.texts().last();
    // Whether the flow notices the loss as a failure or as a timeout depends on where it was
    // waiting, so either closing text is accepted.
    EXPECT_TRUE(last == "Upgrade failed, please re-plug the USB, and then try again!"
                || last == "Upgrade timeout, please re-plug the USB, and then try again!")
        << last.toStdString();
    EXPECT_EQ(amp.firmwareInstalls(), 0);
}

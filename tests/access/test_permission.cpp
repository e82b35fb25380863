#include "common/testenv.h"
#include "guardedbackend.h"

#include "core/configmanger.h"
#include "core/devicelock.h"
#include "core/timing.h"
#include "app/translation.h"
#include "core/userprompt.h"
#include "device/accesshelp.h"
#include "device/devmanager.h"
#include "device/i16o16param.h"
#include "device/i8o12param.h"
#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "ui/shell/titlebar.h"
#include "usb/hidwatcher.h"
#include "ui/shell/startpanel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

class NoticePrompt : public UserPrompt
{
public:
    void showNotice(const QString& text, const QString&, bool withOk) override
    {
        notices << text;
        withOks << withOk;
    }
    void closeNotice() override {}
    void closeNoticeAfter(int) override {}
    bool askQuestion(const QString&) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFileNames(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(const QString&, const QString&) override { return {}; }

    int noticesWith(const QString& part) const
    {
        int n = 0;
        for (const QString& t : notices)
            n += t.contains(part) ? 1 : 0;
        return n;
    }

    QStringList notices;
    QList<bool> withOks;
};

// The start-up objects that show the connection state (device manager, watcher, both device
// objects, the title bar and the start panel) over a stand-in amplifier behind a transport
// that may refuse it for permissions.
class Access : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigManger::createInstance(nullptr);
        UserPrompt::setInstance(&prompt);
        HidBackend::install(&guard);
    }

    void TearDown() override
    {
        panel.reset();
        bar.reset();
        dev16.reset();
        dev8.reset();
        watcher.reset();
        manager.reset();
        HidBackend::install(nullptr);
        if (amp)
            standin.removeAmp(amp.get());
        amp.reset();
        UserPrompt::setInstance(nullptr);
        delete ConfigManger::instance();
        Translation::install(-1);
    }

    void build(const StandinConfig& config)
    {
        amp = std::make_unique<StandinAmp>(config);
        standin.addAmp(amp.get());
        manager = std::make_unique<DevManager>();
        watcher = std::make_unique<HidWatcher>(0x2018);
        dev8 = std::make_unique<I8O12Param>(watcher.get());
        dev16 = std::make_unique<I16O16Param>(watcher.get());
        bar = std::make_unique<TitleBar>();
        panel = std::make_unique<StartPanel>();
    }

    QString indicator() const
    {
        for (QPushButton* b : bar->findChildren<QPushButton*>())
            if (b->objectName() == QLatin1String("DeviceState"))
                return b->text();
        return QStringLiteral("(none)");
    }
    bool indicatorChecked() const
    {
        for (QPushButton* b : bar->findChildren<QPushButton*>())
            if (b->objectName() == QLatin1String("DeviceState"))
                return b->isChecked();
        return false;
    }
    bool denied() const { return DSPDevice::accessDeniedAnywhere(); }

    NoticePrompt prompt;
    StandinBackend standin;
    GuardedBackend guard{&standin};
    GuardedBackend bare;   // without a transport behind it
    std::unique_ptr<StandinAmp> amp;
    std::unique_ptr<DevManager> manager;
    std::unique_ptr<HidWatcher> watcher;
    std::unique_ptr<I8O12Param> dev8;
    std::unique_ptr<I16O16Param> dev16;
    std::unique_ptr<TitleBar> bar;
    std::unique_ptr<StartPanel> panel;
};

const QString kRuleFile = QStringLiteral("70-tavo.rules");

} // namespace

// Kept first in this file: the fix is explained once per run (per process).
TEST_F(Access, APresentAmplifierThatMayNotBeOpenedIsReportedAndTheFixExplainedOnce)
{
    guard.deny = {0x0103};
    build(StandinConfig::for16x16());
    // The attempts of start-up are still running: nothing is claimed yet.
    EXPECT_TRUE(dev16->isOpening());
    EXPECT_FALSE(denied());
    EXPECT_EQ(indicator(), "DEVICE DISCONNECTED");

    ASSERT_TRUE(TestEnv::waitFor([&] { return denied(); }));
    // The stand-in also announces the amplifier already on the bus, which starts the three
    // attempts over; after the last one nothing more is tried.
    const int tried = guard.attemptsOf(0x0103);
    EXPECT_GE(tried, 3);
    TestEnv::waitFor([] { return false; }, 50);
    EXPECT_EQ(guard.attemptsOf(0x0103), tried);
    EXPECT_FALSE(dev16->isOpening());
    EXPECT_FALSE(dev16->isOpen());
    EXPECT_TRUE(dev16->isAccessDenied());
    EXPECT_FALSE(dev8->isAccessDenied());   // its family is simply absent

    EXPECT_EQ(indicator(), "NO PERMISSION");
    EXPECT_FALSE(indicatorChecked());
    EXPECT_TRUE(panel->descriptionLabel()->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->descriptionLabel()->text().startsWith("Amplifier found, but no permission"));
    EXPECT_FALSE(panel->okButton()->isVisibleTo(panel.get()));

    // One notice, with OK, with the remedy that fits this machine (see AccessHelp below).
    ASSERT_EQ(prompt.noticesWith(kRuleFile), 1);
    EXPECT_TRUE(prompt.withOks.last());
    EXPECT_EQ(prompt.notices.last(), AccessHelp::forThisMachine());

    // Unplugged: back to the plain not-connected state.
    amp->unplug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return !denied(); }));
    EXPECT_EQ(indicator(), "DEVICE DISCONNECTED");
    EXPECT_FALSE(panel->descriptionLabel()->isVisibleTo(panel.get()));

    // Plugged again, still refused: said again, but not explained a second time.
    amp->plug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return denied(); }));
    EXPECT_EQ(indicator(), "NO PERMISSION");
    EXPECT_EQ(prompt.noticesWith(kRuleFile), 1);

    // The rule installed and the amplifier plugged in again: it opens.
    guard.deny.clear();
    amp->unplug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return !denied(); }));
    amp->plug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return dev16->isOpen(); }));
    EXPECT_FALSE(dev16->isAccessDenied());
    EXPECT_FALSE(denied());
    // Connected is shown once the amplifier's parameters have been read.
    EXPECT_TRUE(TestEnv::waitFor([&] { return indicator() == "DEVICE CONNECTED"; }, 20000)) << indicator().toStdString();
    EXPECT_TRUE(indicatorChecked());
    EXPECT_EQ(prompt.noticesWith(kRuleFile), 1);
}

// While another program (tavoctl) holds the amplifier the indicator says it is in use, and
// by whom; once that program lets it go the window takes the amplifier and shows it
// connected.
TEST_F(Access, HeldByAnotherProgramShowsInUseUntilTheWindowTakesIt)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    DeviceLock::setDirectory(tmp.filePath(QStringLiteral("locks")));
    auto other = std::make_unique<DeviceLock>(DeviceLock::keyFor(QStringLiteral("usb-2018-0103")));   // a transport that opens by IDs: the product's lock
    ASSERT_TRUE(other->tryLock());
    build(StandinConfig::for16x16());
    ASSERT_TRUE(TestEnv::waitFor([&] { return !dev16->heldElsewhere().isEmpty(); }));
    EXPECT_EQ(indicator(), "DEVICE IN USE");
    EXPECT_FALSE(indicatorChecked());
    QPushButton* state = bar->findChild<QPushButton*>(QStringLiteral("DeviceState"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->toolTip(), QStringLiteral("The amplifier is in use by %1.").arg(dev16->heldElsewhere()));
    ASSERT_TRUE(Translation::install(1));
    EXPECT_TRUE(TestEnv::waitFor([&] { return indicator() == QStringLiteral("设备被占用"); })) << indicator().toStdString();
    ASSERT_TRUE(Translation::install(0));
    EXPECT_TRUE(TestEnv::waitFor([&] { return indicator() == "DEVICE IN USE"; }));

    other.reset();
    EXPECT_TRUE(TestEnv::waitFor([&] { return indicator() == "DEVICE CONNECTED"; }, 20000)) << indicator().toStdString();
    EXPECT_TRUE(indicatorChecked());
    EXPECT_TRUE(state->toolTip().isEmpty());
    EXPECT_TRUE(dev16->heldElsewhere().isEmpty());
    // The window holds it now: a second holder is turned away.
    EXPECT_FALSE(DeviceLock(DeviceLock::keyFor(QStringLiteral("usb-2018-0103"))).tryLock());
    dev16.reset();
    DeviceLock::setDirectory(QString());
}

TEST_F(Access, SaidInChineseTooAndAChosenModelTakesTheDescriptionArea)
{
    guard.deny = {0x0101, 0x0102};
    build(StandinConfig::for8x12());
    panel->show();
    ASSERT_TRUE(TestEnv::waitFor([&] { return dev8->isAccessDenied(); }));
    EXPECT_FALSE(dev16->isAccessDenied());
    EXPECT_EQ(indicator(), "NO PERMISSION");

    ASSERT_TRUE(Translation::install(1));
    EXPECT_TRUE(TestEnv::waitFor([&] { return indicator() == QStringLiteral("无权限"); }));
    EXPECT_TRUE(panel->descriptionLabel()->text().startsWith(QStringLiteral("已找到功放")));

    // The user may still pick a model to work without the amplifier: its description
    // takes the area, and "OK" is offered.
    const QPoint at = panel->slotPictureRect(0).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(panel->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.get(), &press);
    EXPECT_EQ(panel->selectedModel(), 0);
    EXPECT_TRUE(panel->descriptionLabel()->text().startsWith("TARN-1"));
    EXPECT_TRUE(panel->okButton()->isVisibleTo(panel.get()));
}

TEST_F(Access, AnAbsentAmplifierOrAnotherOneOpenIsNoPermissionProblem)
{
    // Nothing plugged in: the plain not-connected state.
    guard.deny = {0x0103};
    manager = std::make_unique<DevManager>();
    watcher = std::make_unique<HidWatcher>(0x2018);
    dev8 = std::make_unique<I8O12Param>(watcher.get());
    dev16 = std::make_unique<I16O16Param>(watcher.get());
    bar = std::make_unique<TitleBar>();
    ASSERT_TRUE(TestEnv::waitFor([&] { return !dev8->isOpening() && !dev16->isOpening(); }));
    EXPECT_FALSE(denied());
    EXPECT_EQ(indicator(), "DEVICE DISCONNECTED");

    // An 8x12 amplifier opens; a 16x16 one that this user could not open arrives next to
    // it: with one amplifier open it is not even tried (one per process), so nothing about
    // permissions is claimed.
    amp = std::make_unique<StandinAmp>(StandinConfig::for8x12());
    standin.addAmp(amp.get());
    ASSERT_TRUE(TestEnv::waitFor([&] { return dev8->isOpen(); }));
    const int triedBefore = guard.attemptsOf(0x0103);
    QSignalSpy arrived(watcher.get(), &HidWatcher::i16o16DevConnected);
    StandinAmp second(StandinConfig::for16x16());
    standin.addAmp(&second);
    ASSERT_TRUE(TestEnv::waitFor([&] { return arrived.count() == 1; }));
    TestEnv::waitFor([] { return false; }, 100);   // its attempts (2 ms apart here) are over
    EXPECT_FALSE(dev16->isOpening());
    EXPECT_EQ(guard.attemptsOf(0x0103), triedBefore);
    EXPECT_FALSE(dev16->isAccessDenied());
    EXPECT_FALSE(denied());
    EXPECT_EQ(indicator(), "DEVICE CONNECTED");
    standin.removeAmp(&second);
}

// The arrival of an amplifier that never opens, through the watcher to the device object as
// in the program: while its three attempts run (at the real time scale, 400 ms; a sleeping
// attempt would show as a gap of 200 ms) the event loop keeps serving a 1 ms probe timer.
TEST_F(Access, AnArrivalThatNeverOpensLeavesTheEventLoopResponsive)
{
    GuardedBackend& refusing = bare;   // present and refused
    refusing.present = {0x0103};
    refusing.deny = {0x0103};
    HidBackend::install(&refusing);
    manager = std::make_unique<DevManager>();
    watcher = std::make_unique<HidWatcher>(0x2018);
    dev8 = std::make_unique<I8O12Param>(watcher.get());
    dev16 = std::make_unique<I16O16Param>(watcher.get());
    ASSERT_TRUE(TestEnv::waitFor([&] { return dev16->isAccessDenied(); }));

    const double scale = Timing::scale();
    Timing::setScale(1.0);
    refusing.attempts.clear();
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    clock.start();
    probe.start();
    watcher->processInterface(true, QStringLiteral("/sys/test/hidraw7"), QStringLiteral("/sys/test/usb1"), 0x2018,
                              0x0103);
    const bool started = TestEnv::waitFor([&] { return dev16->isOpening(); }, 2000);
    const bool ended = TestEnv::waitFor([&] { return !dev16->isOpening(); }, 5000);
    probe.stop();
    Timing::setScale(scale);

    ASSERT_TRUE(started);
    ASSERT_TRUE(ended);
    EXPECT_EQ(refusing.attemptsOf(0x0103), 3);
    EXPECT_TRUE(dev16->isAccessDenied());
    EXPECT_GE(clock.elapsed(), 400 - 2);
    EXPECT_LT(longest, 180) << "the event loop was blocked for " << longest << " ms";
}

// The remedy follows how the tool was installed: with the rule in one of udev's folders
// (the package's, or one installed by hand) plugging in again is all it takes; from a source
// build, the install commands name this tree's rule by its full path.
TEST(AccessHelp, FitsHowTheToolWasInstalled)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QStringList dirs = {root.filePath("etc"), root.filePath("usr-lib"), root.filePath("lib")};
    for (const QString& d : dirs)
        ASSERT_TRUE(QDir().mkpath(d));
    EXPECT_EQ(AccessHelp::installedRule(dirs), QString());
    QFile(root.filePath("lib/70-other.rules")).open(QIODevice::WriteOnly);
    EXPECT_EQ(AccessHelp::installedRule(dirs), QString());
    QFile(root.filePath("usr-lib/70-tavo.rules")).open(QIODevice::WriteOnly);
    QFile(root.filePath("lib/70-tavo.rules")).open(QIODevice::WriteOnly);
    EXPECT_EQ(AccessHelp::installedRule(dirs), root.filePath("usr-lib/70-tavo.rules"));   // udev's order
    ASSERT_TRUE(QDir().mkpath(root.filePath("etc/70-tavo.rules")));   // a folder is no rule
    EXPECT_EQ(AccessHelp::installedRule(dirs), root.filePath("usr-lib/70-tavo.rules"));

    // This build's own rule: a full path into the source tree.
    const QString source = AccessHelp::sourceRule();
    EXPECT_TRUE(QFileInfo(source).isAbsolute()) << source.toStdString();
    EXPECT_TRUE(source.endsWith("/packaging/linux/70-tavo.rules")) << source.toStdString();

    const QString installed = AccessHelp::text("/usr/lib/udev/rules.d/70-tavo.rules", source);
    EXPECT_TRUE(installed.contains("(/usr/lib/udev/rules.d/70-tavo.rules)"));
    EXPECT_TRUE(installed.contains("Plug the amplifier in again."));
    EXPECT_FALSE(installed.contains("sudo"));

    const QString fromSource = AccessHelp::text(QString(), source);
    EXPECT_TRUE(fromSource.contains("Install the tavo package"));
    EXPECT_TRUE(fromSource.contains("sudo install -m 644 " + source + " /etc/udev/rules.d/\n"));
    EXPECT_TRUE(fromSource.contains("sudo udevadm control --reload-rules && sudo udevadm trigger"));
    // Without the source tree (a moved binary): the path inside a source tree.
    EXPECT_TRUE(AccessHelp::text(QString(), QString())
                    .contains("sudo install -m 644 packaging/linux/70-tavo.rules /etc/udev/rules.d/\n"));

    ASSERT_TRUE(Translation::install(1));
    const QString zhInstalled = AccessHelp::text("/lib/udev/rules.d/70-tavo.rules", source);
    const QString zhSource = AccessHelp::text(QString(), source);
    Translation::install(-1);
    EXPECT_TRUE(zhInstalled.startsWith(QStringLiteral("当前用户无权打开功放。")));
    EXPECT_TRUE(zhInstalled.contains(QStringLiteral("（/lib/udev/rules.d/70-tavo.rules）")));
    EXPECT_TRUE(zhSource.contains("sudo install -m 644 " + source + " /etc/udev/rules.d/\n"));
    EXPECT_TRUE(zhSource.contains(QStringLiteral("然后重新插入功放。")));
}

// Over SSH there is no seat, so plugging in again cannot help: the remedy is the rule's group.
// In a container the host's udev decides, so the rule goes on the host and the device is
// passed in. The situation comes from the environment and the container managers' markers.
TEST(AccessHelp, FitsWhereTheUserSits)
{
    using S = AccessHelp::Situation;
    const struct {
        const char* name;
        QStringList environment;
        bool marker;
        S expected;
    } cases[] = {
        {"desktop session", {"HOME=/home/a", "XDG_SEAT=seat0"}, false, S::LocalSeat},
        {"ssh", {"HOME=/home/a", "SSH_CONNECTION=10.0.0.2 5000 10.0.0.1 22"}, false, S::Remote},
        {"ssh tty only", {"SSH_TTY=/dev/pts/1"}, false, S::Remote},
        {"empty ssh variable", {"SSH_CLIENT="}, false, S::LocalSeat},
        {"podman variable", {"container=podman", "SSH_TTY=/dev/pts/1"}, false, S::Container},
        {"docker marker", {"HOME=/root"}, true, S::Container},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AccessHelp::situationOf(c.environment, c.marker), c.expected);
    }

    const QString rule = "/usr/lib/udev/rules.d/70-tavo.rules";
    const QString remote = AccessHelp::text(rule, QString(), S::Remote);
    EXPECT_FALSE(remote.contains("Plug the amplifier in again")) << remote.toStdString();
    EXPECT_TRUE(remote.contains("(" + rule + ")"));
    EXPECT_TRUE(remote.contains("sudo adduser $USER plugdev")) << remote.toStdString();
    const QString remoteNoRule = AccessHelp::text(QString(), "/src/packaging/linux/70-tavo.rules", S::Remote);
    EXPECT_TRUE(remoteNoRule.contains("sudo install -m 644 /src/packaging/linux/70-tavo.rules /etc/udev/rules.d/\n"));
    EXPECT_TRUE(remoteNoRule.contains("sudo adduser $USER plugdev"));
    const QString container = AccessHelp::text(rule, QString(), S::Container);
    EXPECT_TRUE(container.contains("on the host")) << container.toStdString();
    EXPECT_TRUE(container.contains("--device /dev/hidraw"));
    EXPECT_FALSE(container.contains("Plug the amplifier in again"));

    // The rule shipped gives the amplifier to that group besides the seat's user.
    QFile shipped(AccessHelp::sourceRule());
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString rules = QString::fromUtf8(shipped.readAll());
    EXPECT_TRUE(rules.contains("TAG+=\"uaccess\""));
    EXPECT_TRUE(rules.contains("GROUP=\"" + AccessHelp::ruleGroup() + "\""));

    ASSERT_TRUE(Translation::install(1));
    const QString zh = AccessHelp::text(rule, QString(), S::Remote);
    Translation::install(-1);
    EXPECT_TRUE(zh.startsWith(QStringLiteral("当前用户无权打开功放。")));
    EXPECT_TRUE(zh.contains("sudo adduser $USER plugdev"));
}

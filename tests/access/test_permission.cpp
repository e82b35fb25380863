#include "common/testenv.h"
#include "guardedbackend.h"

#include "core/configmanger.h"
#include "core/timing.h"
#include "app/translation.h"
#include "core/userprompt.h"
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

const QString kRuleFile = QStringLiteral("packaging/linux/70-tavo.rules");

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

    // One notice, with OK, naming the package and the manual install of the rule.
    ASSERT_EQ(prompt.noticesWith(kRuleFile), 1);
    const QString notice = prompt.notices.last();
    EXPECT_TRUE(prompt.withOks.last());
    EXPECT_TRUE(notice.contains("Install the tavo package"));
    EXPECT_TRUE(notice.contains("sudo install -m 644 packaging/linux/70-tavo.rules /etc/udev/rules.d/"));
    EXPECT_TRUE(notice.contains("sudo udevadm control --reload-rules && sudo udevadm trigger"));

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

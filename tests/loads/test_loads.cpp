// A background load that fails is reported, closes its progress notice, keeps the editing
// surface off and the indicator at "disconnected", and File > Reload tries again.
#include "common/uifixture.h"

#include "core/timing.h"
#include "protocol/cmdcode.h"
#include "usb/datatransfer.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// Counts the closes of the notice box and keeps every notice with its OK flag, in order.
class LoadPrompt : public RecordingPrompt
{
public:
    struct Event { QString what; bool withOk; };
    QList<Event> events;   // "show:<text>" or "close"
    void showNotice(const QString& text, const QString& title, bool withOk) override
    {
        RecordingPrompt::showNotice(text, title, withOk);
        events.append({QStringLiteral("show:") + text, withOk});
    }
    void closeNotice() override { events.append({QStringLiteral("close"), false}); }

    // Index of the last event starting with prefix, or -1.
    int lastIndexOf(const QString& prefix) const
    {
        for (int i = int(events.size()) - 1; i >= 0; --i)
            if (events.at(i).what.startsWith(prefix))
                return i;
        return -1;
    }
};

const QString kParamsFailed = QStringLiteral(
    "Loading the parameters failed. Check the USB connection, then choose Reload in the File menu.");
const QString kSubMixFailed = QStringLiteral(
    "Loading the sub mix and microphone settings failed. Check the USB connection, then choose Reload in the File menu.");
const QString kModelFailed = QStringLiteral(
    "Reading the product model failed. Check the USB connection, then choose Reload in the File menu.");
const QString kDevInfoFailed = QStringLiteral(
    "Reading the device information failed. Check the USB connection, then choose Reload in the File menu.");

class LoadTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        UserPrompt::setInstance(&loadPrompt);
    }

    // The objects of build(), over an amplifier set up by the caller, without waiting.
    void buildWith(const std::function<void(StandinAmp&)>& prepare)
    {
        amp = std::make_unique<StandinAmp>(StandinConfig::for16x16());
        prepare(*amp);
        backend.addAmp(amp.get());
        root.buildDevices();
        root.buildDataManager();
        window.reset(MainWindow::create());
    }

    QString indicator() const
    {
        auto* b = window->findChild<QPushButton*>(QStringLiteral("DeviceState"));
        return b ? b->text() : QString();
    }
    bool surfaceEnabled() const { return window->mainPanel()->isEnabled(); }

    // Picks File > Reload as the user does.
    bool chooseReload()
    {
        std::unique_ptr<QMenu> menu(titleBar()->buildFileMenu());
        auto* reload = menu->findChild<QAction*>(QStringLiteral("ReloadAction"));
        if (!reload || !reload->isEnabled() || reload->text() != QStringLiteral("Reload"))
            return false;
        reload->trigger();
        return true;
    }

    bool waitFailed(QSignalSpy& failed) { return TestEnv::waitFor([&] { return failed.count() > 0; }, 20000); }

    LoadPrompt loadPrompt;
};

} // namespace

TEST_F(LoadTest, ThreeDroppedRepliesEndTheLoadWithANoticeADisabledSurfaceAndAWorkingReload)
{
    // Chunk 100 of the image and its two resends are lost.
    buildWith([](StandinAmp& a) { a.addFault({StandinFault::Drop, CmdReadParams, 99, 3, 0}); });
    QSignalSpy failed(dev16.get(), &DSPDevice::loadFailed);
    QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
    ASSERT_TRUE(waitFailed(failed));
    EXPECT_EQ(failed.first().first().value<CmdCode>(), CmdReadParams);
    EXPECT_EQ(loaded.count(), 0);

    // The progress notice was shown, then closed, and the failure is shown with OK.
    const int lastProgress = loadPrompt.lastIndexOf(QStringLiteral("show:Loading ... "));
    const int failure = loadPrompt.lastIndexOf(QStringLiteral("show:") + kParamsFailed);
    ASSERT_GE(lastProgress, 0);
    ASSERT_GT(failure, lastProgress);
    EXPECT_EQ(loadPrompt.events.at(failure - 1).what, QStringLiteral("close"));
    EXPECT_TRUE(loadPrompt.events.at(failure).withOk);
    EXPECT_EQ(failure, int(loadPrompt.events.size()) - 1);

    EXPECT_TRUE(dev16->isOpen());
    EXPECT_FALSE(dev16->isParamLoaded());
    EXPECT_FALSE(surfaceEnabled());
    EXPECT_EQ(indicator(), QStringLiteral("DEVICE DISCONNECTED"));
    EXPECT_EQ(window->stateReport(), QStringLiteral("indicator=DEVICE DISCONNECTED; surface=disabled; notice=none"));
    // Nothing that follows a load (sub mix, product model) was asked for.
    QTest::qWait(Timing::ms(3000));
    EXPECT_FALSE(dev16->isParamLoaded());
    EXPECT_FALSE(surfaceEnabled());

    // Marked values on the amplifier, so a reload that "succeeds" with defaults would show.
    amp->setF32At(amp->layout().bandOffset(3, 5) + 8, 7.5f);
    ASSERT_TRUE(chooseReload());
    ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000));
    EXPECT_TRUE(dev16->isParamLoaded());
    EXPECT_TRUE(surfaceEnabled());
    EXPECT_EQ(indicator(), QStringLiteral("DEVICE CONNECTED"));
    EXPECT_EQ(window->stateReport(), QStringLiteral("indicator=DEVICE CONNECTED; surface=enabled; notice=none"));
    EXPECT_DOUBLE_EQ(dm->getEQGain(3, 5), 7.5);
    EXPECT_EQ(loadPrompt.notices.filter(QStringLiteral("Equipment mismatch")).size(), 0);
}

TEST_F(LoadTest, FailedSubMixAndModelReadsAreReportedAndTheReloadRepeatsThem)
{
    struct Case { quint32 cmd; QString text; };
    for (const Case& c : {Case{CmdReadSubMix, kSubMixFailed}, Case{CmdReadProductModel, kModelFailed}}) {
        SCOPED_TRACE(QString::number(c.cmd, 16).toStdString());
        TearDown();
        SetUp();
        buildWith([&](StandinAmp& a) { a.addFault({StandinFault::Silence, c.cmd, 0, 3, 0}); });
        QSignalSpy failed(dev16.get(), &DSPDevice::loadFailed);
        ASSERT_TRUE(waitFailed(failed));
        EXPECT_EQ(quint32(failed.first().first().value<CmdCode>()), c.cmd);
        const int failure = loadPrompt.lastIndexOf(QStringLiteral("show:") + c.text);
        ASSERT_GE(failure, 0);
        EXPECT_TRUE(loadPrompt.events.at(failure).withOk);
        EXPECT_FALSE(dev16->isParamLoaded());
        EXPECT_FALSE(surfaceEnabled());
        EXPECT_EQ(indicator(), QStringLiteral("DEVICE DISCONNECTED"));

        // The fault is used up: the reload reads the image and then the block again.
        const size_t before = amp->requestLog().size();
        ASSERT_TRUE(chooseReload());
        auto askedAgain = [&] {
            const auto log = amp->requestLog();
            for (size_t i = before; i < log.size(); ++i)
                if (log[i].command == c.cmd)
                    return true;
            return false;
        };
        ASSERT_TRUE(TestEnv::waitFor([&] {
            return askedAgain() && !dev16->transfer()->pending(CmdCode(c.cmd)) && surfaceEnabled();
        }, 20000));
        QTest::qWait(Timing::ms(2000));
        EXPECT_EQ(indicator(), QStringLiteral("DEVICE CONNECTED"));
        EXPECT_EQ(failed.count(), 1);
    }
}

TEST_F(LoadTest, AnUnansweredDeviceInformationIsReportedAndReloadReadsItAgain)
{
    buildWith([](StandinAmp& a) { a.addFault({StandinFault::Silence, CmdReadDevInfo, 0, 3, 0}); });
    QSignalSpy failed(dev16.get(), &DSPDevice::loadFailed);
    QSignalSpy changed(manager.get(), &DevManager::DspDevChanged);
    ASSERT_TRUE(waitFailed(failed));
    EXPECT_GE(loadPrompt.lastIndexOf(QStringLiteral("show:") + kDevInfoFailed), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(dev16->isDevInfoLoaded());

    QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
    ASSERT_TRUE(chooseReload());
    ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000));
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(dev16->isParamLoaded());
}

TEST_F(LoadTest, TheIndicatorSaysConnectedOnlyOverLoadedValues)
{
    buildWith([](StandinAmp& a) { a.setLatencyUs(2000); });
    QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
    // Open, identified and loading: the values on screen are not the amplifier's yet.
    ASSERT_TRUE(TestEnv::waitFor([&] { return dev16->transfer()->pending(CmdReadParams) != nullptr; }, 20000));
    EXPECT_TRUE(dev16->isOpen());
    EXPECT_EQ(indicator(), QStringLiteral("DEVICE DISCONNECTED"));
    EXPECT_FALSE(surfaceEnabled());
    ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000));
    EXPECT_EQ(indicator(), QStringLiteral("DEVICE CONNECTED"));
    EXPECT_TRUE(surfaceEnabled());
}

TEST_F(LoadTest, AnUnplugDuringTheLoadClosesItsProgressNotice)
{
    buildWith([](StandinAmp& a) { a.setLatencyUs(2000); });
    ASSERT_TRUE(TestEnv::waitFor([&] { return loadPrompt.lastIndexOf(QStringLiteral("show:Loading ... ")) >= 0; }, 20000));
    amp->unplug();
    ASSERT_TRUE(TestEnv::waitFor([&] { return !dev16->isOpen(); }, 20000));
    const int progress = loadPrompt.lastIndexOf(QStringLiteral("show:Loading ... "));
    EXPECT_TRUE(TestEnv::waitFor([&] { return loadPrompt.lastIndexOf(QStringLiteral("close")) > progress; }, 5000));
    // An unplug is not reported as a failed load.
    QTest::qWait(Timing::ms(3000));
    EXPECT_LT(loadPrompt.lastIndexOf(QStringLiteral("show:") + kParamsFailed), 0);
    EXPECT_EQ(indicator(), QStringLiteral("DEVICE DISCONNECTED"));
}

#pragma once

#include "common/rootfixture.h"
#include "common/testenv.h"

#include "core/configmanger.h"
#include "core/userprompt.h"
#include "device/devmanager.h"
#include "device/i16o16param.h"
#include "device/i8o12param.h"
#include "model/datamanager.h"
#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "ui/shell/homepage.h"
#include "ui/shell/mainpanel.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/titlebar.h"
#include "ui/shell/wndtitlebar.h"
#include "usb/hidwatcher.h"
#include "widgets/appmetrics.h"

#include <QButtonGroup>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

// Records what the windows tell the user and answers questions from a script.
class RecordingPrompt : public UserPrompt
{
public:
    void showNotice(const QString& text, const QString& title, bool) override
    {
        notices << title + QLatin1Char('|') + text;
    }
    void closeNotice() override {}
    void closeNoticeAfter(int) override {}
    bool askQuestion(const QString& text) override
    {
        questions << text;
        return answer;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFileNames(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(const QString&, const QString&) override { return {}; }

    QStringList notices;
    QStringList questions;
    bool answer = false;
};

// The program's objects as start-up builds them (device manager, watcher, both device
// objects, data manager, main panel and window) over a stand-in amplifier.
class UiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigManger::createInstance(nullptr);
        ConfigManger::instance()->setDebugMode(false);
        AppMetrics::setRatios(1.0, 1.0, 1.0);
        MainWindow::setQuitFunction([this] { ++quits; });
        // The graph's transport and user are installed now (again after a TearDown), so a
        // derived fixture's SetUp may put another user in their place.
        root.buildDevices(0);
    }

    void TearDown() override
    {
        window.reset();
        root.shutDown();
        if (amp)
            backend.removeAmp(amp.get());
        amp.reset();
        MainWindow::setQuitFunction(nullptr);
        ConfigManger::instance()->setDebugMode(false);
    }

    // Puts an amplifier with this identity on the bus (none with withAmp false), builds the
    // objects and, with an amplifier, waits until its parameter image is loaded.
    // presenceMask >= 0 sets the amplifier's scene positions first.
    void build(const StandinConfig& config = StandinConfig::for16x16(), bool withAmp = true,
               int presenceMask = -1)
    {
        if (withAmp) {
            amp = std::make_unique<StandinAmp>(config);
            if (presenceMask >= 0)
                amp->setPresenceMask(quint32(presenceMask));
            backend.addAmp(amp.get());
        }
        root.buildDevices();
        root.buildDataManager();
        window.reset(MainWindow::create());
        QObject::connect(window.get(), &MainWindow::windowRatioComputed,
                         [](double x, double y, double m) { AppMetrics::setRatios(x, y, m); });
        if (withAmp) {
            QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
            ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000));
        }
    }

    bool settle() { return TestEnv::waitFor([&] { return dev16->queuedCount() == 0; }, 20000); }

    TitleBar* titleBar() const { return window->wndTitleBar()->titleBar(); }
    HomePage* home() const { return window->mainPanel()->homePage(); }

    RecordingPrompt prompt;
    StandinBackend backend;
    std::unique_ptr<StandinAmp> amp;
    TAVO_TEST_GRAPH(&backend, &prompt);
    std::unique_ptr<MainWindow> window;
    int quits = 0;
};

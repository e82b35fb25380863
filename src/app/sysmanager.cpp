#include "app/sysmanager.h"

#include "core/logging.h"
#include "core/configmanger.h"
#include "core/devicelock.h"
#include "app/qsingleapplication.h"
#include "app/translation.h"
#include "device/devmanager.h"
#include "model/datamanager.h"
#include "scenes/sceneflows.h"
#include "root/approot.h"
#include "ui/shell/mainpanel.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/newkeycontrol.h"
#include "ui/scenes/sceneprompt.h"
#include "ui/shell/titlebar.h"
#include "ui/shell/wndtitlebar.h"
#include "protocol/ucharbuffer.h"
#include "widgets/appmetrics.h"
#include "ui/shell/startpanel.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

namespace {
SysManager* g_manager = nullptr;
DemoOptions g_demo;

} // namespace

SysManager* SysManager::instance() { return g_manager; }

void SysManager::setDemo(const DemoOptions& demo) { g_demo = demo; }

DemoFamily SysManager::demoFamily() { return g_demo.family; }

QString SysManager::loadStyleSheets()
{
    QString sheet;
    for (const char* path : {"://styles/common.qss", "://styles/panels.qss"}) {
        QFile f(QString::fromLatin1(path));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qCWarning(lcApp, "SysManager: style sheet %s missing", path);
            continue;
        }
        sheet += QString::fromUtf8(f.readAll());
        sheet += QLatin1Char('\n');
    }
    return sheet;
}

SysManager::SysManager(QObject* parent)
    : QObject(parent)
{
    g_manager = this;

    // 1. The byte buffer of the USB link crosses threads in queued signals.
    qRegisterMetaType<UCharBuffer>("UCharBuffer");

    // 2. Style: both sheets, in order, as the application's style sheet.
    qApp->setStyleSheet(loadStyleSheets());

    // 3. Application font (kept here, not set on the application); the family gets its
    //    CJK substitutions so Chinese renders where the Windows font does not exist.
    QFont appFont(QStringLiteral("微软雅黑"));
    appFont.setPixelSize(14);
    AppMetrics::setApplicationFont(appFont);

    // 4. The object graph: notices, questions, file choosers and the scene dialogs of the
    //    device and scene flows use the real dialogs from here on; in demo mode the
    //    stand-in amplifier becomes the transport first, so the watcher (vendor 0x2018)
    //    announces its arrival; otherwise only hidapi is used. Then the device manager and
    //    the watcher, before the device objects, which connect to it.
    AppRoot::Settings settings;
    settings.ownedPrompt = std::make_shared<ScenePrompt>();
    if (g_demo.family != DemoFamily::None) {
        settings.demo.family = g_demo.family == DemoFamily::I8O12 ? QStringLiteral("8x12") : QStringLiteral("16x16");
        settings.demo.productId = g_demo.productId;
        settings.demo.productCode = g_demo.productCode;
        settings.demo.reset = g_demo.reset;
    }
    m_root = std::make_unique<AppRoot>(std::move(settings));
    if (!m_root->demoError().isEmpty())
        qCWarning(lcApp) << "the demo amplifier's state" << m_root->demoError();
    DevManager* devManager = m_root->manager.get();

    // 5. Settings, and the scene flows that the File menu, the panels and the shell run.
    ConfigManger::createInstance(this);
    SceneFlows::createInstance(this);

    // 6. The window and the command line never hold one amplifier at the same time.
    DeviceLock::setDirectory(DeviceLock::defaultDirectory(g_demo.family != DemoFamily::None));

    // 7. Device objects: the 8x12 object first, then the 16x16 object, which becomes the
    //    current device.
    m_root->buildDevices();

    // 8. DataManager; it connects its setStoredEQType to ConfigManger::eqTypeLoaded itself
    //    (once).
    m_root->buildDataManager();

    // 12. Translator for the stored language. Installed before any window exists, so the
    //     start panel comes up in its language and no window is translated twice.
    loadTranslator();

    // 14. Start panel, shown: the first window. The main window (steps 9 to 13) is not
    //     needed to see it; it is built as soon as the panel has been painted, or at once
    //     when it is asked for earlier.
    StartPanel* panel = StartPanel::instance();
    if (auto* app = qobject_cast<QSingleApplication*>(QCoreApplication::instance()))
        app->setStartWindow(panel);
    panel->installEventFilter(this);
    QTimer::singleShot(kMainWindowLatestMs, this, &SysManager::buildMainWindow);

    // 15. DevManager's DspDevChanged() and DspDevDataError() to showMainWindows().
    connect(devManager, &DevManager::DspDevChanged, this, &SysManager::showMainWindows);
    connect(devManager, &DevManager::DspDevDataError, this, &SysManager::showMainWindows);
}

bool SysManager::eventFilter(QObject* watched, QEvent* event)
{
    // The start panel's first paint: build the main window right after it is on screen.
    if (event->type() == QEvent::Paint && watched == StartPanel::current()) {
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &SysManager::buildMainWindow, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void SysManager::buildMainWindow()
{
    if (m_windowBuilt)
        return;
    m_windowBuilt = true;
    // 9. MainPanel and MainWindow; the window registers itself with setMainWindow().
    MainWindow* window = MainWindow::create();
    connect(window, &MainWindow::windowRatioComputed, this, &SysManager::setWindowRatio);
    connect(this, &SysManager::windowRatioChanged, window->mainPanel(), &MainPanel::resizeContents);
    connect(this, &SysManager::windowRatioChanged, window->wndTitleBar(),
            &WndTitleBar::resizeContents);
    TitleBar::setLanguageSwitcher([this](int lang) { setLanguage(lang); });
    m_ownWindow = window;
    setMainWindow(window);
    window->showCentered();

    // 10. Keyboard controller: its lists hold the main window as it stands now.
    if (!NewKeyControl::instance())
        new NewKeyControl(this);

    // 11. Tell the main panel the main window's current page type.
    window->mainPanel()->doCurrentPageChanged(window->currentPageType());

    // 13. Hide the main window, unless it was asked for meanwhile.
    if (!m_showRequested)
        window->hide();
}

SysManager::~SysManager()
{
    TitleBar::setLanguageSwitcher(nullptr);
    delete m_ownWindow;
    // The amplifier is closed and every object of the graph is gone before the program
    // ends (the demo amplifier last, kept in its state file).
    m_root.reset();
    if (g_manager == this)
        g_manager = nullptr;
}

QFont SysManager::font() const { return AppMetrics::applicationFont(); }

double SysManager::ratioX() const { return AppMetrics::ratioX(); }
double SysManager::ratioY() const { return AppMetrics::ratioY(); }
double SysManager::ratioMin() const { return AppMetrics::ratioMin(); }

void SysManager::setWindowRatio(double x, double y, double min)
{
    if (AppMetrics::setRatios(x, y, min))
        emit windowRatioChanged();
}

void SysManager::setLanguage(int lang)
{
    if (ConfigManger* cfg = ConfigManger::instance())
        cfg->setLanguage(lang);
    loadTranslator();
}

void SysManager::loadTranslator()
{
    ConfigManger* cfg = ConfigManger::instance();
    Translation::install(cfg ? cfg->language() : 0);
}

void SysManager::setMainWindow(QWidget* window)
{
    m_mainWindow = window;
    if (auto* app = qobject_cast<QSingleApplication*>(QCoreApplication::instance()))
        app->setMainWindow(window);
}

void SysManager::showMainWindows()
{
    m_showRequested = true;
    buildMainWindow();
    if (m_mainWindow)
        m_mainWindow->setVisible(true);
}

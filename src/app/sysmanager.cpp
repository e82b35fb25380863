#include "app/sysmanager.h"

#include "app/configmanger.h"
#include "app/qsingleapplication.h"
#include "app/translation.h"
#include "usb/ucharbuffer.h"
#include "widgets/appmetrics.h"
#include "widgets/dialogprompt.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

namespace {
SysManager* g_manager = nullptr;
DemoFamily g_demo = DemoFamily::None;
} // namespace

SysManager* SysManager::instance() { return g_manager; }

void SysManager::setDemoFamily(DemoFamily family) { g_demo = family; }

DemoFamily SysManager::demoFamily() { return g_demo; }

QString SysManager::loadStyleSheets()
{
    QString sheet;
    for (const char* path : {"://styles/common.qss", "://styles/panels.qss"}) {
        QFile f(QString::fromLatin1(path));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qWarning("SysManager: style sheet %s missing", path);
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

    // Notices, questions and file choosers of the device and scene flows use the real
    // dialogs from here on.
    m_prompt = std::make_unique<DialogPrompt>();
    UserPrompt::setInstance(m_prompt.get());

    // 4. Device manager.
    //    (device manager: created here once it exists)

    // 5. Settings.
    ConfigManger::createInstance(this);

    // 6. HidWatcher for vendor 0x2018; before the device objects, which connect to it.
    //    (HidWatcher: created here once it exists)

    // 7. Device objects: the 8x12 object first, then the 16x16 object, which becomes the
    //    current device. With demoFamily() set, the stand-in amplifier of that family is
    //    the transport instead of hidapi.
    //    (I8O12Param, I16O16Param: created here once they exist)

    // 8. DataManager, parent this; its setEQType is connected to
    //    ConfigManger::eqTypeLoaded.
    //    (DataManager: created here once it exists)

    // 9. MainPanel and MainWindow; the window registers itself with setMainWindow().
    //    (MainPanel, MainWindow: created here once they exist)

    // 10. Keyboard controller.
    //    (NewKeyControl: created here once it exists)

    // 11. Tell the main panel the main window's current page type.
    //    (MainPanel::doCurrentPageChanged: called here once both exist)

    // 12. Translator for the stored language.
    loadTranslator();

    // 13. Hide the main window.
    if (m_mainWindow)
        m_mainWindow->hide();

    // 14. Start panel, shown.
    //    (StartPanel: created and shown here once it exists)

    // 15. DevManager's DspDevChanged() and DspDevDataError() to showMainWindows().
    //    (connected here once the device manager exists)
}

SysManager::~SysManager()
{
    if (UserPrompt::instance() == m_prompt.get())
        UserPrompt::setInstance(nullptr);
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
    if (m_mainWindow)
        m_mainWindow->setVisible(true);
}

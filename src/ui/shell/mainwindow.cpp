#include "ui/shell/mainwindow.h"

#include "core/configmanger.h"
#include "core/flowguard.h"
#include "core/userprompt.h"
#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "ui/shell/mainpanel.h"
#include "ui/shell/titlebar.h"
#include "ui/shell/wndtitlebar.h"
#include "ui/shell/startpanel.h"
#include "widgets/msgbox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

MainWindow* g_window = nullptr;

std::function<void()>& quitFunction()
{
    static std::function<void()> fn;
    return fn;
}

QString& screenshotPath()
{
    static QString path;
    return path;
}

} // namespace

void MainWindow::setQuitFunction(std::function<void()> quit) { quitFunction() = std::move(quit); }

MainWindow* MainWindow::instance() { return g_window; }

MainWindow* MainWindow::create()
{
    if (MainPanel::instance() && g_window)
        return g_window;
    // A panel made before the window is taken into it; otherwise the window makes its own.
    auto* window = new MainWindow(MainPanel::instance());
    MainPanel* panel = window->mainPanel();
    connect(window, &MainWindow::currentPageChanged, panel, &MainPanel::doCurrentPageChanged);
    QSize available;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        available = screen->availableGeometry().size();
    window->setFixedSize(fittedSize(available));
    return window;
}

QSize MainWindow::fittedSize(const QSize& available)
{
    const QSize design(1198, 750);
    const qint64 w = available.width();
    const qint64 h = available.height();
    if (w <= 0 || h <= 0 || (w >= design.width() && h >= design.height()))
        return design;
    // The side with less room sets the factor; the other follows, truncated.
    QSize size;
    if (w * design.height() >= h * design.width())
        size = QSize(int(design.width() * h / design.height()), int(h));
    else
        size = QSize(int(w), int(design.height() * w / design.width()));
    // A screen too small to hold a usable window still gets one, larger than the screen.
    if (size.width() < design.width() / 2)
        size = design / 2;
    return size;
}

MainWindow::MainWindow(MainPanel* panel, QWidget* parent)
    : QFrame(parent, Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint)
    , m_panel(panel)
{
    setObjectName(QStringLiteral("MainWindow"));
    if (!g_window)
        g_window = this;
    m_typed.reserve(128);
    // Made here, under the window, rather than moved into it: a move makes the style sheet
    // go over the whole panel again.
    if (!m_panel)
        m_panel = new MainPanel(this);

    m_titleBar = new WndTitleBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar, 0);
    layout->addWidget(m_panel, 1);

    connect(m_titleBar, &WndTitleBar::currentPageChanged, this, &MainWindow::currentPageChanged);

    DevManager* manager = DevManager::instance();
    for (int family : {0, 1}) {
        if (DSPDevice* dev = manager->device(family)) {
            connect(dev, &DSPDevice::dspParamLoaded, m_panel, &MainPanel::syncDisplay);
            connect(dev, &DSPDevice::dspParamLoaded, this, &MainWindow::doDspParamLoaded);
            // Values that are not (or no longer) the amplifier's are not edited.
            connect(dev, &DSPDevice::loadFailed, this, &MainWindow::doLoadStateChanged);
            connect(dev, &DSPDevice::connectStateChanged, this, &MainWindow::doLoadStateChanged);
        }
    }
    connect(manager, &DevManager::DspDevChanged, this, &MainWindow::doDspDevChanged);
    connect(manager, &DevManager::DspDevDataError, this, &MainWindow::doDspDevDataError);
    if (ConfigManger* cfg = ConfigManger::instance())
        connect(cfg, &ConfigManger::debugModeChanged, this, &MainWindow::updateVersion);

    if (ConfigManger* cfg = ConfigManger::instance())
        m_titleBar->showDebugMark(cfg->debugMode());
}

MainWindow::~MainWindow()
{
    if (g_window == this)
        g_window = nullptr;
}

void MainWindow::showCentered()
{
    QRect area;
    if (QWidget* p = parentWidget())
        area = p->geometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    int x = area.x() + (area.width() - width()) / 2;
    int y = area.y() + (area.height() - height()) / 2;
    move(qMax(0, x), qMax(0, y));
    show();
}

int MainWindow::currentPageType() const { return m_titleBar->titleBar()->currentPageType(); }

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const double rx = width() / 1169.0;
    const double ry = height() / 750.0;
    const double rmin = rx < ry ? rx : ry;
    emit windowRatioComputed(rx, ry, rmin);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key >= 0x41 && key <= 0x5a)
        m_typed.append(QChar(key + 32));

    ConfigManger* cfg = ConfigManger::instance();
    if (m_typed.contains(QLatin1String("plonk"))) {
        if (cfg)
            cfg->setDebugMode(true);
        m_titleBar->showDebugMark(true);
        m_typed.clear();
    } else if (m_typed.contains(QLatin1Char('q'))) {
        if (cfg)
            cfg->setDebugMode(false);
        m_titleBar->showDebugMark(false);
        m_typed.clear();
    }
    if (m_typed.size() >= 128)
        m_typed.clear();
    QFrame::keyPressEvent(event);
}

void MainWindow::setSurfaceEnabled(bool enabled)
{
    m_panel->setEnabled(enabled);
    m_titleBar->titleBar()->setControlsEnabled(enabled);
}

void MainWindow::doLoadStateChanged()
{
    DSPDevice* dev = currentDevice();
    if (dev && dev->isOpen() && !dev->isParamLoaded())
        setSurfaceEnabled(false);
}

void MainWindow::updateVersion()
{
    // An open amplifier whose values have not been loaded (or whose load failed): nothing
    // is edited until a load succeeds.
    if (DSPDevice* open = currentDevice(); open && open->isOpen() && !open->isParamLoaded()) {
        setSurfaceEnabled(false);
        return;
    }
    ConfigManger* cfg = ConfigManger::instance();
    if (cfg && cfg->debugMode()) {
        setSurfaceEnabled(true);
        return;
    }
    DSPDevice* dev = currentDevice();
    const bool supported = (dev && DevManager::instance()->isSupportedProductCode(dev->productCode()))
        || DevManager::instance()->isModelAccepted();
    // An amplifier that has just identified itself reports its product code with the
    // parameter image, which follows shortly: until then the model is not known, so the
    // surface stays disabled without a warning and the check runs again after the load.
    if (!supported && m_modelPending && dev && dev->isOpen()) {
        setSurfaceEnabled(false);
        return;
    }
    setSurfaceEnabled(supported);
    if (!supported)
        showNotice(tr("Equipment mismatch"), tr("Tips"), true);
}

void MainWindow::doDspDevChanged()
{
    DSPDevice* dev = currentDevice();
    m_modelPending = dev && dev->isOpen();
    updateVersion();
}

void MainWindow::doDspParamLoaded()
{
    m_modelPending = false;
    StartPanel* start = StartPanel::current();
    if (!(start && start->isVisible()))
        updateVersion();
    scheduleScreenshot();
}

void MainWindow::doDspDevDataError() { setSurfaceEnabled(false); }

// Closing (the close button, the window manager, Alt+F4, the taskbar): on the 8x12 model
// with product ID 0x0102 whose scene differs from the saved one, the user may save it into a
// position first; without saving, the program ends only after a confirmed question.
bool MainWindow::confirmClose()
{
    DSPDevice* dev = currentDevice();
    if (!(dev && dev->productId() == 0x0102 && dev->isModified()))
        return true;
    FlowGuard guard("saveOnClose");
    if (!guard.acquired()) {
        showFlowBusyNotice();
        return false;
    }
    const int pos = chooseScenePosition(tr("Save to scene ..."), 1);
    if (pos >= 0)
        return dev->saveCurrentToScene(pos);
    return askQuestion(tr("The scene has not been saved. If you exit, you will lose the "
                          "current scene data. Do you want to exit?"));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A scene flow, an upgrade or a reset is waiting on the device: close once it has ended,
    // never in the middle of its transfer.
    if (FlowGuard::isBusy()) {
        event->ignore();
        if (!m_closePending) {
            m_closePending = true;
            auto* poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, [this, poll] {
                if (FlowGuard::isBusy())
                    return;
                poll->deleteLater();
                m_closePending = false;
                close();
            });
            poll->start(100);
        }
        return;
    }
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
    if (quitFunction())
        quitFunction()();
    else
        QCoreApplication::quit();
}

void MainWindow::setScreenshotPath(const QString& path) { screenshotPath() = path; }

QString MainWindow::stateReport() const
{
    const auto* indicator = findChild<QPushButton*>(QStringLiteral("DeviceState"));
    QString notice = QStringLiteral("none");
    if (MsgBox* box = MsgBox::current(); box && box->window()->isVisible())
        notice = box->text();
    return QStringLiteral("indicator=%1; surface=%2; notice=%3")
        .arg(indicator ? indicator->text() : QString(),
             m_panel->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"), notice);
}

// With a screenshot path set, the window writes a picture of itself to that file a moment
// after the first parameter load and ends the program (for end-to-end checks).
void MainWindow::scheduleScreenshot()
{
    const QString path = screenshotPath();
    if (path.isEmpty() || m_screenshotDone)
        return;
    m_screenshotDone = true;
    QTimer::singleShot(1500, this, [this, path] {
        fprintf(stderr, "tavo: state: %s\n", qPrintable(stateReport()));
        const bool ok = isVisible() && grab().save(path, "PNG");
        fprintf(stderr, "tavo: main window %s, screenshot %s: %s\n",
                isVisible() ? "shown" : "hidden", qPrintable(path), ok ? "written" : "failed");
        // What the window was loaded from, for the end-to-end checks.
        DevManager* devices = DevManager::instance();
        DSPDevice* dev = currentDevice();
        fprintf(stderr, "tavo: loaded %s, %d outputs, %d inputs, controls %s\n",
                dev ? qPrintable(dev->versionText()) : "no device", devices->outputCount(),
                devices->firstInputCount(), m_panel && m_panel->isEnabled() ? "enabled" : "disabled");
        fflush(stderr);
        QCoreApplication::exit(ok ? 0 : 3);
    });
}

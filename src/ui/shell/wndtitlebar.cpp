/*
 * Builds the frameless main window's title bar row and lets it act as the window frame: its
 * buttons minimize, toggle maximize and close the window, and left presses move it. A press first
 * asks the platform to run the move itself. Only when that is refused are the press offsets kept
 * in m_pressX/m_pressY and followed in mouseMoveEvent, with (0,0) meaning no drag is in progress.
 * Sizes come from AppMetrics, and resizeContents reapplies them down to the inner TitleBar.
 */
#include "ui/shell/wndtitlebar.h"

#include "ui/shell/titlebar.h"
#include "widgets/appmetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QWindow>

WndTitleBar::WndTitleBar(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("WndTitleBar"));

    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("TitleLogo"));
    m_titleBar = new TitleBar(this);
    m_debugLabel = new QLabel(this);
    m_debugLabel->setObjectName(QStringLiteral("DebugMark"));
    QPalette pal = m_debugLabel->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_debugLabel->setPalette(pal);

    auto windowButton = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    m_minimize = windowButton("MinimizeButton");
    m_maximize = windowButton("MaximizeButton");
    m_maximize->setCheckable(true);
    m_close = windowButton("CloseButton");

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_logo, 0);
    layout->addWidget(m_titleBar, 1);
    layout->addWidget(m_debugLabel);
    layout->addWidget(m_minimize);
    layout->addWidget(m_maximize);
    layout->addWidget(m_close);

    // The inner bar's page changes are passed on, so the window needs to connect only to this
    // object.
    connect(m_titleBar, &TitleBar::currentPageChanged, this, &WndTitleBar::currentPageChanged);
    connect(m_minimize, &QPushButton::clicked, this, &WndTitleBar::minimizeWindow);
    connect(m_maximize, &QPushButton::clicked, this, &WndTitleBar::maximizeWindow);
    connect(m_close, &QPushButton::clicked, this, &WndTitleBar::closeWindow);

    // Sizes are applied once here; calling resizeContents again reapplies them after the metrics
    // change.
    resizeContents();
}

void WndTitleBar::resizeContents()
{
    setFixedHeight(AppMetrics::sy(48));
    m_logo->setMinimumWidth(AppMetrics::sy(176));
    const int side = AppMetrics::sx(23);
    for (QPushButton* b : {m_minimize, m_maximize, m_close}) {
        b->setFixedSize(side, side);
        b->setIconSize(QSize(side, side));
    }
    layout()->setContentsMargins(0, 0, AppMetrics::sx(5), 0);
    m_titleBar->resizeContents();
}

void WndTitleBar::showDebugMark(bool on)
{
    m_debugLabel->setText(on ? tr("Debug") : QString());
}

QString WndTitleBar::debugMark() const { return m_debugLabel->text(); }

// Closing runs through the window's close event, so the window manager's close, Alt+F4 and
// the taskbar ask the same unsaved-scene question as this button.
void WndTitleBar::closeWindow() { window()->close(); }

void WndTitleBar::maximizeWindow()
{
    QWidget* w = window();
    // The button's checked state is set explicitly because a double-click also comes through here,
    // not only a click on the button.
    if (w->isMaximized()) {
        w->showNormal();
        m_maximize->setChecked(false);
    } else {
        w->showMaximized();
        m_maximize->setChecked(true);
    }
}

void WndTitleBar::minimizeWindow() { window()->showMinimized(); }

void WndTitleBar::mousePressEvent(QMouseEvent* event)
{
    // A maximized window is never dragged; its press falls through to the offset path, which
    // mouseMoveEvent then ignores.
    if (event->button() == Qt::LeftButton && !window()->isMaximized()) {
        // Window systems that place windows themselves (X11 with most window managers,
        // Wayland) move a frameless window only when asked to take over the drag.
        QWindow* handle = window()->windowHandle();
        if (handle && handle->startSystemMove()) {
            // Zeroed so that mouseMoveEvent does not also move the window while the system drag
            // runs.
            m_pressX = m_pressY = 0;
            event->accept();
            return;
        }
    }
    // The offset is taken relative to the window's top-left corner. A press at (30,10) followed by
    // a cursor at global (530,210) moves the window to (500,200).
    const QPoint p = mapTo(window(), event->position().toPoint());
    m_pressX = p.x();
    m_pressY = p.y();
    QFrame::mousePressEvent(event);
}

void WndTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* w = window();
    if (!w->isMaximized() && (m_pressX != 0 || m_pressY != 0)) {
        const QPoint g = event->globalPosition().toPoint();
        w->move(g.x() - m_pressX, g.y() - m_pressY);
    }
    QFrame::mouseMoveEvent(event);
}

void WndTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressX = m_pressY = 0;
    QFrame::mouseReleaseEvent(event);
}

void WndTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double-click anywhere on the bar toggles maximized state, the same as the maximize button.
    maximizeWindow();
    QFrame::mouseDoubleClickEvent(event);
}

#include "app/qsingleapplication.h"

#include "app/instanceguard.h"
#include "app/sliderfocuslook.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

QSingleApplication::QSingleApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("TAVO"));

    // The guard is created for the question too; a second instance drops it at once and
    // never listens or takes the lock.
    auto* guard = new InstanceGuard(applicationName(), QString(), this);
    if (guard->otherInstanceAnswers(500)) {
        m_running = true;
        delete guard;
        return;
    }
    m_guard = guard;
    connect(m_guard, &InstanceGuard::newConnection, this, &QSingleApplication::newLocalConnection);
    connect(this, &QApplication::focusChanged, this, &QSingleApplication::doFocusChanged);
    m_guard->listen();
}

QSingleApplication::~QSingleApplication() = default;

void QSingleApplication::newLocalConnection()
{
    if (m_guard && m_guard->server()) {
        while (QLocalSocket* s = m_guard->server()->nextPendingConnection())
            delete s;
    }
    if (m_mainWindow) {
        m_mainWindow->showNormal();
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    }
}

void QSingleApplication::doFocusChanged(QWidget* old, QWidget* now)
{
    SliderFocusLook::apply(old, now);
}

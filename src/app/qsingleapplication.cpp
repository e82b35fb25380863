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
    // An instance that holds the per-user lock runs even when it did not answer in time
    // (busy, or its socket was removed): this start warns and quits all the same, so two
    // instances never compete for one amplifier.
    if (guard->otherInstanceAnswers(500) || (!guard->acquireLock() && guard->lockHeldElsewhere())) {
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
    QWidget* front = nullptr;
    if (m_startWindow && m_startWindow->isVisible())
        front = m_startWindow;
    else if (m_mainWindow && m_mainWindow->isVisible())   // minimized counts as shown
        front = m_mainWindow;
    if (!front)
        return;
    front->showNormal();
    front->raise();
    front->activateWindow();
}

void QSingleApplication::doFocusChanged(QWidget* old, QWidget* now)
{
    SliderFocusLook::apply(old, now);
}

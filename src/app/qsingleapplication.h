#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

class InstanceGuard;


// The application object of the program. It makes sure only one instance runs per user
// login: at construction it asks over the single-instance channel whether an instance
// already runs; if so, isRunning() is true and the process should only warn and quit
// (DelayCloser). Otherwise it owns the channel and raises the main window whenever a later
// start knocks.
class QSingleApplication : public QApplication
{
    Q_OBJECT
public:
    QSingleApplication(int& argc, char** argv);
    ~QSingleApplication() override;

    // True when another instance was running at construction.
    bool isRunning() const { return m_running; }

    // The window to bring to the front when another start knocks.
    void setMainWindow(QWidget* window) { m_mainWindow = window; }
    QWidget* mainWindow() const { return m_mainWindow; }

    // The channel of the first instance (null in a second instance).
    InstanceGuard* guard() const { return m_guard; }

public slots:
    void newLocalConnection();
    void doFocusChanged(QWidget* old, QWidget* now);

private:
    InstanceGuard* m_guard = nullptr;
    bool m_running = false;
    QPointer<QWidget> m_mainWindow;
};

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

    // The windows a later start brings to the front: the start panel while it is visible,
    // otherwise the main window, but only once the program has shown it (a hidden main
    // window has not passed the start panel or the model check yet and stays hidden).
    void setMainWindow(QWidget* window) { m_mainWindow = window; }
    QWidget* mainWindow() const { return m_mainWindow; }
    void setStartWindow(QWidget* window) { m_startWindow = window; }
    QWidget* startWindow() const { return m_startWindow; }

    // The channel of the first instance (null in a second instance).
    InstanceGuard* guard() const { return m_guard; }

public slots:
    void newLocalConnection();
    void doFocusChanged(QWidget* old, QWidget* now);

private:
    InstanceGuard* m_guard = nullptr;
    bool m_running = false;
    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_startWindow;
};

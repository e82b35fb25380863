// A stand-in for the program in the single-instance test: the real application object and
// second-instance path, with plain windows in place of the start panel and the main window.
// Argument (first instance): "panel" - the start panel is up (minimized), the main window
// hidden behind it; "main" - the start panel is gone and the main window was shown, then
// minimized. Reports on stdout:
//   first instance:  "listening|<server name>|<1 when listening>", then after a knock
//                    "raised|panel=<0/1>|main=<0/1>" (each window visible and not minimized)
//   second instance: "warning|<title>|<text>|modal=<0/1>" for the box it answers with OK
#include "app/delaycloser.h"
#include "app/instanceguard.h"
#include "app/qsingleapplication.h"

#include <QAbstractButton>
#include <QLocalServer>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

bool upFront(const QWidget& w) { return w.isVisible() && !w.isMinimized(); }
} // namespace

int main(int argc, char** argv)
{
    QSingleApplication app(argc, argv);
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });   // never hang a test

    if (app.isRunning()) {
        // Answers the warning as a user would, once it is up.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            say(QStringLiteral("warning|%1|%2|modal=%3")
                    .arg(box->windowTitle(), box->text())
                    .arg(box->isModal() ? 1 : 0));
            box->button(QMessageBox::Ok)->click();
        });
        answer.start(10);
        DelayCloser closer;
        return app.exec();
    }

    const QString mode = app.arguments().value(1);
    QWidget panel;
    QWidget window;
    app.setStartWindow(&panel);
    app.setMainWindow(&window);
    if (mode == QLatin1String("main")) {
        window.show();
        window.showMinimized();
    } else {
        panel.show();
        panel.showMinimized();
    }
    say(QStringLiteral("listening|%1|%2")
            .arg(app.guard()->serverName())
            .arg(app.guard()->server() && app.guard()->server()->isListening() ? 1 : 0));
    QObject::connect(app.guard(), &InstanceGuard::newConnection, &app, [&] {
        // After the application's own handling of the knock.
        QTimer::singleShot(50, &app, [&] {
            say(QStringLiteral("raised|panel=%1|main=%2").arg(upFront(panel) ? 1 : 0).arg(upFront(window) ? 1 : 0));
            QCoreApplication::quit();
        });
    });
    return app.exec();
}

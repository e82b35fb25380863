// A stand-in for the program in the single-instance test: the real application object and
// second-instance path, with a plain window in place of the main window. Reports on stdout:
//   first instance:  "listening|<server name>|<1 when listening>", later "raised"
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

    QWidget window;   // hidden, as the main window is behind the start panel
    app.setMainWindow(&window);
    say(QStringLiteral("listening|%1|%2")
            .arg(app.guard()->serverName())
            .arg(app.guard()->server() && app.guard()->server()->isListening() ? 1 : 0));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.isVisible() && !window.isMinimized()) {
            say(QStringLiteral("raised"));
            QCoreApplication::quit();
        }
    });
    poll.start(10);
    return app.exec();
}

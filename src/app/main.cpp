#include "app/commandline.h"
#include "app/delaycloser.h"
#include "app/desktopidentity.h"
#include "app/qsingleapplication.h"
#include "app/startpage.h"
#include "app/sysmanager.h"
#include "core/logging.h"
#include "ui/shell/aboutdialog.h"
#include "ui/shell/mainwindow.h"

#include <QStringList>
#include <cstdio>

namespace {

// Whether Qt has somewhere to show the window: an X or Wayland display, or a platform chosen
// on purpose (QT_QPA_PLATFORM, -platform).
bool hasDisplay(const QStringList& arguments)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    for (const QString& a : arguments)
        if (a == QLatin1String("-platform") || a == QLatin1String("--platform")
            || a.startsWith(QLatin1String("-platform=")) || a.startsWith(QLatin1String("--platform=")))
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // The command line is read before the application object exists: help, version and
    // mistakes need no display and never knock on the single-instance channel.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine cl = parseCommandLine(arguments);
    switch (cl.action) {
    case CommandLine::Help:
        std::fputs(qPrintable(commandLineHelp()), stdout);
        return 0;
    case CommandLine::Version:
        std::fputs(qPrintable(versionText()), stdout);
        return 0;
    case CommandLine::Error:
        std::fprintf(stderr, "tavo: %s\n\n%s", qPrintable(cl.error), qPrintable(commandLineHelp()));
        return 2;
    case CommandLine::Run:
        break;
    }

    // Without a display Qt would end with its platform-plugin error; say what is missing.
    if (!hasDisplay(arguments)) {
        std::fputs("tavo: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set, as in an "
                   "SSH shell): start it in the desktop session, or headless with xvfb-run -a tavo\n",
                   stderr);
        return 1;
    }
    QString logError;
    if (!Logging::start(cl.verbose, cl.logFile, &logError,
                        Logging::headerLine(QStringLiteral("tavo"), AboutDialog::toolVersion(), AboutDialog::buildTime()))) {
        std::fprintf(stderr, "tavo: %s\n", qPrintable(logError));
        return 1;
    }

    QSingleApplication app(argc, argv);
    if (app.isRunning()) {
        DelayCloser closer;
        return app.exec();
    }

    DesktopIdentity::apply();
    SysManager::setDemo(cl.demo);
    MainWindow::setScreenshotPath(cl.screenshot);
    SysManager manager(&app);
    StartPage::openAfterFirstLoad(cl.page);
    return app.exec();
}

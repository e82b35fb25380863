#include "app/commandline.h"
#include "app/delaycloser.h"
#include "app/qsingleapplication.h"
#include "app/sysmanager.h"
#include "ui/shell/mainwindow.h"

#include <QStringList>
#include <cstdio>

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

    QSingleApplication app(argc, argv);
    if (app.isRunning()) {
        DelayCloser closer;
        return app.exec();
    }

    SysManager::setDemo(cl.demo);
    MainWindow::setScreenshotPath(cl.screenshot);
    SysManager manager(&app);
    return app.exec();
}

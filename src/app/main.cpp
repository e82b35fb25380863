#include "app/delaycloser.h"
#include "app/demooption.h"
#include "app/qsingleapplication.h"
#include "app/sysmanager.h"

#include <cstdio>

int main(int argc, char** argv)
{
    QSingleApplication app(argc, argv);
    if (app.isRunning()) {
        DelayCloser closer;
        return app.exec();
    }

    QStringList args = app.arguments();
    if (!args.isEmpty())
        args.removeFirst();
    SysManager::setDemoFamily(parseDemoOption(args, qgetenv("TAVO_DEMO")));
    QString demoError;
    SysManager::setDemoDevice(parseDemoDevice(args, &demoError));
    if (!demoError.isEmpty())
        fprintf(stderr, "tavo: %s\n", qPrintable(demoError));

    SysManager manager(&app);
    return app.exec();
}

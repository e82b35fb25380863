#include "app/delaycloser.h"
#include "app/demooption.h"
#include "app/qsingleapplication.h"
#include "app/sysmanager.h"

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

    SysManager manager(&app);
    return app.exec();
}

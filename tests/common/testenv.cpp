/*
 * Returns the per-user config folder that Qt reports as writable.
 */
#include "common/testenv.h"

#include <QStandardPaths>

QString TestEnv::privateHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

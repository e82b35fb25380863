#include "common/testenv.h"

#include "core/timing.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Settings and other per-user files of a test run never reach the real ones:
    // XDG folders point into a temporary home, and Qt's test mode is on.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);

    Timing::setScale(TestEnv::kTimeScale);
    Timing::setAnswerScale(TestEnv::kAnswerScale);

    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

#include "common/testenv.h"

#include "core/timing.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // Settings and other per-user files of a test run never reach the real ones:
    // XDG folders point into a temporary home, and Qt's test mode is on.
    QTemporaryDir home;

    // The offscreen platform's own screen (800 x 800) is smaller than the window, which then
    // scales itself down; the tests get a full-HD screen unless they chose one themselves.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        const QString config = home.filePath(QStringLiteral("screen.json"));
        QFile f(config);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                    R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }

    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    qputenv("XDG_STATE_HOME", (home.path() + "/state").toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);

    Timing::setScale(TestEnv::kTimeScale);
    Timing::setAnswerScale(TestEnv::kAnswerScale);

    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

#include "core/devicelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The real program, without a terminal, with a private runtime folder (its locks).
ProgramRun runTavoctl(const QStringList& args, const QString& runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.remove(QStringLiteral("TAVOCTL_DEBUG"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVOCTL_BINARY), args);
    p.closeWriteChannel();
    ProgramRun r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

class CtlProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ProgramRun run(const QStringList& args) { return runTavoctl(args, runtime.path()); }
    QTemporaryDir runtime;
};

} // namespace

TEST_F(CtlProgramTest, DemoCommandsPrintParsableJsonAndPlainData)
{
    ProgramRun r = run({"--demo", "--json", "info"});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    QJsonParseError pe;
    const QJsonObject info = QJsonDocument::fromJson(r.out.toUtf8(), &pe).object();
    ASSERT_EQ(pe.error, QJsonParseError::NoError) << qPrintable(r.out);
    EXPECT_EQ(info.value("family").toString(), "16x16");
    EXPECT_EQ(info.value("outputs").toInt(), 16);
    EXPECT_TRUE(r.err.isEmpty()) << "no traces on stderr: " << qPrintable(r.err);

    r = run({"--demo", "8x12", "--json", "list"});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const QJsonArray list = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject().value("family").toString(), "8x12");

    r = run({"--demo", "get", "out1.gain"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("0.0\n"));

    r = run({"--demo=16x16", "--json", "get", "out1.eq.1"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(QJsonDocument::fromJson(r.out.toUtf8()).object().value("out1.eq.1").isObject()) << qPrintable(r.out);

    r = run({"--demo", "set", "out1.gain=-3"});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);

    r = run({"--demo", "--json", "scene", "list"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).array().size(), 10);
}

TEST_F(CtlProgramTest, HelpVersionAndMistakes)
{
    ProgramRun r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* c : {"list", "info", "get", "set", "scene", "backup", "restore", "upgrade", "--demo", "--json"})
        EXPECT_TRUE(r.out.contains(QLatin1String(c))) << c;
    r = run({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith(QLatin1String("tavoctl "))) << qPrintable(r.out);
    for (const QStringList& args : {QStringList{}, QStringList{"nonsense"}, QStringList{"--demo", "get", "out99.gain"},
                                    QStringList{"--demo", "set", "out1.gain=3"}}) {
        SCOPED_TRACE(qPrintable(args.join(QLatin1Char(' '))));
        r = run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.startsWith(QLatin1String("tavoctl: "))) << qPrintable(r.err);
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(CtlProgramTest, AnAmplifierHeldByAnotherProgramGivesStatusFiveAndNamesTheHolder)
{
    // The folder the programs use for the demo amplifier, as the window would hold it.
    const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    DeviceLock::setDirectory(DeviceLock::defaultDirectory(true));
    {
        DeviceLock held(QStringLiteral("2018-0103"));
        ASSERT_TRUE(held.tryLock());
        const ProgramRun r = run({"--demo", "info"});
        EXPECT_EQ(r.exitCode, 5);
        EXPECT_TRUE(r.err.contains(QStringLiteral("pid %1").arg(QCoreApplication::applicationPid()))) << qPrintable(r.err);
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(run({"--demo", "info"}).exitCode, 0);
    DeviceLock::setDirectory(QString());
    if (old.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", old);
}

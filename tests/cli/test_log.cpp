#include "core/logging.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Stands in for Qt's stderr output behind the program's handler.
QStringList g_stderr;
void captureStderr(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    g_stderr << QString::fromLatin1(context.category ? context.category : "default") + QLatin1Char(' ') + message;
}

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void emitOneOfEach()
{
    qCDebug(lcUsb, "usb trace");
    qCDebug(lcDevice) << "device trace" << 7;
    const unsigned char report[] = {0x00, 0x5a, 0xff, 0x10};
    qCDebug(lcPacket).noquote() << Logging::packetLine("out", report, 4);
    qCWarning(lcModel, "model warning");
    qDebug("uncategorised trace");
}

} // namespace

TEST(Logging, QuietByDefaultVerboseOnStderrAndTheLogFileWithTimesAndPackets)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QtMessageHandler original = qInstallMessageHandler(captureStderr);
    g_stderr.clear();

    // Quiet: warnings only.
    ASSERT_TRUE(Logging::start(false, QString(), nullptr));
    EXPECT_FALSE(lcUsb().isDebugEnabled());
    EXPECT_FALSE(lcPacket().isDebugEnabled());
    emitOneOfEach();
    EXPECT_EQ(g_stderr, QStringList{"tavo.model model warning"});

    // Verbose: every trace on stderr but the packets.
    g_stderr.clear();
    ASSERT_TRUE(Logging::start(true, QString(), nullptr));
    emitOneOfEach();
    EXPECT_EQ(g_stderr, (QStringList{"tavo.usb usb trace", "tavo.device device trace 7", "tavo.model model warning",
                                     "default uncategorised trace"}));

    // A log file: everything, packets included, each line with its time, level and
    // category; stderr stays quiet.
    g_stderr.clear();
    const QString path = dir.filePath(QStringLiteral("tavo.log"));
    ASSERT_TRUE(Logging::start(false, path, nullptr));
    emitOneOfEach();
    Logging::stop();
    qCDebug(lcUsb, "after the end");   // stop() closed the file and restored the output
    EXPECT_EQ(g_stderr, (QStringList{"tavo.model model warning", "tavo.usb after the end"}));

    const QStringList lines = readLines(path);
    ASSERT_EQ(lines.size(), 5) << qPrintable(lines.join('\n'));
    const QRegularExpression shape(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} (debug|warning) ([a-z.]+): (.*)$)"));
    const QStringList expected = {"debug tavo.usb: usb trace", "debug tavo.device: device trace 7",
                                  "debug tavo.usb.packet: out 00 5a ff 10", "warning tavo.model: model warning",
                                  "debug default: uncategorised trace"};
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = shape.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(lines[i]);
        EXPECT_EQ(m.captured(1) + ' ' + m.captured(2) + ": " + m.captured(3), expected[i]);
    }

    // Without the program's rules the packets stay off (the test suite, for one).
    EXPECT_TRUE(lcUsb().isDebugEnabled());
    EXPECT_FALSE(lcPacket().isDebugEnabled());

    // Appended, never truncated: a second run adds to the same file.
    ASSERT_TRUE(Logging::start(false, path, nullptr));
    qCDebug(lcScenes, "second run");
    Logging::stop();
    EXPECT_EQ(readLines(path).size(), 6);

    // A file that cannot be written: refused with the reason; the log goes on as it was.
    ASSERT_TRUE(Logging::start(false, path, nullptr));
    g_stderr.clear();
    QString error;
    EXPECT_FALSE(Logging::start(true, dir.path(), &error));   // a folder
    EXPECT_TRUE(error.contains(dir.path())) << qPrintable(error);
    qCDebug(lcScenes, "still logged");
    Logging::stop();
    EXPECT_TRUE(g_stderr.isEmpty()) << qPrintable(g_stderr.join('\n'));
    const QStringList after = readLines(path);
    ASSERT_EQ(after.size(), 7);
    EXPECT_TRUE(after.last().endsWith(" debug tavo.scenes: still logged")) << qPrintable(after.last());
    qInstallMessageHandler(original);
}

TEST(Logging, PacketLines)
{
    const unsigned char bytes[] = {0x00, 0x01, 0xab, 0xff};
    EXPECT_EQ(Logging::packetLine("in ", bytes, 4), QStringLiteral("in  00 01 ab ff"));
    EXPECT_EQ(Logging::packetLine("out", bytes, 1), QStringLiteral("out 00"));
    EXPECT_EQ(Logging::packetLine("out", nullptr, 4), QStringLiteral("out"));
    EXPECT_EQ(Logging::packetLine("in ", bytes, 0), QStringLiteral("in "));
}

// The real program against the stand-in amplifier (offscreen): --log writes the whole
// exchange as hex packets, each request answered, while stderr stays free of traces.
TEST(LoggingProgram, ALogOfADemoRunHoldsEveryPacketInAndOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("run"));
    QFile::setPermissions(dir.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
    env.remove("QT_LOGGING_RULES");
    QProcess p;
    p.setProcessEnvironment(env);
    const QString log = dir.filePath("tavo.log");
    p.start(QStringLiteral(TAVO_BINARY), {"--demo", "--screenshot", dir.filePath("shot.png"), "--log", log});
    ASSERT_TRUE(p.waitForFinished(90000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << qPrintable(err);
    EXPECT_TRUE(err.contains("tavo: main window shown")) << qPrintable(err);
    EXPECT_FALSE(err.contains("tavo.")) << qPrintable(err);
    EXPECT_FALSE(err.contains(" 00 ")) << qPrintable(err);

    const QStringList lines = readLines(log);
    // The first line names the program, its version and build, Qt and the system.
    ASSERT_FALSE(lines.isEmpty());
    const QRegularExpression header(QStringLiteral(R"( info tavo\.app: tavo V?%1, built .+, Qt 6\.\S+ \(built with 6\.\S+\), .+)")
                                        .arg(QRegularExpression::escape(QStringLiteral(TAVO_PROJECT_VERSION))));
    EXPECT_TRUE(header.match(lines.first()).hasMatch()) << qPrintable(lines.first());
    const QRegularExpression out(QStringLiteral(R"( debug tavo\.usb\.packet: out( [0-9a-f]{2}){64,65}$)"));
    const QRegularExpression in(QStringLiteral(R"( debug tavo\.usb\.packet: in ( [0-9a-f]{2}){64,65}$)"));
    int outs = 0;
    int ins = 0;
    for (const QString& l : lines) {
        outs += out.match(l).hasMatch();
        ins += in.match(l).hasMatch();
    }
    // The 16x16 image alone is 16556 bytes in chunks of at most 40 bytes.
    EXPECT_GT(outs, 16556 / 40) << qPrintable(lines.mid(0, 20).join('\n'));
    EXPECT_GE(ins, outs - 5);   // every request answered (a few may still be in flight at the end)
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.contains(" tavo.device: "); }));
}

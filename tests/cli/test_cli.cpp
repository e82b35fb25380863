/*
 * Checks the command-line parser and the built program's handling of its arguments. parse feeds
 * option lists to parseCommandLine, and the table-driven tests compare the resulting action, demo
 * family, product ID, product code, screenshot, page and log fields, or look for a phrase in the
 * error text. runTavo starts the real binary with the display variables removed and
 * XDG_RUNTIME_DIR pointing at a temporary folder, waits up to 20 seconds, and collects the exit
 * code and output. The last test uses it for help, version, a bad option and a headless start,
 * with a local server listening where the instance channel would be.
 */
#include "app/commandline.h"
#include "app/startpage.h"
#include "ui/shell/aboutdialog.h"
#include "ui/shell/titlebar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

CommandLine parse(const QStringList& args)
{
    // The leading "tavo" stands where argv[0] would be, so each test case lists only the options.
    return parseCommandLine(QStringList{QStringLiteral("tavo")} + args);
}

// The program under test, started without a display and with a private runtime folder.
struct ProgramRun
{
    // Stays -1 when the program timed out or did not exit normally, so a crash never looks like a
    // real exit code.
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun runTavo(const QStringList& args, const QString& runtimeDir)
{
    // Removing every display variable forces the no-display path. The private runtime folder keeps
    // any single-instance socket inside the test's own directory.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVO_BINARY), args);
    ProgramRun r;
    // On timeout the child is killed and the result keeps -1 with empty output.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Both streams are read only after the process has finished, so nothing is lost between reads.
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace

// The rows also show how the family is found when none is named: a bare --demo gives I16O16, while
// a product ID or product code alone sets it, e.g. 0x0102 gives I8O12 and 0x0103 gives I16O16. The
// family word may come before --demo, its case does not matter, and a product ID without "0x" is
// still read as hex.
TEST(CommandLine, DemoFamilyProductIdAndCode)
{
    const struct
    {
        QStringList args;
        DemoFamily family;
        unsigned short pid;
        quint32 code;
    } cases[] = {
        {{}, DemoFamily::None, 0, 0},
        {{"--demo"}, DemoFamily::I16O16, 0, 0},
        {{"--demo", "8x12"}, DemoFamily::I8O12, 0, 0},
        {{"--demo", "16X16"}, DemoFamily::I16O16, 0, 0},
        {{"--demo=8x12"}, DemoFamily::I8O12, 0, 0},
        {{"8x12", "--demo"}, DemoFamily::I8O12, 0, 0},
        {{"--demo", "8x12", "--demo-pid", "0x0102"}, DemoFamily::I8O12, 0x0102, 0},
        {{"--demo", "--demo-pid=0102"}, DemoFamily::I8O12, 0x0102, 0},          // family from the ID
        {{"--demo", "--demo-pid", "0x0103"}, DemoFamily::I16O16, 0x0103, 0},
        {{"--demo", "--demo-code", "0x4600a101"}, DemoFamily::I8O12, 0, 0x4600A101},   // from the code
        {{"--demo", "8x12", "--demo-pid", "0x101", "--demo-code", "8C00A102"}, DemoFamily::I8O12, 0x0101, 0x8C00A102},
        {{"--demo", "--demo-code", "0xCC00B101"}, DemoFamily::I16O16, 0, 0xCC00B101},
        // Qt's own options are left to Qt.
        {{"-platform", "offscreen", "--demo", "-style=fusion", "-reverse"}, DemoFamily::I16O16, 0, 0},
    };
    for (const auto& c : cases) {
        const CommandLine cl = parse(c.args);
        const QString what = c.args.join(' ');
        // ASSERT stops at the first row that fails to parse and prints the parser's error text;
        // the field checks below would mean nothing without a Run action.
        ASSERT_EQ(cl.action, CommandLine::Run) << qPrintable(what) << ": " << qPrintable(cl.error);
        EXPECT_EQ(cl.demo.family, c.family) << qPrintable(what);
        EXPECT_EQ(cl.demo.productId, c.pid) << qPrintable(what);
        EXPECT_EQ(cl.demo.productCode, c.code) << qPrintable(what);
    }

    // A path containing a space is kept as one value.
    const CommandLine shot = parse({"--demo", "--screenshot", "/tmp/a b.png"});
    EXPECT_EQ(shot.action, CommandLine::Run);
    EXPECT_EQ(shot.screenshot, QStringLiteral("/tmp/a b.png"));
    EXPECT_EQ(parse({}).screenshot, QString());

    EXPECT_TRUE(parse({"--demo", "8x12", "--demo-reset"}).demo.reset);
    EXPECT_FALSE(parse({"--demo"}).demo.reset);
    // --demo-reset is only valid alongside --demo.
    EXPECT_EQ(parse({"--demo-reset"}).action, CommandLine::Error);

    const CommandLine traced = parse({"--verbose", "--log", "/tmp/t.log"});
    EXPECT_EQ(traced.action, CommandLine::Run);
    EXPECT_TRUE(traced.verbose);
    EXPECT_EQ(traced.logFile, QStringLiteral("/tmp/t.log"));
    EXPECT_FALSE(parse({}).verbose);
    // Page names are lowercased: "MIC" becomes "mic".
    EXPECT_EQ(parse({"--demo", "--page", "MIC"}).page, QStringLiteral("mic"));
    EXPECT_EQ(parse({}).page, QString());
    // Each page name is a page button of the title bar.
    TitleBar bar;
    // Ties the page names the parser accepts to the title bar: each must resolve through
    // buttonName to a checkable button, so adding a name without a button fails here.
    for (const QString& page : StartPage::names()) {
        auto* b = bar.findChild<QPushButton*>(StartPage::buttonName(page));
        ASSERT_TRUE(b) << qPrintable(page);
        EXPECT_TRUE(b->isCheckable()) << qPrintable(page);
    }
    // A name that is not a page maps to no button at all.
    EXPECT_EQ(StartPage::buttonName(QStringLiteral("rta")), QString());
    EXPECT_EQ(parse({"--log=x.log"}).logFile, QStringLiteral("x.log"));
    EXPECT_EQ(parse({}).logFile, QString());

    EXPECT_EQ(parse({"--help"}).action, CommandLine::Help);
    EXPECT_EQ(parse({"-h"}).action, CommandLine::Help);
    EXPECT_EQ(parse({"--version"}).action, CommandLine::Version);
    EXPECT_EQ(parse({"-v"}).action, CommandLine::Version);
}

// Each row checks only a part of the message. The 0x10101 row must fail rather than be cut down to
// 16 bits, which would give the valid 0x0101. A code that conflicts with the named family or with
// the product ID is also refused.
TEST(CommandLine, MistakesAreErrorsThatSayWhatIsWrong)
{
    const struct
    {
        QStringList args;
        const char* error;   // a part of the message
    } cases[] = {
        {{"--bogus"}, "Unknown option 'bogus'"},
        {{"--demo", "--other"}, "Unknown option 'other'"},
        {{"--demo", "9x9"}, "Unknown family '9x9'"},
        {{"--demo=4x4"}, "Unknown family '4x4'"},
        {{"8x12"}, "Unexpected argument '8x12'"},
        {{"--demo", "8x12", "16x16"}, "Unexpected argument '16x16'"},
        {{"--demo-pid", "0x0101"}, "--demo-pid needs --demo"},
        {{"--demo-code", "0x4600A101"}, "--demo-code needs --demo"},
        {{"--demo", "--demo-pid", "0x0104"}, "--demo-pid 0x0104 is not a product ID"},
        {{"--demo", "--demo-pid", "zz"}, "--demo-pid zz is not a product ID"},
        {{"--demo", "--demo-pid", "0x10101"}, "--demo-pid 0x10101 is not a product ID"},
        {{"--demo", "8x12", "--demo-pid", "0x0103"}, "0x0103 is not a product ID of the 8x12 family"},
        {{"--demo", "16x16", "--demo-pid", "0x0101"}, "0x0101 is not a product ID of the 16x16 family"},
        {{"--demo", "--demo-pid"}, "Missing value after '--demo-pid'"},
        {{"--demo", "--demo-code", "0"}, "--demo-code 0 is not a product code"},
        {{"--demo", "--demo-code", "0x1FFFFFFFF"}, "--demo-code 0x1FFFFFFFF is not a product code"},
        {{"--demo", "--demo-code", "0x12345678"}, "0x12345678 is not a model the tool knows"},
        {{"--demo", "16x16", "--demo-code", "0x4600A101"}, "0x4600A101 is not a model of the 16x16 family: use 0xCC00B101"},
        {{"--demo", "--demo-pid", "0x0102", "--demo-code", "0xCC00B101"}, "0xCC00B101 is not a model of the 8x12 family"},
        {{"--screenshot="}, "--screenshot needs a file name"},
        {{"--log="}, "--log needs a file name"},
        {{"--page", "rta"}, "Unknown page 'rta' for --page: use home, input, delay, mic"},
        {{"--log"}, "Missing value after '--log'"},
        {{"--demo", "--help=1"}, "Unexpected value after '--help'"},
    };
    for (const auto& c : cases) {
        const CommandLine cl = parse(c.args);
        const QString what = c.args.join(' ');
        EXPECT_EQ(cl.action, CommandLine::Error) << qPrintable(what);
        // The full error text is printed on failure, so a changed wording is easy to spot.
        EXPECT_TRUE(cl.error.contains(QLatin1String(c.error)))
            << qPrintable(what) << ": " << qPrintable(cl.error);
    }
}

TEST(CommandLine, VersionIsWhatTheAboutDialogShows)
{
    // The --version output must match what the about dialog shows: a name line, then a build line.
    EXPECT_EQ(versionText(), QStringLiteral("tavo %1\nBuilt in %2\n")
                                 .arg(AboutDialog::toolVersion(), AboutDialog::buildTime()));
    EXPECT_EQ(AboutDialog::toolVersion(), QStringLiteral("V" TAVO_PROJECT_VERSION));
}

// The real program: help, version and mistakes work without a display, and a mistake never
// reaches the single-instance channel.
TEST(CommandLineProgram, HelpVersionAndAnUnknownOptionWithoutTouchingTheRunningInstance)
{
    QTemporaryDir runtime;
    // Every later path depends on the temporary folder existing.
    ASSERT_TRUE(runtime.isValid());
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    // A running instance's channel, where a started program would knock.
    QLocalServer running;
    // Listens on the same path a started program would knock on, so any knock would show up as a
    // pending connection.
    ASSERT_TRUE(running.listen(runtime.filePath(QStringLiteral("TAVO"))));

    const ProgramRun help = runTavo({QStringLiteral("--help")}, runtime.path());
    EXPECT_EQ(help.exitCode, 0) << qPrintable(help.err);
    EXPECT_TRUE(help.out.startsWith(QLatin1String("Usage: tavo [options] [16x16|8x12]")))
        << qPrintable(help.out);
    for (const char* option : {"--help", "--version", "--demo", "--demo-pid <id>", "--demo-code <code>", "--screenshot <file>",
                               "--page <name>", "--verbose", "--log <file>"})
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;
    // Qt's own options such as -platform are accepted but not advertised in the help.
    EXPECT_FALSE(help.out.contains(QLatin1String("platform")));

    const ProgramRun version = runTavo({QStringLiteral("--version")}, runtime.path());
    EXPECT_EQ(version.exitCode, 0) << qPrintable(version.err);
    EXPECT_EQ(version.out, versionText());

    const ProgramRun wrong = runTavo({QStringLiteral("--demo"), QStringLiteral("--bogus")}, runtime.path());
    // A usage mistake exits with 2. The message and the usage text both go to stderr, and stdout
    // stays empty.
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.startsWith(QLatin1String("tavo: Unknown option 'bogus'.\n\nUsage: tavo")))
        << qPrintable(wrong.err);
    EXPECT_TRUE(wrong.out.isEmpty());

    // No display (an SSH shell): one line that says so and how to run it, not Qt's
    // platform-plugin error.
    const ProgramRun headless = runTavo({QStringLiteral("--demo")}, runtime.path());
    // A real run with no display exits with 1. Exactly one newline means a single line, with no Qt
    // plugin messages after it.
    EXPECT_EQ(headless.exitCode, 1);
    EXPECT_TRUE(headless.err.startsWith(QLatin1String("tavo: no display"))) << qPrintable(headless.err);
    EXPECT_TRUE(headless.err.contains(QLatin1String("xvfb-run")));
    EXPECT_EQ(headless.err.count(QLatin1Char('\n')), 1) << qPrintable(headless.err);

    // Nobody knocked: any connection would be pending by now, the child having exited.
    QCoreApplication::processEvents();
    // Both checks are needed: the wait catches a late connection, and hasPendingConnections
    // catches one that is already queued.
    EXPECT_FALSE(running.waitForNewConnection(50));
    EXPECT_FALSE(running.hasPendingConnections());
}

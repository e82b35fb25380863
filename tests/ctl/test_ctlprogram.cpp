/*
 * Runs the built tavoctl program as a child process and checks what it prints and which status it
 * exits with: JSON and plain output of the demo amplifier, usage errors, per-command help,
 * logging, the demo's saved state and apply from standard input. Every run goes through
 * runTavoctl, which points the child's runtime and state folders into the fixture's temporary
 * directory. Runs within one test therefore share the demo amplifier's saved state and locks,
 * while separate tests stay apart. Two tests also take the amplifier's DeviceLock in this process,
 * with DeviceLock pointed at the child's folder, to act as another program holding the device.
 */
#include "core/devicelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Outcome of one run. exitCode stays -1 when the child timed out or did not exit normally, and out
// and err are then left empty.
struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The real program, without a terminal, with a private runtime folder (its locks) and state
// folder (the demo amplifier); input goes to its standard input.
ProgramRun runTavoctl(const QStringList& args, const QString& runtimeDir, const QByteArray& input = QByteArray())
{
    // Keeps the rest of the caller's environment and changes only the two folders and the debug
    // switch.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    // State goes under the same temporary folder, so the demo amplifier's saved state lives and
    // dies with the fixture.
    env.insert(QStringLiteral("XDG_STATE_HOME"), runtimeDir + QStringLiteral("/state"));
    // Removing TAVOCTL_DEBUG keeps a setting in the caller's environment from adding traces to
    // stderr, which several tests require to be empty.
    env.remove(QStringLiteral("TAVOCTL_DEBUG"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVOCTL_BINARY), args);
    // Input is written and the channel closed before waiting, so a command reading standard input
    // reaches end of input instead of blocking; with no input it sees an empty stream.
    p.write(input);
    p.closeWriteChannel();
    ProgramRun r;
    // A run taking more than 30 seconds is killed and reported with exitCode -1 and no output,
    // which fails any test expecting 0, 2 or 5.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    // A crash counts as -1 rather than whatever exitCode() holds after an abnormal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Decoded with the local 8-bit encoding; the JSON tests encode it back to UTF-8 before
    // parsing.
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Each test gets its own QTemporaryDir, removed with the fixture, so no state or lock carries over
// between tests.
class CtlProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        // The folder is narrowed to its owner before any run, as a runtime folder is expected to
        // be private.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ProgramRun run(const QStringList& args, const QByteArray& input = QByteArray())
    {
        return runTavoctl(args, runtime.path(), input);
    }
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

    // --demo takes an optional family as the next word or after '='; without one the family is
    // 16x16, as the info run above shows.
    r = run({"--demo", "8x12", "--json", "list"});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const QJsonArray list = QJsonDocument::fromJson(r.out.toUtf8()).object().value("amplifiers").toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject().value("family").toString(), "8x12");

    r = run({"--demo", "get", "out1.gain"});
    EXPECT_EQ(r.exitCode, 0);
    // Plain get prints the bare value with one newline; a fresh demo amplifier starts at 0.0.
    EXPECT_EQ(r.out, QStringLiteral("0.0\n"));

    r = run({"--demo=16x16", "--json", "get", "out1.eq.1"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(QJsonDocument::fromJson(r.out.toUtf8()).object().value("values").toObject().value("out1.eq.1").isObject()) << qPrintable(r.out);

    // A negative gain is accepted; the next test shows a positive one refused with status 2.
    r = run({"--demo", "set", "out1.gain=-3"});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);

    r = run({"--demo", "--json", "scene", "list"});
    ASSERT_EQ(r.exitCode, 0);
    // The demo amplifier reports ten scene slots.
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).object().value("scenes").toArray().size(), 10);
}

TEST_F(CtlProgramTest, HelpVersionAndMistakes)
{
    ProgramRun r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    // The general help must mention each of these commands and global options.
    for (const char* c : {"list", "info", "get", "set", "scene", "backup", "restore", "upgrade", "--demo", "--json"})
        EXPECT_TRUE(r.out.contains(QLatin1String(c))) << c;
    r = run({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith(QLatin1String("tavoctl "))) << qPrintable(r.out);
    // Each mistake is a usage error named for what it is.
    const struct
    {
        QStringList args;
        const char* says;
    } mistakes[] = {
        {{}, "no command given"},
        {{"nonsense"}, "unknown command 'nonsense'"},
        {{"lsit"}, "did you mean 'list'?"},
        {{"--demo", "iinfo"}, "did you mean 'info'?"},
        {{"-x", "info"}, "unknown option -x"},
        {{"info", "--bogus"}, "unknown option --bogus"},
        {{"--json", "scene", "save", "2"}, "--json belongs to"},
        {{"--json", "set", "out1.gain=-3"}, "--json belongs to"},
        {{"help", "frob"}, "unknown command 'frob'"},
        {{"--demo", "get", "out99.gain"}, "out99"},
        {{"--demo", "set", "out1.gain=3"}, "out1.gain"},
    };
    // Every mistake must give status 2 and stderr text beginning 'tavoctl: ', with nothing on
    // stdout. The --json cases show the option refused for scene save and for set.
    for (const auto& m : mistakes) {
        SCOPED_TRACE(qPrintable(m.args.join(QLatin1Char(' '))));
        r = run(m.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.startsWith(QLatin1String("tavoctl: "))) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(QLatin1String(m.says))) << qPrintable(r.err);
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Suggestions come only for near misses: 'lsit' gets one, 'nonsense' gets none.
    EXPECT_FALSE(run({"nonsense"}).err.contains(QLatin1String("did you mean")));
}

TEST_F(CtlProgramTest, EachCommandHasItsOwnHelp)
{
    const ProgramRun whole = run({"--help"});
    ASSERT_EQ(whole.exitCode, 0);
    // 'help' with no argument prints exactly the general help.
    EXPECT_EQ(run({"help"}).out, whole.out);
    for (const char* command : {"get", "scene", "restore", "apply"}) {
        SCOPED_TRACE(command);
        const ProgramRun own = run({command, "--help"});
        EXPECT_EQ(own.exitCode, 0);
        // Per-command help starts with that command's usage line and must differ from the general
        // text; 'help <command>' must print the same text.
        EXPECT_TRUE(own.out.startsWith(QStringLiteral("Usage: tavoctl [options] %1").arg(QLatin1String(command)))) << qPrintable(own.out);
        EXPECT_NE(own.out, whole.out);
        EXPECT_EQ(run({"help", command}).out, own.out);
    }
    // Options appear only in the help of commands that take them: --dry-run under restore, not
    // under get.
    EXPECT_TRUE(run({"restore", "--help"}).out.contains(QLatin1String("--dry-run")));
    EXPECT_FALSE(run({"get", "--help"}).out.contains(QLatin1String("--dry-run")));
}

TEST_F(CtlProgramTest, AnAmplifierHeldByAnotherProgramGivesStatusFiveAndNamesTheHolder)
{
    // The folder the programs use for the demo amplifier, as the window would hold it.
    const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    // Set in this process so that DeviceLock::defaultDirectory resolves to the folder the child
    // will use; the child gets the same value from runTavoctl.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    DeviceLock::setDirectory(DeviceLock::defaultDirectory(true));
    {
        DeviceLock held(DeviceLock::keyFor(QStringLiteral("standin-1")));   // the demo amplifier
        ASSERT_TRUE(held.tryLock());
        const ProgramRun r = run({"--demo", "info"});
        // Status 5 marks a device held elsewhere. The message must carry this test process's pid
        // as the holder, and stdout stays empty.
        EXPECT_EQ(r.exitCode, 5);
        EXPECT_TRUE(r.err.contains(QStringLiteral("pid %1").arg(QCoreApplication::applicationPid()))) << qPrintable(r.err);
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Once the lock object is destroyed at the end of the block the same command succeeds, so the
    // held lock alone caused status 5.
    EXPECT_EQ(run({"--demo", "info"}).exitCode, 0);
    // Resetting DeviceLock's directory and the environment keeps later tests in this process away
    // from this fixture's folder.
    DeviceLock::setDirectory(QString());
    if (old.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", old);
}

namespace {
// Whether a JSON value says what a `get` text says: numbers equal to the printed ones,
// on/off as true/false, names as they are, and objects field by field in the text's
// order (their keys sort as the text lists them).
bool sameValue(const QJsonValue& v, const QString& text)
{
    // Numbers compare by value, so the text '0.0' matches a JSON 0 and '1.50' matches 1.5.
    if (v.isDouble())
        return v.toDouble() == text.toDouble();
    if (v.isBool())
        return text == (v.toBool() ? QLatin1String("on") : QLatin1String("off"));
    if (v.isString())
        return v.toString() == text;
    // Any other kind, including the undefined value of a missing key, is a mismatch; this is how a
    // path absent from the JSON shows up.
    if (!v.isObject())
        return false;
    // Composite values are comma-joined in the text. For example, '500,-4.5,1.50' against an
    // object of three fields compares field i with part i, in QJsonObject's key order.
    const QStringList parts = text.split(QLatin1Char(','));
    const QJsonObject o = v.toObject();
    // A count mismatch fails at once, so an extra or a missing field cannot slip through.
    if (o.size() != parts.size())
        return false;
    int i = 0;
    for (auto it = o.begin(); it != o.end(); ++it, ++i)
        if (!sameValue(it.value(), parts[i]))
            return false;
    return true;
}
} // namespace

TEST_F(CtlProgramTest, JsonValuesAreTheTextsValuesWithoutFloatNoise)
{
    for (const char* family : {"16x16", "8x12"}) {
        SCOPED_TRACE(family);
        const ProgramRun text = run({"--demo", family, "get"});
        const ProgramRun json = run({"--demo", family, "--json", "get"});
        ASSERT_EQ(text.exitCode, 0) << qPrintable(text.err);
        ASSERT_EQ(json.exitCode, 0) << qPrintable(json.err);
        const QJsonObject doc = QJsonDocument::fromJson(json.out.toUtf8()).object();
        EXPECT_EQ(doc.value("schema").toInt(), 1);
        const QJsonObject values = doc.value("values").toObject();
        // Each text line is 'path=value'. The JSON values object must hold exactly as many keys,
        // and each line's value must match its key.
        const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Requiring more than 100 lines makes sure a full dump is compared, not a short error or a
        // subset.
        ASSERT_GT(lines.size(), 100);
        EXPECT_EQ(values.size(), lines.size());
        int mismatches = 0;
        for (const QString& line : lines) {
            const int eq = line.indexOf(QLatin1Char('='));
            const QString path = line.left(eq);
            // Because of &&, the counter grows only on a mismatch. At most five mismatches are
            // reported in detail, while all of them are counted for the check below.
            if (!sameValue(values.value(path), line.mid(eq + 1)) && ++mismatches <= 5)
                ADD_FAILURE() << qPrintable(line) << " vs " << qPrintable(QJsonDocument(QJsonObject{{path, values.value(path)}}).toJson(QJsonDocument::Compact));
        }
        // A digit, a point and three or more digits, such as 0.30000001, fails the check that
        // follows.
        EXPECT_EQ(mismatches, 0);
        // No number carries more digits than the text shows.
        EXPECT_FALSE(json.out.contains(QRegularExpression(QStringLiteral("\\d\\.\\d{3,}"))));
    }
}

TEST_F(CtlProgramTest, VerboseAndLogTraceTheRunAndStartWithTheProgramsLine)
{
    // The first line of any trace: program version, build, the Qt it runs on and the Qt it was
    // built with, then more text.
    const QRegularExpression header(QStringLiteral(R"(tavoctl \S+, built .+, Qt 6\.\S+ \(built with 6\.\S+\), .+)"));
    const QString log = runtime.filePath(QStringLiteral("ctl.log"));
    // With --log the traces go to the file only: stdout keeps the plain value and stderr stays
    // empty.
    ProgramRun r = run({"--demo", "--log", log, "get", "out1.gain"});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, QStringLiteral("0.0\n"));
    EXPECT_TRUE(r.err.isEmpty()) << qPrintable(r.err);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(header.match(lines.first()).hasMatch()) << qPrintable(lines.first());
    // More than ten outgoing packet lines in the file show that the USB packet category is traced
    // too, not only the header.
    EXPECT_TRUE(lines.filter(QStringLiteral("tavo.usb.packet: out ")).size() > 10) << qPrintable(lines.mid(0, 10).join('\n'));

    r = run({"--demo", "--verbose", "info"});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // --verbose writes the header and session traces to stderr instead; the header may match
    // anywhere in it.
    EXPECT_TRUE(header.match(r.err).hasMatch()) << qPrintable(r.err.left(300));
    EXPECT_TRUE(r.err.contains(QLatin1String("CtlSession: open after"))) << qPrintable(r.err.left(300));

    // A log path that is a directory cannot be opened as a file: the run fails and names the path.
    r = run({"--demo", "--log", runtime.path(), "info"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(runtime.path())) << qPrintable(r.err);
}

TEST_F(CtlProgramTest, TheDemoAmplifierKeepsItsStateBetweenRunsPerFamilyUntilReset)
{
    // One run can set several paths; an eq band takes its three fields comma-separated.
    ASSERT_EQ(run({"--demo", "set", "out3.gain=-6.5", "out1.eq.2=500,-4.5,1.5"}).exitCode, 0);
    ASSERT_EQ(run({"--demo", "scene", "save", "4"}).exitCode, 0);
    EXPECT_EQ(run({"--demo", "get", "out3.gain"}).out, QStringLiteral("-6.5\n"));
    // The last eq field prints with two decimals, so 1.5 reads back as '1.50'.
    EXPECT_EQ(run({"--demo", "get", "out1.eq.2"}).out, QStringLiteral("500,-4.5,1.50\n"));
    // '4\tpresent' is the tab-separated scene list line for the slot saved above.
    EXPECT_TRUE(run({"--demo", "scene", "list"}).out.contains(QLatin1String("4\tpresent")));
    // The other family is another amplifier.
    EXPECT_EQ(run({"--demo", "8x12", "get", "out3.gain"}).out, QStringLiteral("0.0\n"));

    // A run that finds it held by another program leaves it as it is.
    {
        const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        DeviceLock::setDirectory(DeviceLock::defaultDirectory(true));
        DeviceLock held(DeviceLock::keyFor(QStringLiteral("standin-1")));   // the demo amplifier
        ASSERT_TRUE(held.tryLock());
        // The refused set with status 5 must leave the saved state alone: out3.gain still reads
        // -6.5 after the lock is released.
        EXPECT_EQ(run({"--demo", "set", "out3.gain=-1"}).exitCode, 5);
        held.unlock();
        DeviceLock::setDirectory(QString());
        qputenv("XDG_RUNTIME_DIR", old);
    }
    EXPECT_EQ(run({"--demo", "get", "out3.gain"}).out, QStringLiteral("-6.5\n"));

    // A damaged state file is no amplifier: the demo starts fresh.
    const QString state = runtime.filePath(QStringLiteral("state/tavo/demo-16x16.state"));
    QFile f(state);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Cutting the file to half its length makes it unreadable; the next run starts from defaults
    // instead of failing.
    f.resize(f.size() / 2);
    f.close();
    EXPECT_EQ(run({"--demo", "get", "out3.gain"}).out, QStringLiteral("0.0\n"));

    ASSERT_EQ(run({"--demo", "set", "out3.gain=-2"}).exitCode, 0);
    // --demo-reset discards the saved state before the command runs, so the -2 just set reads back
    // as 0.0.
    ProgramRun r = run({"--demo", "--demo-reset", "get", "out3.gain"});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, QStringLiteral("0.0\n"));
    // --demo-reset without --demo is a usage error.
    EXPECT_EQ(run({"--demo-reset", "get"}).exitCode, 2);
}

TEST_F(CtlProgramTest, ApplyOfAGetDumpFromStandardInputChangesNothing)
{
    // Moves values away from the defaults so that the dump holds something for apply to write
    // back.
    ASSERT_EQ(run({"--demo", "set", "out2.gain=-6.5", "out2.delay=1.23", "mic.bass=2.5"}).exitCode, 0);
    const ProgramRun dump = run({"--demo", "get"});
    ASSERT_EQ(dump.exitCode, 0);
    // '-' makes apply read standard input. Feeding back a get dump must leave the whole dump
    // unchanged.
    ProgramRun r = run({"--demo", "apply", "-"}, dump.out.toUtf8());
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_EQ(run({"--demo", "get"}).out, dump.out);
    // In a pipe, the second run waits for the first to let the amplifier go.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), runtime.filePath(QStringLiteral("state")));
    QProcess get, apply;
    get.setProcessEnvironment(env);
    apply.setProcessEnvironment(env);
    // Both processes start before either finishes, so both reach for the demo amplifier together.
    // Status 0 from each shows that neither gave up on the held lock.
    get.setStandardOutputProcess(&apply);
    get.start(QStringLiteral(TAVOCTL_BINARY), {"--demo", "get"});
    apply.start(QStringLiteral(TAVOCTL_BINARY), {"--demo", "apply", "-"});
    ASSERT_TRUE(get.waitForFinished(30000));
    ASSERT_TRUE(apply.waitForFinished(30000));
    EXPECT_EQ(get.exitCode(), 0) << get.readAllStandardError().constData();
    EXPECT_EQ(apply.exitCode(), 0) << apply.readAllStandardError().constData();

    // An edited line goes through, a bad one stops the whole input.
    QString edited = dump.out;
    // The replacement must actually change the text, as checked next; otherwise the test would
    // only re-apply the dump.
    edited.replace(QStringLiteral("out2.gain=-6.5"), QStringLiteral("out2.gain=-9.0"));
    ASSERT_NE(edited, dump.out);
    EXPECT_EQ(run({"--demo", "apply", "-"}, edited.toUtf8()).exitCode, 0);
    EXPECT_EQ(run({"--demo", "get", "out2.gain"}).out, QStringLiteral("-9.0\n"));
    // The third input line, like the positive gain in the mistakes list, is refused. The error is
    // placed at '<stdin>:3:', and out2.gain stays -9.0, so the valid -3 before it was not applied
    // either.
    r = run({"--demo", "apply", "-"}, QByteArray("# tuning\nout2.gain=-3\nout2.gain=4\n"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String("<stdin>:3: "))) << qPrintable(r.err);
    EXPECT_EQ(run({"--demo", "get", "out2.gain"}).out, QStringLiteral("-9.0\n"));
}

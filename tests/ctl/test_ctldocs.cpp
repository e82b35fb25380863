// The manual page and the shell completions made from tavoctl's command definitions.

#include "ctl/ctlcommands.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns an empty string when the template cannot be opened, which the test's first assertion
// turns into a failure instead of a run of misleading content checks.
QString manPage()
{
    // TAVO_SOURCE_DIR must expand to a string literal, since it is joined to the path by literal
    // concatenation at compile time.
    QFile f(QStringLiteral(TAVO_SOURCE_DIR "/packaging/linux/tavoctl.1"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return ctlManPage(QString::fromUtf8(f.readAll()));
}

// What bash completes for the words of a command line (the last one being completed), with
// the completion script loaded and bash-completion's helpers stood in for.
QStringList bashCompletes(const QString& script, const QStringList& words)
{
    // The temporary directory and the script file in it are removed when this function returns,
    // after bash has already exited.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("tavoctl")));
    // Sentinel results like this one match no expected list, so the failing expectation prints why
    // instead of an empty list.
    if (!f.open(QIODevice::WriteOnly))
        return {QStringLiteral("<no file>")};
    f.write(script.toUtf8());
    f.close();
    QStringList quoted;
    // Single quotes keep each word intact in the bash array, and an empty word becomes '' so the
    // word under completion still counts as an element.
    for (const QString& w : words)
        quoted << QLatin1Char('\'') + w + QLatin1Char('\'');
    // The stubs set cur, prev, words and cword from COMP_WORDS, make file completion reply with
    // the literal word FILES, and turn compopt and complete into no-ops. COMP_CWORD is the last
    // index, e.g. 1 for two words.
    const QString program = QStringLiteral(
        "_init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD-1]}; words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD; }\n"
        "_filedir() { COMPREPLY=(FILES); }\n"
        "compopt() { :; }\n"
        "complete() { :; }\n"
        "source '%1'\n"
        "COMP_WORDS=(%2); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
        "_tavoctl\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
                                .arg(f.fileName(), quoted.join(QLatin1Char(' ')));
    QProcess p;
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), program});
    if (!p.waitForFinished(10000))
        return {QStringLiteral("<timeout>")};
    // SkipEmptyParts drops the empty piece after printf's final newline.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(CtlDocs, TheManualPageDocumentsEveryCommandOptionJsonFieldAndVariable)
{
    const QString page = manPage();
    ASSERT_FALSE(page.isEmpty());
    // A leftover '%' means some placeholder in the template was never filled.
    EXPECT_FALSE(page.contains(QLatin1Char('%'))) << "every section filled";
    // roff writes hyphens as \-, so "dry-run" is searched for as "dry\-run"; the lambda takes its
    // argument by value and edits the copy.
    auto roff = [](QString s) { return s.replace(QLatin1Char('-'), QStringLiteral("\\-")); };
    for (const CtlCommand& c : ctlCommands()) {
        EXPECT_TRUE(page.contains(QStringLiteral(".B ") + roff(c.name))) << qPrintable(c.name);
        for (const auto& f : c.jsonFields)
            EXPECT_TRUE(page.contains(QStringLiteral(".B ") + roff(f.first) + QLatin1Char('\n'))) << qPrintable(f.first);
    }
    for (const CtlOption& o : ctlOptionDefs())
        EXPECT_TRUE(page.contains(roff(QStringLiteral("--") + o.longName))) << qPrintable(o.longName);
    EXPECT_TRUE(page.contains(QLatin1String(".SH ENVIRONMENT\n.TP\n")));
    for (const CtlVariable& v : ctlVariables())
        EXPECT_TRUE(page.contains(QStringLiteral(".B ") + v.name)) << qPrintable(v.name);

    // groff reads it without a warning.
    if (QStandardPaths::findExecutable(QStringLiteral("groff")).isEmpty())
        GTEST_SKIP() << "no groff";
    QProcess groff;
    // -ww turns on all warnings and -z discards the formatted output, so any problem shows only on
    // stderr.
    groff.start(QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-ww"), QStringLiteral("-z")});
    ASSERT_TRUE(groff.waitForStarted());
    groff.write(page.toUtf8());
    groff.closeWriteChannel();
    ASSERT_TRUE(groff.waitForFinished(10000));
    EXPECT_EQ(groff.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(groff.readAllStandardError()), QString());
}

TEST(CtlDocs, BashCompletesCommandsSubCommandsPathsAndOptionValues)
{
    const QString script = ctlCompletion(QStringLiteral("bash"));
    ASSERT_FALSE(script.isEmpty());
    EXPECT_EQ(bashCompletes(script, {"tavoctl", "li"}), QStringList{"list"});
    EXPECT_EQ(bashCompletes(script, {"tavoctl", "--demo", "8"}), QStringList{"8x12"});
    EXPECT_EQ(bashCompletes(script, {"tavoctl", "--demo", "8x12", "sc"}), QStringList{"scene"});
    // Expected order is the order the script prints its candidates in.
    EXPECT_EQ(bashCompletes(script, {"tavoctl", "scene", "de"}), (QStringList{"delete", "default"}));
    // The prefix "in2.out1" matches out1 and out10 to out16, eight paths in all.
    EXPECT_EQ(bashCompletes(script, {"tavoctl", "get", "in2.out1"}),
              (QStringList{"in2.out1.level", "in2.out10.level", "in2.out11.level", "in2.out12.level", "in2.out13.level",
                           "in2.out14.level", "in2.out15.level", "in2.out16.level"}));
    EXPECT_EQ(bashCompletes(script, {"tavoctl", "set", "out16.ga"}), QStringList{"out16.gain="});
    EXPECT_EQ(bashCompletes(script, {"tavoctl", "restore", "--dr"}), QStringList{"--dry-run"});
    // An empty word after apply reaches the _filedir stub, hence FILES.
    EXPECT_EQ(bashCompletes(script, {"tavoctl", "apply", ""}), QStringList{"FILES"});
    EXPECT_EQ(bashCompletes(script, {"tavoctl", "help", "up"}), QStringList{"upgrade"});
}

TEST(CtlDocs, ZshAndFishCompletionsNameTheSameCommandsOptionsAndPaths)
{
    for (const char* shell : {"zsh", "fish"}) {
        SCOPED_TRACE(shell);
        const QString script = ctlCompletion(QLatin1String(shell));
        for (const CtlCommand& c : ctlCommands())
            EXPECT_TRUE(script.contains(c.name)) << qPrintable(c.name);
        for (const CtlOption& o : ctlOptionDefs())
            EXPECT_TRUE(script.contains(o.longName)) << qPrintable(o.longName);
        // The surrounding spaces require the path as a whole word in a space-separated list.
        EXPECT_TRUE(script.contains(QLatin1String(" in16.out16.level ")));
        // The shell itself reads it without a syntax error.
        if (QStandardPaths::findExecutable(QLatin1String(shell)).isEmpty())
            continue;
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("completion")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
        f.close();
        QProcess p;
        // -n makes zsh and fish parse the file without running it.
        p.start(QLatin1String(shell), {QStringLiteral("-n"), f.fileName()});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    }
    // A shell with no generator yields an empty script.
    EXPECT_TRUE(ctlCompletion(QStringLiteral("tcsh")).isEmpty());
}

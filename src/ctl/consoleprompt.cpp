/*
 * Turns the prompt calls into stderr output for the command-line tool. Notices become prefixed
 * lines, and a notice ending in a percentage drives a one-line bar that is only drawn on a
 * terminal. Bar state (shown, last percent) is ended before any other output, so text never
 * continues a half-drawn bar line. A repeated notice is dropped and the others are collected for
 * takeNotices. Questions resolve through the yes flag, a terminal stdin, or refusal, and the
 * choosers return values set beforehand.
 */
#include "ctl/consoleprompt.h"

#include <QRegularExpression>
#include <QTextStream>

#include <unistd.h>

ConsolePrompt::ConsolePrompt(std::FILE* err, bool assumeYes)
    : m_err(err)
    , m_yes(assumeYes)
    , m_errTty(::isatty(::fileno(err)) == 1)
    , m_inTty(::isatty(STDIN_FILENO) == 1)
{
}

ConsolePrompt::~ConsolePrompt() { endProgress(); }

void ConsolePrompt::setTerminal(bool errIsTerminal, bool inIsTerminal)
{
    m_errTty = errIsTerminal;
    m_inTty = inIsTerminal;
}

QStringList ConsolePrompt::takeNotices() { return std::exchange(m_notices, {}); }

int ConsolePrompt::progressPercent(const QString& text, QString* what)
{
    // The lazy first group leaves the spaces before the number outside it, so "Loading 42%" gives
    // 42 and "Loading".
    static const QRegularExpression re(QStringLiteral("^(.*?)\\s*(\\d{1,3})\\s*%\\s*$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return -1;
    const int p = m.captured(2).toInt();
    // Three digits allow up to 999, so anything above 100 is treated as ordinary text.
    if (p > 100)
        return -1;
    if (what)
        *what = m.captured(1).simplified();
    return p;
}

void ConsolePrompt::line(const QString& text)
{
    endProgress();
    // Blank lines in the text are dropped, and each remaining line gets its own prefix.
    for (const QString& l : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        std::fprintf(m_err, "tavoctl: %s\n", qPrintable(l));
    std::fflush(m_err);
}

void ConsolePrompt::progress(const QString& what, int percent)
{
    if (!m_errTty || percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    constexpr int kWidth = 30;
    // With 30 columns, 42% fills 42 * 30 / 100 = 12 marks and leaves 18 dots.
    const int filled = qBound(0, percent, 100) * kWidth / 100;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(kWidth - filled, QLatin1Char('.'));
    // The leading carriage return moves back to the line start, so each draw overwrites the
    // previous bar.
    std::fprintf(m_err, "\r[%s] %3d%%  %s", qPrintable(bar), percent, qPrintable(what.left(40)));
    std::fflush(m_err);
    m_barShown = true;
}

void ConsolePrompt::endProgress()
{
    if (m_barShown) {
        std::fputs("\n", m_err);
        std::fflush(m_err);
    }
    // Resetting the last percent lets a later bar with the same value be drawn again.
    m_barShown = false;
    m_lastPercent = -1;
}

void ConsolePrompt::showNotice(const QString& text, const QString&, bool)
{
    QString what;
    const int p = progressPercent(text, &what);
    if (p >= 0) {
        progress(what, p);
        return;
    }
    if (text == m_lastNotice)
        return;   // the same box shown again (the window just keeps it up)
    m_lastNotice = text;
    m_notices << text;
    line(text);
}

void ConsolePrompt::closeNotice()
{
    endProgress();
    // Forgetting the last notice lets the same text be printed and recorded again after a close.
    m_lastNotice.clear();
}

void ConsolePrompt::closeNoticeAfter(int) { closeNotice(); }

bool ConsolePrompt::askQuestion(const QString& text)
{
    if (m_yes) {
        line(text + QStringLiteral(" -> yes (--yes)"));
        return true;
    }
    if (!m_inTty) {
        ++m_refused;
        line(text + QStringLiteral(" -> refused (give --yes to confirm)"));
        return false;
    }
    // Any bar is ended first so the question starts on its own line.
    endProgress();
    std::fprintf(m_err, "tavoctl: %s [y/N] ", qPrintable(text));
    std::fflush(m_err);
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    // Anything but y or yes is a No, including an empty line or the end of input.
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

QString ConsolePrompt::openFileName(const QString&, const QString&, const QString&) { return m_file; }

QStringList ConsolePrompt::openFileNames(const QString&, const QString&, const QString&)
{
    return m_file.isEmpty() ? QStringList() : QStringList{m_file};
}

QString ConsolePrompt::saveFileName(const QString&, const QString&, const QString&) { return m_file; }

QString ConsolePrompt::existingDirectory(const QString&, const QString&) { return m_dir; }

int ConsolePrompt::chooseScenePosition(const QString&, int) { return m_position; }

QList<ChosenSceneFile> ConsolePrompt::chooseSceneFiles(const QString&, int) { return m_sceneFiles; }

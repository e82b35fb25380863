// The translation files (resources/language/*.ts) against the texts the code marks for
// translation. lupdate (Qt's own extractor, run offline over src/) lists the marked texts;
// every one needs a finished Chinese translation that keeps the placeholders of its source,
// and no file may hold an unfinished entry. A text lupdate cannot place in a context (a tr()
// outside a class) never reaches a translator, so its warning fails the test too.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// One message of a .ts file, keyed by context and source; file holds only the file name, for the
// failure messages.
struct Entry {
    QString context;
    QString source;
    QString translation; // the first numerus form for plural texts
    bool unfinished = false;
    bool numerus = false;
    QString file;
};

// Walks the XML as a flat stream of start elements: a name element sets the current context, a
// message starts a fresh entry with that context and its numerus flag, source fills the text, and
// translation completes the entry and appends it. A message with no translation element is
// therefore never listed. A file that cannot be opened adds a failure and yields an empty list.
QList<Entry> readTs(const QString& path)
{
    QList<Entry> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return out;
    }
    QXmlStreamReader xml(&f);
    QString context;
    Entry e;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // Assigning a whole new entry clears the source and translation left from the previous
            // message.
            e = Entry{context, {}, {}, false,
                      xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes"),
                      QFileInfo(path).fileName()};
        } else if (name == QLatin1String("source")) {
            e.source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            // Unfinished entries are still returned, only flagged; each test decides whether to
            // count them.
            e.unfinished = type == QLatin1String("unfinished");
            if (e.numerus) {
                // Walks the numerus forms; since the entry starts empty, the first non-empty form
                // is the one kept.
                while (xml.readNextStartElement()) {
                    const QString form = xml.readElementText();
                    if (e.translation.isEmpty())
                        e.translation = form;
                }
            } else {
                e.translation = xml.readElementText();
            }
            out.append(e);
        }
    }
    // A parse error is a non-fatal failure, and the entries read before it are still returned.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return out;
}

QSet<QString> placeholders(const QString& text)
{
    // Matches Qt's %1, %2 … and %n, with the percent sign kept. For example, "need(%2) %1" gives
    // {"%2", "%1"}; as a set, order and repeats do not count, so "%1 %1" equals "%1".
    static const QRegularExpression re(QStringLiteral("%(\\d+|n)"));
    QSet<QString> out;
    for (auto it = re.globalMatch(text); it.hasNext();)
        out.insert(it.next().captured(0));
    return out;
}

// The same source text in two contexts gives two keys, and each needs its own translation.
QString key(const Entry& e) { return e.context + QLatin1String(" / ") + e.source; }

// Full paths of the files in resources/language that match the glob, in name order.
QStringList languageFiles(const QString& pattern)
{
    QDir dir(QStringLiteral(TAVO_SOURCE_TREE "/resources/language"));
    QStringList out;
    for (const QString& name : dir.entryList({pattern}, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

// The texts the code marks for translation, as lupdate sees them, and its warnings.
struct Extracted {
    QList<Entry> entries;
    QStringList warnings;
};

// Runs lupdate over src into a temporary .ts. With -silent, every non-blank line left on stderr is
// taken as a warning. A timeout after 60 s or a non-zero exit adds a failure and returns nothing.
// The file is read before the temporary directory is removed at return.
Extracted extract()
{
    Extracted out;
    QTemporaryDir tmp;
    const QString ts = tmp.filePath(QStringLiteral("code.ts"));
    QProcess lupdate;
    lupdate.start(QStringLiteral(TAVO_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral(TAVO_SOURCE_TREE "/src"),
                   QStringLiteral("-ts"), ts});
    if (!lupdate.waitForFinished(60000) || lupdate.exitCode() != 0) {
        ADD_FAILURE() << "lupdate failed: " << lupdate.readAllStandardError().toStdString();
        return out;
    }
    for (const QString& line : QString::fromLocal8Bit(lupdate.readAllStandardError()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            out.warnings << line.trimmed();
    out.entries = readTs(ts);
    return out;
}

TEST(Translations, EveryMarkedTextHasAFinishedChineseTranslation)
{
    const Extracted code = extract();
    // The floor catches an extraction that ran but found next to nothing.
    ASSERT_GT(code.entries.size(), 100) << "lupdate found almost no texts in the code";
    EXPECT_TRUE(code.warnings.isEmpty()) << "texts lupdate cannot place:\n"
                                         << code.warnings.join(QLatin1Char('\n')).toStdString();

    // Only finished, non-empty entries are kept. When two files hold the same key, insert keeps
    // the one from the file later in name order.
    QMap<QString, Entry> chinese;
    for (const QString& file : languageFiles(QStringLiteral("*_zh_cn.ts")))
        for (const Entry& e : readTs(file))
            if (!e.unfinished && !e.translation.isEmpty())
                chinese.insert(key(e), e);

    QStringList missing;
    QStringList wrongPlaceholders;
    // A text passes only with a Chinese entry whose placeholder set equals that of its source.
    for (const Entry& e : code.entries) {
        const auto it = chinese.constFind(key(e));
        if (it == chinese.constEnd())
            missing << key(e);
        else if (placeholders(it->translation) != placeholders(e.source))
            wrongPlaceholders << key(e) + QLatin1String(" -> ") + it->translation + QLatin1String(" (") + it->file
                    + QLatin1Char(')');
    }
    EXPECT_TRUE(missing.isEmpty()) << "no Chinese translation:\n" << missing.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(wrongPlaceholders.isEmpty())
        << "placeholders differ from the source:\n" << wrongPlaceholders.join(QLatin1Char('\n')).toStdString();
}

TEST(Translations, NoFileHoldsAnUnfinishedOrEmptyEntry)
{
    // Every language file is checked, not only the Chinese ones.
    const QStringList files = languageFiles(QStringLiteral("*.ts"));
    ASSERT_FALSE(files.isEmpty());
    QStringList bad;
    for (const QString& file : files)
        for (const Entry& e : readTs(file))
            if (e.unfinished || e.translation.isEmpty())
                bad << e.file + QLatin1String(": ") + key(e);
    EXPECT_TRUE(bad.isEmpty()) << bad.join(QLatin1Char('\n')).toStdString();
}

// The source texts keep their misspellings; the English translation the program loads when
// the language is English is what the user reads, and reads right.
TEST(Translations, TheEnglishUserReadsCorrectedTexts)
{
    QTranslator english;
    // QTranslator::translate returns an empty string for a context and source it does not hold,
    // which the checks below rely on.
    ASSERT_TRUE(english.load(QStringLiteral(TAVO_ENGLISH_QM)));
    const struct {
        const char* context;
        const char* source;
        const char* reads;
    } cases[] = {
        {"CrossOverBox", "BUTTERWOTH", "BUTTERWORTH"},
        {"DSPDevice", "Invaid package ! continue?", "Invalid package! Continue?"},
        {"DSPDevice", "Device will reboot and enter upgrade process! Do you want continue ?",
         "Device will reboot and enter upgrade process! Do you want to continue?"},
        {"ReadWriteOptionBox", "Delete sence %1 ...", "Delete scene %1 ..."},
        {"DSPDevice", "Upgrade failed, recived crc(%1), need(%2) !", "Upgrade failed, received crc(%1), need(%2)!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(english.translate(c.context, c.source).toStdString(), c.reads);
    }

    // No English text the user can be shown keeps a misspelling.
    static const QRegularExpression misspelt(QStringLiteral(
        "BUTTERWOTH|Invaid|want continue|\\bsence\\b|recived|Remout|reseting|samping|Cannels"));
    QStringList left;
    for (const QString& file : languageFiles(QStringLiteral("*_en_us.ts")))
        for (const Entry& e : readTs(file)) {
            // Plural entries are skipped, since they are looked up with a count.
            if (e.numerus)
                continue;
            // An empty result means the compiled file lacks an entry that the .ts file has.
            const QString reads = english.translate(e.context.toUtf8().constData(), e.source.toUtf8().constData());
            if (reads.isEmpty())
                left << e.file + QLatin1String(": not in the compiled translation: ") + key(e);
            else if (reads.contains(misspelt))
                left << e.file + QLatin1String(": ") + reads;
        }
    // The Chinese files serve as the list of source texts: a source that still carries one of the
    // listed forms must have an English translation, so the user never reads it as written.
    for (const QString& file : languageFiles(QStringLiteral("*_zh_cn.ts")))
        for (const Entry& e : readTs(file))
            if (e.source.contains(misspelt) && english.translate(e.context.toUtf8().constData(), e.source.toUtf8().constData()).isEmpty())
                left << QLatin1String("no English translation: ") + key(e);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
}

} // namespace

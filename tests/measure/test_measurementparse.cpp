// Reading measurement and target files.
#include "eq/eqmeasurement.h"

#include <QTemporaryDir>
#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One row of the first test's table: the input text and the columns the parser must return. An
// empty phase vector means the text has no third column.
struct GoodCase {
    const char* name;
    const char* text;
    std::vector<double> freq, spl, phase;
};

} // namespace

TEST(EQMeasurementParse, FormatsSeparatorsAndDecimalMarks)
{
    // Decimal marks depend on the separator. Under semicolons, "80,5" reads as 80.5. Where blanks
    // separate the columns, "100,5 80,5" also reads its commas as decimal marks. After a comma
    // followed by blanks, the comma is taken as a column separator instead.
    const GoodCase cases[] = {
        {"measurement export with comments and phase",
         "* Measurement data measured by a room measurement program\n"
         "* Source: Umik, 20 Hz - 20 kHz\n"
         "* Freq(Hz) SPL(dB) Phase(degrees)\n"
         "20.000 78.25 -12.5\n"
         "20.500\t79.00\t-13\n",
         {20.0, 20.5}, {78.25, 79.0}, {-12.5, -13.0}},
        {"two columns with a header",
         "frequency,raw\n20,1.5\n20.1,-2.25\n21,0\n", {20.0, 20.1, 21.0}, {1.5, -2.25, 0.0}, {}},
        {"commas with blanks after them", "100, 80.5, 45\n200 ,81 , 40\n", {100, 200}, {80.5, 81}, {45, 40}},
        {"semicolons with decimal commas", "100;80,5\n200;81,25\n", {100, 200}, {80.5, 81.25}, {}},
        {"semicolons with points", "100;80.5\n200 ; 81\n", {100, 200}, {80.5, 81}, {}},
        {"blanks with decimal commas", "100,5 80,5\n200,25\t81\n", {100.5, 200.25}, {80.5, 81}, {}},
        {"CRLF, BOM, blank lines, signs and exponents",
         "\xEF\xBB\xBF* comment\r\n\r\n  1e2  +8.05e1 \r\n2E2 -0.5\r\n\r\n", {100, 200}, {80.5, -0.5}, {}},
        {"quoted header", "\"Frequency\",\"SPL\"\n50,60\n60,61\n", {50, 60}, {60, 61}, {}},
        {"no newline at the end", "10 1\n20 2", {10, 20}, {1, 2}, {}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EQMeasurementResult r = parseEQMeasurement(QByteArray(c.text));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // EXPECT_EQ on vectors of double compares each value exactly, with no tolerance, so every
        // parsed number must equal the double its literal gives.
        EXPECT_EQ(r.measurement.freq, c.freq);
        EXPECT_EQ(r.measurement.spl, c.spl);
        EXPECT_EQ(r.measurement.phase, c.phase);
    }
}

TEST(EQMeasurementParse, BadLinesAreReportedByNumber)
{
    // Each bad case must fail with the 1-based number of the offending line in errorLine, and that
    // number must also appear in the error text. Comment and header lines count toward the number.
    const struct {
        const char* name;
        const char* text;
        int line;
    } cases[] = {
        {"word after the first point", "* c\n20 1\nfoo bar\n", 3},
        {"second header", "frequency,raw\nspl,db\n20,1\n", 2},
        {"one column", "20 1\n30\n", 2},
        {"four columns", "20 1 2 3\n", 1},
        {"column count changes", "20 1 5\n30 2\n", 2},
        {"falling frequency", "20 1\n30 2\n25 3\n", 3},
        {"repeated frequency", "20 1\n20 2\n", 2},
        {"zero frequency", "0 1\n20 2\n", 1},
        {"negative frequency", "-20 1\n", 1},
        {"not a number", "20 1\n30 nan\n", 2},
        {"infinity", "20 inf\n", 1},
        {"hexadecimal", "0x20 1\n", 1},
        {"two decimal commas", "20;1,2,3\n", 1},
        {"comma and point in one number", "20;1,2.3\n", 1},
        {"level out of range", "20 1e6\n", 1},
        {"stray characters", "20 1dB\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EQMeasurementResult r = parseEQMeasurement(QByteArray(c.text));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorLine, c.line);
        EXPECT_TRUE(r.error.contains(QString::number(c.line))) << r.error.toStdString();
    }
    // The explicit length of 12 keeps the embedded NUL byte. Built from a plain C string, the
    // array would end at the NUL and the second line would be just "30 ".
    const EQMeasurementResult nul = parseEQMeasurement(QByteArray("20 1\n30 \0 2\n", 12));
    EXPECT_FALSE(nul.ok);
    EXPECT_EQ(nul.errorLine, 2);
}

TEST(EQMeasurementParse, EmptyTinyAndOversizedInputsAreRefused)
{
    // Each input here has fewer than two data points, either none at all or one. Such input fails
    // as a whole, and errorLine 0 marks that no single line is to blame.
    for (const char* text : {"", "* only comments\n\n", "frequency,raw\n", "20 1\n"}) {
        SCOPED_TRACE(text);
        const EQMeasurementResult r = parseEQMeasurement(QByteArray(text));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorLine, 0);
        EXPECT_FALSE(r.error.isEmpty());
    }
    // One byte over 16 MB is refused before it is read, whatever it holds.
    const QByteArray big = "10 1\n20 2\n" + QByteArray(EQMeasurementLimits::kMaxBytes, '*');
    const EQMeasurementResult r = parseEQMeasurement(big);
    EXPECT_FALSE(r.ok);
    // The message names the limit as "16 MB", so this text and kMaxBytes must change together.
    EXPECT_TRUE(r.error.contains("16 MB")) << r.error.toStdString();
    // Exactly 16 MB is still read.
    QByteArray limit = "10 1\n20 2\n*" + QByteArray(EQMeasurementLimits::kMaxBytes - 11, ' ');
    ASSERT_EQ(limit.size(), EQMeasurementLimits::kMaxBytes);
    EXPECT_TRUE(parseEQMeasurement(limit).ok);
}

TEST(EQMeasurementParse, PointLimit)
{
    QByteArray text;
    // The reserve only avoids regrowing the array while a line is appended for each point.
    text.reserve(4 * 1024 * 1024);
    // The frequencies 1, 2, ... kMaxPoints rise strictly and every level is 1, so each line is
    // valid and only the count of points decides the outcome.
    for (int i = 1; i <= EQMeasurementLimits::kMaxPoints; ++i)
        text += QByteArray::number(i) + " 1\n";
    const EQMeasurementResult full = parseEQMeasurement(text);
    ASSERT_TRUE(full.ok) << full.error.toStdString();
    EXPECT_EQ(full.measurement.size(), EQMeasurementLimits::kMaxPoints);
    text += QByteArray::number(EQMeasurementLimits::kMaxPoints + 1) + " 1\n";
    const EQMeasurementResult over = parseEQMeasurement(text);
    EXPECT_FALSE(over.ok);
    // The text holds one point per line and no other lines, so the first point past the limit is
    // reported on line kMaxPoints + 1.
    EXPECT_EQ(over.errorLine, EQMeasurementLimits::kMaxPoints + 1);
}

TEST(EQMeasurementParse, FilesAreCheckedBySizeAndNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The blank in the file name checks that the measurement's name is the bare file name, taken
    // as it stands and without the directory.
    const QString good = dir.filePath("left tweeter.txt");
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("* x\n100 80\n1000 82\n");
    f.close();
    const EQMeasurementResult r = loadEQMeasurement(good);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.measurement.name, QString("left tweeter.txt"));

    const QString big = dir.filePath("big.txt");
    QFile g(big);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // Resizing fills the file with zero bytes, so the only thing that makes it fail to load is its
    // size.
    ASSERT_TRUE(g.resize(EQMeasurementLimits::kMaxBytes + 1));
    g.close();
    EXPECT_FALSE(loadEQMeasurement(big).ok);
    EXPECT_FALSE(loadEQMeasurement(dir.filePath("missing.txt")).ok);
}

TEST(EQMeasurement, InterpolationAndMeanLevel)
{
    EQMeasurement m;
    m.freq = {100, 200, 400};
    m.spl = {80, 86, 74};
    // Below the first point and above the last, the end levels are held rather than extrapolated:
    // 50 Hz gives 80 and 1000 Hz gives 74.
    EXPECT_DOUBLE_EQ(m.splAt(50), 80);
    EXPECT_DOUBLE_EQ(m.splAt(1000), 74);
    EXPECT_NEAR(m.splAt(std::sqrt(2.0) * 100), 83, 1e-9); // halfway over log frequency
    // 300 Hz lies log2(1.5) ≈ 0.585 of the way up the octave from 200 to 400 Hz, over which the
    // level falls 12 dB. The expected value is therefore 86 - 7.02 ≈ 78.98.
    EXPECT_NEAR(m.splAt(300), 86 - 12 * std::log2(1.5), 1e-9);
    // Mean over one octave rising 80 -> 86 linearly in log f: 83.
    EXPECT_NEAR(m.meanLevel(100, 200), 83, 0.01);
    // Swapped bounds must give the same mean, so the argument order is free.
    EXPECT_NEAR(m.meanLevel(200, 100), 83, 0.01);
    // An empty measurement yields a mean of 0 rather than failing.
    EXPECT_EQ(EQMeasurement().meanLevel(100, 200), 0.0);
}

// The notices read in the chosen language, with the line number in place.
TEST(EQMeasurementParse, NoticesAreTranslated)
{
    QTranslator zh;
    // The Simplified Chinese catalogue is read from the Qt resource system, so it must be compiled
    // into the test binary.
    ASSERT_TRUE(zh.load(QStringLiteral(":/language/lang_zh_cn.qm")));
    QCoreApplication::installTranslator(&zh);
    const EQMeasurementResult bad = parseEQMeasurement("20 1\n30 2\n25 3\n");
    const EQMeasurementResult empty = parseEQMeasurement("* nothing\n");
    // The translator is removed before the last check. The English text there shows that a message
    // takes the language of the translators installed when the parser runs.
    QCoreApplication::removeTranslator(&zh);
    EXPECT_EQ(bad.error, QStringLiteral("第 3 行：频率不大于前一行的频率。"));
    EXPECT_EQ(empty.error, QStringLiteral("文件中的测量点少于两个。"));
    EXPECT_EQ(parseEQMeasurement("* nothing\n").error, QStringLiteral("The file holds fewer than two measurement points."));
}

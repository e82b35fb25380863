// Reading and writing the filter lists of room measurement tools.
#include "eq/eqfiltertext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Feeds filter-list text through parseEQFilterText and planEQImport, then checks the parsed
// filters, the unreadable line numbers, and the import plan with its report. It also round-trips
// formatEQFilterText output. Lines are numbered from 1. A plan fills at most 31 bands with the
// peaking filters in order, clamps frequency to 20..20000 Hz, gain to ±12 dB and Q to 0.7..9, and
// lists each clamp and each skipped type. The unused bands are set flat. LineCase gives the
// expected outcome of one line.
struct LineCase {
    const char* text;
    bool filter;       // a switched-on filter comes out
    bool unreadable;   // the line is listed as unreadable
    const char* type;
    double freq, gain, q;
};

} // namespace

TEST(EQFilterText, LinesOfBothFormsAndTheirVariants)
{
    // Q for a bandwidth of N octaves is sqrt(2^N)/(2^N - 1). For N = 0.5 that is 1.189/0.414 ≈
    // 2.871, what BW Oct 0.50 must read as.
    const double bwHalf = std::sqrt(std::pow(2.0, 0.5)) / (std::pow(2.0, 0.5) - 1.0);
    // The readable cases vary spacing, tabs, letter case, the kHz unit, a plus sign, BW Oct
    // instead of Q, and trailing spaces with CR. Non-peaking types such as LS and HSC still come
    // out, with their values unchecked. OFF, None and non-filter lines give nothing and are not
    // listed as unreadable.
    const LineCase cases[] = {
        {"Filter  1: ON  PK       Fc   274 Hz  Gain  -9.6 dB  Q  5.000", true, false, "PK", 274, -9.6, 5.0},
        {"Filter: ON PK Fc 274 Hz Gain -9.6 dB Q 5.000", true, false, "PK", 274, -9.6, 5.0},
        {"Filter 12:\tON\tPK\tFc\t1000\tHz\tGain\t3.5\tdB\tQ\t0.707", true, false, "PK", 1000, 3.5, 0.707},
        {"filter 3: on pk fc 50 hz gain 2 db q 1", true, false, "PK", 50, 2, 1},
        {"Filter 4: ON PEQ Fc 2.5 kHz Gain +1.5 dB Q 2", true, false, "PEQ", 2500, 1.5, 2},
        {"Filter 5: ON PK Fc 100 Hz Gain -3.0 dB BW Oct 0.50", true, false, "PK", 100, -3, bwHalf},
        {"  Filter 6: ON PK Fc 100 Hz Gain -3.0 dB Q 2.0  \r", true, false, "PK", 100, -3, 2},
        {"Filter 7: ON LS Fc 105 Hz Gain 7.0 dB Q 0.70", true, false, "LS", 0, 0, 0},
        {"Filter 8: ON HSC Fc 8000 Hz Gain -2 dB", true, false, "HSC", 0, 0, 0},
        {"Filter 9: OFF PK Fc 100 Hz Gain -3.0 dB Q 2.0", false, false, "", 0, 0, 0},
        {"Filter 10: OFF None", false, false, "", 0, 0, 0},
        {"Filter 11: ON None", false, false, "", 0, 0, 0},
        {"Filter Settings file", false, false, "", 0, 0, 0},   // a header, not a filter
        {"Room EQ V5.20", false, false, "", 0, 0, 0},
        // Unreadable: commas as decimal marks, missing fields, not numbers, overflow.
        {"Filter 1: ON PK Fc 274 Hz Gain -9,6 dB Q 5.000", false, true, "", 0, 0, 0},
        {"Filter 1: ON PK Fc 1,000 Hz Gain -9.6 dB Q 5.000", false, true, "", 0, 0, 0},
        {"Filter 1: ON PK Fc 274 Hz Gain -9.6 dB", false, true, "", 0, 0, 0},
        {"Filter 1: ON PK Fc 274 Hz Q 5", false, true, "", 0, 0, 0},
        {"Filter 1: ON PK Gain 1 dB Q 5", false, true, "", 0, 0, 0},
        {"Filter 1: ON PK Fc nan Hz Gain 1 dB Q 5", false, true, "", 0, 0, 0},
        {"Filter 1: ON PK Fc 100 Hz Gain inf dB Q 5", false, true, "", 0, 0, 0},
        {"Filter 1: ON PK Fc 100 Hz Gain 1e999 dB Q 5", false, true, "", 0, 0, 0},
        {"Filter 1: ON PK Fc 100 Hz Gain 1 dB BW Oct 0", false, true, "", 0, 0, 0},
        {"Filter 1: ON PK Fc 100 Hz Gain 1 dB Q", false, true, "", 0, 0, 0},
        {"Filter 1: ON", false, true, "", 0, 0, 0},
        {"Filter 1:", false, true, "", 0, 0, 0},
        {"Filter 1: MAYBE PK Fc 100 Hz Gain 1 dB Q 2", false, true, "", 0, 0, 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.text);
        const EQFilterText t = parseEQFilterText(QByteArray("Header\n") + c.text + "\n");
        ASSERT_EQ(t.filters.size(), c.filter ? 1 : 0);
        EXPECT_EQ(t.unreadable, c.unreadable ? QList<int>{2} : QList<int>{});
        if (!c.filter)
            continue;
        const EQTextFilter& f = t.filters.front();
        EXPECT_EQ(f.line, 2);
        EXPECT_EQ(f.type, QString::fromLatin1(c.type));
        // Only PK and PEQ count as peaking.
        const bool peaking = f.type == QLatin1String("PK") || f.type == QLatin1String("PEQ");
        EXPECT_EQ(f.peaking, peaking);
        if (peaking) {
            EXPECT_DOUBLE_EQ(f.freq, c.freq);
            EXPECT_DOUBLE_EQ(f.gain, c.gain);
            EXPECT_NEAR(f.q, c.q, 1e-9);
        }
    }
}

TEST(EQFilterText, PreampIsReadAndReportedNotApplied)
{
    const EQFilterText t = parseEQFilterText(
        "\xEF\xBB\xBFPreamp: -6.2 dB\r\nFilter 1: ON PK Fc 31 Hz Gain 5.8 dB Q 0.41\r\n");
    ASSERT_TRUE(t.hasPreamp);
    EXPECT_DOUBLE_EQ(t.preamp, -6.2);
    EXPECT_EQ(t.preampLine, 1);
    const EQImportPlan plan = planEQImport(t);
    ASSERT_EQ(plan.bands.size(), 1);
    // Q 0.41 is below the 0.7 floor and is listed as limited. The one filter fills band 1, so
    // bands 2 to 31 are flat. The preamp is reported but not applied.
    EXPECT_EQ(plan.report.toStdString(), "Imported 1 filters\nLimited: Q 0.410 at line 2 set to 0.7\n"
                                         "Bands 2 to 31 set flat\nPreamp -6.2 dB at line 1 not applied");
}

TEST(EQFilterText, PlanMapsPeakingFiltersInOrderAndListsEverythingElse)
{
    QByteArray text = "Filter Settings file\n\n";
    for (int i = 1; i <= 9; ++i) {
        if (i == 4)
            text += "Filter 4: ON LS Fc 105 Hz Gain 7.0 dB Q 0.70\n";
        text += QByteArray("Filter ") + QByteArray::number(i) + ": ON PK Fc " + QByteArray::number(100 * i)
              + " Hz Gain -" + QByteArray::number(i) + ".5 dB Q 2.000\n";
    }
    const EQImportPlan plan = planEQImport(parseEQFilterText(text));
    ASSERT_EQ(plan.bands.size(), 9);
    EXPECT_EQ(plan.skipped, 1);
    EXPECT_EQ(plan.leftOver, 0);
    EXPECT_EQ(plan.report.toStdString(), std::string("Imported 9 filters, 1 skipped: LS at line 6\nBands 10 to 31 set flat"));
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(plan.bands[i].frequency, 100 * (i + 1));
        EXPECT_DOUBLE_EQ(plan.bands[i].gain, -(i + 1) - 0.5);
        EXPECT_DOUBLE_EQ(plan.bands[i].q, 2.0);
        EXPECT_EQ(plan.bands[i].type, int(EQ_PEAK));
        EXPECT_EQ(plan.bands[i].enable, 1.0);
    }
}

TEST(EQFilterText, ValuesAreClampedAndEveryClampIsListed)
{
    // 5 Hz rises to 20, 1e300 dB falls to 12 and Q 0.1 rises to 0.7. 30000 Hz falls to 20000, -15
    // dB rises to -12 and Q 40 falls to 9. 1000.6 Hz is only rounded, so it is not listed.
    const QByteArray text = "Filter 1: ON PK Fc 5 Hz Gain 1e300 dB Q 0.1\n"
                            "Filter 2: ON PK Fc 30000 Hz Gain -15 dB Q 40\n"
                            "Filter 3: ON PK Fc 1000.6 Hz Gain 3 dB Q 2\n";
    const EQImportPlan plan = planEQImport(parseEQFilterText(text));
    ASSERT_EQ(plan.bands.size(), 3);
    EXPECT_EQ(plan.bands[0].frequency, 20);
    EXPECT_EQ(plan.bands[0].gain, 12.0);
    EXPECT_EQ(plan.bands[0].q, 0.7);
    EXPECT_EQ(plan.bands[1].frequency, 20000);
    EXPECT_EQ(plan.bands[1].gain, -12.0);
    EXPECT_EQ(plan.bands[1].q, 9.0);
    EXPECT_EQ(plan.bands[2].frequency, 1001);  // rounded, not a clamp
    EXPECT_EQ(plan.report,
              QStringLiteral("Imported 3 filters\nLimited: frequency 5 Hz at line 1 set to 20 Hz, gain 1e+300 dB at "
                             "line 1 set to 12.0 dB, Q 0.100 at line 1 set to 0.7, frequency 30000 Hz at line 2 set "
                             "to 20000 Hz, gain -15.0 dB at line 2 set to -12.0 dB, Q 40.000 at line 2 set to 9.0\n"
                             "Bands 4 to 31 set flat"));
}

TEST(EQFilterText, TenThousandLinesFillTheBandsAndTheRestIsCountedNotListed)
{
    QByteArray text;
    for (int i = 1; i <= 10000; ++i) {
        // Every thousandth line is a high shelf, 10 in all. The others are peaking filters at 20 +
        // i Hz.
        if (i % 1000 == 0)
            text += "Filter: ON HS Fc 9000 Hz Gain 1 dB Q 1\n";
        else
            text += "Filter: ON PK Fc " + QByteArray::number(20 + i) + " Hz Gain 1.0 dB Q 1.0\n";
    }
    const EQImportPlan plan = planEQImport(parseEQFilterText(text));
    EXPECT_EQ(plan.bands.size(), 31);
    EXPECT_EQ(plan.bands.back().frequency, 51);
    EXPECT_EQ(plan.skipped, 10);
    // 10000 lines less 10 skipped and 31 placed leave 9959 peaking filters left out.
    EXPECT_EQ(plan.leftOver, 10000 - 10 - 31);
    const QStringList lines = plan.report.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    // The report names the first 8 skipped lines and counts the remaining 2.
    EXPECT_EQ(lines[0].toStdString(), std::string("Imported 31 filters, 10 skipped: HS at line 1000, HS at line 2000, HS at "
                                       "line 3000, HS at line 4000, HS at line 5000, HS at line 6000, HS at line "
                                       "7000, HS at line 8000 and 2 more"));
    EXPECT_EQ(lines[1].toStdString(), std::string("9959 filters from line 32 on left out: the amplifier has 31 bands"));
}

TEST(EQFilterText, NothingToImportGivesAnEmptyPlan)
{
    // None of these inputs holds a readable peaking filter: empty text, headers only, a shelf
    // followed by an incomplete filter, and binary bytes. Each gives no bands and an empty report.
    for (const QByteArray& text : {QByteArray(), QByteArray("Room EQ V5.20\nNotes:\n"),
                                   QByteArray("Filter 1: ON LS Fc 105 Hz Gain 7.0 dB Q 0.70\nFilter 2: ON PK\n"),
                                   QByteArray("\0\xff\xfe garbage", 12)}) {
        const EQImportPlan plan = planEQImport(parseEQFilterText(text));
        EXPECT_TRUE(plan.bands.isEmpty());
        EXPECT_TRUE(plan.report.isEmpty());
    }
}

TEST(EQFilterText, ExportReadsBackAsTheSameBands)
{
    QList<EQBandValues> bands{{1.0, 31, 5.8, 0.71, EQ_PEAK}, {1.0, 1250, -9.6, 5.0, EQ_PEAK},
                              {1.0, 20000, 12.0, 9.0, EQ_PEAK}};
    // The export starts with the same header lines the parser skips, then the title and a blank
    // line.
    const QByteArray text = formatEQFilterText(bands, QStringLiteral("EQ of output CH3"));
    EXPECT_TRUE(text.startsWith("Filter Settings file\n\nEQ of output CH3\n\n"));
    // The band line uses the fixed-width layout of the first parsed case, numbered from 1 within
    // the list.
    EXPECT_TRUE(text.contains("Filter  2: ON  PK       Fc  1250 Hz  Gain  -9.6 dB  Q  5.000\n"));
    const EQImportPlan plan = planEQImport(parseEQFilterText(text));
    ASSERT_EQ(plan.bands.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plan.bands[i].frequency, bands[i].frequency);
        EXPECT_DOUBLE_EQ(plan.bands[i].gain, bands[i].gain);
        EXPECT_DOUBLE_EQ(plan.bands[i].q, bands[i].q);
    }
    EXPECT_EQ(plan.skipped, 0);
}

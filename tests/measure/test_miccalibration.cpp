// Microphone calibration files and their correction of a measured response.
#include "measure/miccalibration.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

TEST(MicCalibration, FilesThatRead)
{
    // Expected columns and sensitivity for each readable calibration text. An empty phase vector
    // means no phase column, and sensitivity is 0 when hasSensitivity is false.
    const struct Case {
        const char* name;
        const char* text;
        std::vector<double> freq, db, phase;
        bool hasSensitivity;
        double sensitivity;
    } cases[] = {
        {"quoted sensitivity line, two columns",
         "\"Sens Factor =-1.25dB, SERNO: 7001234\"\n10\t-3.0\n100\t0.0\n20000\t2.5\n",
         {10, 100, 20000}, {-3, 0, 2.5}, {}, true, -1.25},
        {"sensitivity with a colon and no leading digit, CRLF",
         "Sensitivity: -.5 dBFS\r\n20 1\r\n40 2\r\n", {20, 40}, {1, 2}, {}, true, -0.5},
        {"comment, column heads and phase, no sensitivity",
         "* Calibration of microphone 42\nFreq(Hz)\tdB\tPhase\n20\t-1.5\t10\n1000\t0\t0\n16000\t1\t-20\n",
         {20, 1000, 16000}, {-1.5, 0, 1}, {10, 0, -20}, false, 0},
        {"several header lines, one naming a sensor, comma separated", "# Mic\nSensor 12\n\n20,-1\n30,-0.5\n", {20, 30}, {-1, -0.5}, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parser takes the text itself, so these cases need no files.
        const MicCalibrationResult r = parseMicCalibration(c.text);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.calibration.freq, c.freq);
        EXPECT_EQ(r.calibration.db, c.db);
        EXPECT_EQ(r.calibration.phaseDeg, c.phase);
        EXPECT_EQ(r.calibration.hasSensitivity, c.hasSensitivity);
        // A sensitivity line may be quoted, may use "=" or ":", may omit the leading digit
        // ("-.5"), and may carry trailing words such as a serial number or "dBFS". Only the number
        // is kept.
        EXPECT_DOUBLE_EQ(r.calibration.sensitivityDb, c.sensitivity);
    }
}

TEST(MicCalibration, BadFilesNameTheLine)
{
    const struct Case {
        const char* name;
        const char* text;
        int line; // 0: the whole file
    } cases[] = {
        {"words among the data", "20 -1\nabc def\n30 -1\n", 2},
        {"falling frequency", "* cal\n20 -1\n10 -1\n", 3},
        {"correction beyond 40 dB after header, blank and comment lines",
         "Mic 12\n\n20 -1\n* note\n50 55\n", 5},
        {"frequency above 100 kHz", "20 0\n200000 0\n", 2},
        {"phase on some lines only", "20 0 1\n30 0\n", 2},
        {"sensitivity line without a level", "\"Sens Factor = unknown\"\n20 0\n30 0\n", 1},
        {"two sensitivity lines", "Sens Factor =1dB\nSensitivity -2 dB\n20 0\n30 0\n", 2},
        {"one point", "Sens Factor =1dB\n20 0\n", 0},
        {"only a header", "Freq dB\n", 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MicCalibrationResult r = parseMicCalibration(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorLine, c.line);
        EXPECT_FALSE(r.error.isEmpty());
        // The "Line N: " prefix is checked only when a line is named. Whole-file failures, marked
        // by errorLine 0, need only a non-empty message.
        if (c.line > 0) {
            EXPECT_TRUE(r.error.startsWith(QStringLiteral("Line %1: ").arg(c.line))) << r.error.toStdString();
        }
    }
}

TEST(MicCalibration, CorrectionTakesTheMicrophoneOut)
{
    // The microphone reads +2 dB at 1 kHz rising to +6 dB at 4 kHz (linear over log frequency),
    // with 30 degrees of phase there, and 1 dB too high overall.
    const MicCalibrationResult cal =
        parseMicCalibration("Sens Factor =1.0dB\n1000 2 0\n4000 6 30\n");
    ASSERT_TRUE(cal.ok) << cal.error.toStdString();
    MeasuredResponse r;
    r.freq = {500, 1000, 2000, 4000, 8000};
    for (double f : r.freq) {
        // Worked example at 2 kHz: log2(2) = 1, so the microphone adds 2 + 4·1/2 = 4 dB and the
        // recorded level is -10 + 4 + 1 = -5. Below 1 kHz and above 4 kHz the end values hold, as
        // at 500 and 8000 Hz.
        const double mic = f <= 1000 ? 2 : f >= 4000 ? 6 : 2 + 4 * std::log2(f / 1000) / 2;
        // At 2 kHz the microphone adds 15° of phase, so 185° is recorded. The correction must
        // bring it back to 170°.
        const double micPhase = f <= 1000 ? 0 : f >= 4000 ? 30 : 15 * std::log2(f / 1000);
        r.db.push_back(-10 + mic + 1);
        r.phaseDeg.push_back(170 + micPhase); // wraps past 180 above 1 kHz
    }
    applyCalibration(r, cal.calibration);
    for (size_t i = 0; i < r.freq.size(); ++i) {
        SCOPED_TRACE(r.freq[i]);
        EXPECT_NEAR(r.db[i], -10, 1e-9);
        // The corrected level must return to -10 at every frequency, which shows that both the
        // interpolated curve and the sensitivity are subtracted. The phase must return to 170°.
        EXPECT_NEAR(r.phaseDeg[i], 170, 1e-9);
    }

    // A response averaged over positions has no phase: the level is corrected alone.
    MeasuredResponse averaged{{1000, 4000}, {0, 0}, {}};
    applyCalibration(averaged, cal.calibration);
    // At 1 kHz the result is 0 - 2 - 1 = -3, and at 4 kHz it is 0 - 6 - 1 = -7. The phase stays
    // empty rather than being filled with the microphone's phase.
    EXPECT_EQ(averaged.db, (std::vector<double>{-3, -7}));
    EXPECT_TRUE(averaged.phaseDeg.empty());
}

TEST(MicCalibration, FilesAreReadAndNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mic-123.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Sens Factor =0.5dB\n20 1\n20000 -1\n");
    f.close();
    const MicCalibrationResult r = loadMicCalibration(path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.calibration.name, QStringLiteral("mic-123.txt"));
    EXPECT_EQ(r.calibration.freq.size(), 2u);

    const MicCalibrationResult missing = loadMicCalibration(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.errorLine, 0);
    // A file that cannot be opened gives errorLine 0 and exactly this message.
    EXPECT_EQ(missing.error, QStringLiteral("The file cannot be opened."));
}

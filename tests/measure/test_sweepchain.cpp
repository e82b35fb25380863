// The measurement signal chain with synthetic signals: a sweep played through a known path in
// software, recorded, and turned back into that path's response.
#include "eq/eqmeasurement.h"
#include "measure/levelcheck.h"
#include "measure/measuredresponse.h"
#include "measure/sweep.h"
#include "measure/sweepanalysis.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Sizes, fade windows and the delay tolerance below are all computed from this rate. It must match
// the rate at which generateSweep produces samples, since the sweep's length is checked as length
// × kRate samples.
constexpr int kRate = 48000;

// One second-order section, designed as the usual audio cookbook does.
struct Biquad {
    double b0, b1, b2, a1, a2;

    static Biquad peaking(double f0, double gainDb, double q)
    {
        // Here a = 10^(gain/40) is the square root of the linear gain, so |H(f0)| = a². For
        // example, +6 dB gives a ≈ 1.413 and a peak gain of ≈ 1.995.
        const double a = std::pow(10.0, gainDb / 40.0), w = 2 * kPi * f0 / kRate, alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha / a;
        return {(1 + alpha * a) / a0, -2 * std::cos(w) / a0, (1 - alpha * a) / a0, -2 * std::cos(w) / a0,
                (1 - alpha / a) / a0};
    }
    static Biquad highPass(double f0, double q)
    {
        // With q = 0.7071, as the cases use, the response is about 3 dB down at f0.
        const double w = 2 * kPi * f0 / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
        return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
    }
    std::complex<double> at(double f) const
    {
        // z1 is z⁻¹ on the unit circle at frequency f. The returned complex gain gives the level
        // through its magnitude and the phase through its angle.
        const std::complex<double> z1 = std::polar(1.0, -2 * kPi * f / kRate), z2 = z1 * z1;
        return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
    }
};

struct Path {
    std::vector<Biquad> filters;
    int delaySamples = 0;
    double noiseDbfs = -100.0; // white noise added to the recording

    // The filters' responses multiply. The delay is not included, yet the tests compare measured
    // phase with this value directly. They therefore expect the analysis to remove the delay that
    // it reports through peakIndex.
    std::complex<double> at(double f) const
    {
        std::complex<double> h = 1.0;
        for (const Biquad& b : filters)
            h *= b.at(f);
        return h;
    }
    // What the microphone records while the sweep plays: the sweep through the filters and
    // the delay, with noise, for the whole capture length.
    std::vector<float> record(const std::vector<float>& played, int length, unsigned seed = 1) const
    {
        // The buffer has the full capture length and starts silent, so filter tails ring on after
        // the sweep ends. Played samples that the delay would push past the end are dropped.
        std::vector<double> x(size_t(length), 0.0);
        for (size_t i = 0; i < played.size() && i + size_t(delaySamples) < x.size(); ++i)
            x[i + size_t(delaySamples)] = played[i];
        // Each filter runs over the whole buffer in place, with its history starting at zero, so
        // the next filter reads the previous one's output.
        for (const Biquad& b : filters) {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (double& v : x) {
                const double y = b.b0 * v + b.b1 * x1 + b.b2 * x2 - b.a1 * y1 - b.a2 * y2;
                // The older history values shift first, and only then is v overwritten with y.
                // Reversing that order would lose the current input before it becomes x1.
                x2 = x1, x1 = v, y2 = y1, y1 = y, v = y;
            }
        }
        // A fixed seed makes the noise, and with it every SNR result, repeatable from run to run.
        std::mt19937 rng(seed);
        // The standard deviation is 10^(dBFS/20): -100 dBFS gives 1e-5 and -80 dBFS gives 1e-4.
        std::normal_distribution<double> noise(0.0, std::pow(10.0, noiseDbfs / 20.0));
        std::vector<float> out(x.size());
        for (size_t i = 0; i < x.size(); ++i)
            out[i] = float(x[i] + noise(rng));
        return out;
    }
};

// Runs the whole chain: the played sweep is recorded through the path at the capture length the
// settings ask for, then analysed against that same played signal.
SweepAnalysis measure(const SweepSettings& s, const Path& path, unsigned seed = 1)
{
    const std::vector<float> played = generateSweep(s);
    return analyseSweep(s, played, path.record(played, s.captureSamples(), seed));
}

} // namespace

TEST(SweepSignal, LengthLevelAndFadesForEverySetting)
{
    for (double length : SweepSettings::kOfferedLengths) {
        for (double level : {-40.0, -20.0, -3.0, 0.0}) {
            SCOPED_TRACE(testing::Message() << length << " s at " << level << " dBFS");
            SweepSettings s;
            s.lengthSeconds = length;
            s.levelDbfs = level;
            const std::vector<float> x = generateSweep(s);
            ASSERT_EQ(int(x.size()), int(length * kRate));
            double peak = 0.0;
            for (float v : x)
                peak = std::max(peak, std::fabs(double(v)));
            // The requested peak as a linear amplitude, for example -3 dBFS ≈ 0.708. The sweep
            // must land within 0.1 % below it and never above it.
            const double asked = std::pow(10.0, level / 20.0);
            EXPECT_LE(peak, asked) << "louder than asked";
            EXPECT_GT(peak, asked * 0.999) << "the sweep does not reach its level";
            // Fades: silent at both ends, still well below the level 2 ms in and 1 ms before the end.
            EXPECT_EQ(x.front(), 0.0f);
            EXPECT_LT(std::fabs(x.back()), asked * 1e-3);
            // kRate / 500 = 96 samples, which is the first 2 ms.
            for (int i = 0; i < kRate / 500; ++i)
                ASSERT_LT(std::fabs(x[size_t(i)]), asked * 0.02) << "sample " << i;
            // kRate / 1000 = 48 samples, which is the last 1 ms.
            for (size_t i = x.size() - kRate / 1000; i < x.size(); ++i)
                ASSERT_LT(std::fabs(x[i]), asked * 0.03) << "sample " << i;
        }
    }
}

TEST(SweepSignal, SettingsOutOfRangeGiveNoSignal)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing and so convert
        // to one.
        void (*change)(SweepSettings&);
    } cases[] = {
        {"louder than full scale", [](SweepSettings& s) { s.levelDbfs = 0.5; }},
        {"level not a number", [](SweepSettings& s) { s.levelDbfs = std::nan(""); }},
        {"end above half the sample rate", [](SweepSettings& s) { s.endHz = 24001; }},
        {"less than an octave", [](SweepSettings& s) { s.startHz = 1000, s.endHz = 1900; }},
        {"start at 0 Hz", [](SweepSettings& s) { s.startHz = 0; }},
        {"too long", [](SweepSettings& s) { s.lengthSeconds = 60; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepSettings s;
        c.change(s);
        QString error;
        EXPECT_FALSE(s.isValid(&error));
        EXPECT_FALSE(error.isEmpty());
        // Invalid settings yield an empty signal as well as the error text, so callers can rely on
        // either one.
        EXPECT_TRUE(generateSweep(s).empty());
    }
}

TEST(SweepAnalysis, KnownPathsAreRecovered)
{
    const struct Case {
        const char* name;
        Path path;
    } cases[] = {
        {"straight wire", {{}, 0}},
        {"peaking +6 dB at 1 kHz, Q 2", {{Biquad::peaking(1000, 6, 2)}, 0}},
        {"narrow dip -9 dB at 60 Hz, Q 4", {{Biquad::peaking(60, -9, 4)}, 0}},
        {"high-pass at 80 Hz", {{Biquad::highPass(80, 0.7071)}, 0}},
        {"2.5 ms delay", {{}, 120}},
        {"peaks, high-pass and delay together",
         {{Biquad::highPass(50, 0.7071), Biquad::peaking(250, -6, 1.5), Biquad::peaking(6000, 4, 3)}, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SweepAnalysis a = measure(SweepSettings{}, c.path);
        ASSERT_TRUE(a.ok) << a.error.toStdString();
        // The impulse peak must land within one sample of the path's delay.
        EXPECT_NEAR(a.peakIndex, c.path.delaySamples, 1);
        EXPECT_NEAR(a.delaySeconds, c.path.delaySamples / double(kRate), 1.0 / kRate);
        const MeasuredResponse& r = a.response;
        ASSERT_EQ(r.phaseDeg.size(), r.freq.size());
        // 1/48 octave from the sweep's start to its end.
        EXPECT_NEAR(r.freq.front(), 20.0, 1e-9);
        EXPECT_NEAR(r.freq.back(), 20000.0, 1e-6);
        EXPECT_NEAR(std::log2(r.freq[1] / r.freq[0]), 1.0 / 48, 1e-4);
        double worstDb = 0, worstDeg = 0, worstAt = 0;
        for (int i = 0; i < r.size(); ++i) {
            const double f = r.freq[size_t(i)];
            // Only 30 Hz to 16 kHz is held to the tolerances below. Points outside that range are
            // skipped.
            if (f < 30 || f > 16000)
                continue;
            const std::complex<double> h = c.path.at(f);
            const double dDb = std::fabs(r.db[size_t(i)] - 20 * std::log10(std::abs(h)));
            // Wrapping the difference lets a measured phase a whole turn away from the expected
            // one count as a small error.
            const double dDeg = std::fabs(wrapPhaseDegrees(r.phaseDeg[size_t(i)] - std::arg(h) * 180 / kPi));
            if (dDb > worstDb)
                worstDb = dDb, worstAt = f;
            worstDeg = std::max(worstDeg, dDeg);
        }
        EXPECT_LE(worstDb, 0.5) << "at " << worstAt << " Hz";
        EXPECT_LE(worstDeg, 5.0);
    }
}

TEST(SweepAnalysis, EveryLengthRecoversTheSamePath)
{
    // A +5 dB peak at 120 Hz with Q 3, and a delay of 37 samples. The delay is not a whole number
    // of milliseconds.
    const Path path{{Biquad::peaking(120, 5, 3)}, 37};
    for (double length : SweepSettings::kOfferedLengths) {
        SCOPED_TRACE(testing::Message() << length << " s");
        SweepSettings s;
        s.lengthSeconds = length;
        const SweepAnalysis a = measure(s, path);
        ASSERT_TRUE(a.ok);
        EXPECT_NEAR(a.peakIndex, 37, 1);
        const EQMeasurement m = toEQMeasurement(a.response, QStringLiteral("m"));
        // 120 Hz is the peak's centre, where |H| is exactly 5 dB, so each sweep length must
        // recover that level within 0.5 dB.
        EXPECT_NEAR(m.splAt(120), 5.0, 0.5);
        EXPECT_NEAR(m.splAt(1000), 20 * std::log10(std::abs(path.at(1000))), 0.5);
    }
}

TEST(SweepAnalysis, SignalToNoiseFollowsTheNoise)
{
    // The two paths differ only in their noise, which is 20 dB higher in the noisy one.
    const Path quiet{{}, 0, -100.0}, noisy{{}, 0, -80.0};
    const SweepAnalysis a = measure(SweepSettings{}, quiet), b = measure(SweepSettings{}, noisy);
    ASSERT_TRUE(a.ok && b.ok);
    // The reported SNR must follow the 20 dB change in noise to within 1.5 dB.
    EXPECT_NEAR(a.snrDb - b.snrDb, 20.0, 1.5);
    // -20 dBFS sweep over noise at -80 dBFS: far more than the 60 dB of the raw recording,
    // the sweep's length gathers the signal.
    EXPECT_GT(b.snrDb, 60.0);
    // Even at -100 dBFS, noise is present, so the SNR stays below the kNoNoise value.
    EXPECT_LT(a.snrDb, SweepAnalysis::kNoNoise);
}

TEST(SweepAnalysis, RecordingsThatDoNotFitAreRefused)
{
    const SweepSettings s;
    const std::vector<float> played = generateSweep(s);
    const struct Case {
        const char* name;
        std::vector<float> played, recorded;
    } cases[] = {
        {"recording shorter than the sweep", played, std::vector<float>(played.size() - 1, 0.1f)},
        {"recording longer than a sweep's capture plus 10 s",
         played, std::vector<float>(size_t(s.captureSamples() + 10 * kRate + 1), 0.0f)},
        {"played signal of another length", std::vector<float>(100, 0.5f), Path{}.record(played, s.captureSamples())},
        {"silent recording", played, std::vector<float>(size_t(s.captureSamples()), 0.0f)},
        {"silent sweep", std::vector<float>(played.size(), 0.0f), Path{}.record(played, s.captureSamples())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SweepAnalysis a = analyseSweep(s, c.played, c.recorded);
        EXPECT_FALSE(a.ok);
        EXPECT_FALSE(a.error.isEmpty());
        // A refused analysis also leaves its response empty, so no partial result can be used by
        // mistake.
        EXPECT_TRUE(a.response.isEmpty());
    }
}

TEST(LevelCheck, VerdictsAndTheirTexts)
{
    // A square wave of the given RMS level.
    auto level = [](double dbfs, double peakDbfs = 1.0) {
        std::vector<float> v(4800);
        const double a = std::pow(10.0, dbfs / 20.0);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = float(i % 2 ? a : -a);
        if (peakDbfs <= 0.0)
            v[100] = float(std::pow(10.0, peakDbfs / 20.0));
        return v;
    };
    const struct Case {
        const char* name;
        std::vector<float> noise, signal;
        LevelCheck::Verdict verdict;
        const char* message;
    } cases[] = {
        {"42 dB above the noise", level(-60.3), level(-18), LevelCheck::Verdict::TooQuiet,
         "Raise the volume: the signal is 42 dB above the noise"},
        {"signal below the noise", level(-30), level(-40), LevelCheck::Verdict::TooQuiet,
         "Raise the volume: the signal is 0 dB above the noise"},
        {"nothing recorded at all", level(-400), level(-400), LevelCheck::Verdict::TooQuiet,
         "Raise the volume: the signal is 0 dB above the noise"},
        {"60 dB above the noise", level(-80), level(-20), LevelCheck::Verdict::Ok, ""},
        {"a digital loopback without noise", std::vector<float>(4800, 0.0f), level(-20), LevelCheck::Verdict::Ok, ""},
        {"one sample at 16-bit full scale", level(-90), level(-20, 20 * std::log10(32767.0 / 32768)),
         LevelCheck::Verdict::Clipped, "The recording clipped: lower the level"},
        {"clipped and too quiet: clipping is told", level(-30), level(-20, 0.0), LevelCheck::Verdict::Clipped,
         "The recording clipped: lower the level"},
        {"loud but below full scale", level(-90), level(-20, -0.1), LevelCheck::Verdict::Ok, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelCheck check = checkLevel(c.noise, c.signal);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(check.message.toStdString(), c.message);
    }
}

TEST(MeasuredResponse, PowerAverageOfPositions)
{
    const std::vector<double> grid{100, 1000, 10000};
    // Builds one position's response on the shared three-point grid.
    auto at = [&](std::vector<double> db, std::vector<double> phase = {}) { return MeasuredResponse{grid, db, phase}; };
    const struct Case {
        const char* name;
        std::vector<MeasuredResponse> positions;
        std::vector<double> db;
        bool keepsPhase;
    } cases[] = {
        {"one position is kept with its phase", {at({1, 2, 3}, {10, 20, 30})}, {1, 2, 3}, true},
        {"equal positions", {at({5, 5, 5}, {1, 1, 1}), at({5, 5, 5}, {1, 1, 1})}, {5, 5, 5}, false},
        {"a dip at one position is filled by power",
         {at({0, 0, 0}), at({0, -10, -200})}, {0, 10 * std::log10(1.1 / 2), 10 * std::log10(0.5)}, false},
        {"three positions", {at({6, 0, 0}), at({0, 0, 0}), at({-6, 0, 0})},
         {10 * std::log10((std::pow(10, 0.6) + 1 + std::pow(10, -0.6)) / 3), 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasuredResponse avg;
        QString error;
        ASSERT_TRUE(averagePositions(c.positions, avg, &error)) << error.toStdString();
        EXPECT_EQ(avg.freq, grid);
        ASSERT_EQ(avg.db.size(), c.db.size());
        for (size_t i = 0; i < c.db.size(); ++i)
            EXPECT_NEAR(avg.db[i], c.db[i], 1e-9) << grid[i] << " Hz";
        // Phase survives only when a single position is given. Averaging even two identical
        // positions drops it.
        EXPECT_EQ(!avg.phaseDeg.empty(), c.keepsPhase);
    }

    MeasuredResponse avg;
    QString error;
    EXPECT_FALSE(averagePositions({}, avg, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    const MeasuredResponse other{{100, 1000, 20000}, {0, 0, 0}, {}};
    // The grids differ only in their last point (20000 Hz against 10000 Hz), and that alone must
    // make the average fail.
    EXPECT_FALSE(averagePositions({at({0, 0, 0}), other}, avg, &error)) << "grids differ";
    EXPECT_FALSE(error.isEmpty());
}

TEST(MeasuredResponse, ExportReadsBackAsTheSameMeasurement)
{
    Path path{{Biquad::peaking(400, -4, 2)}, 10};
    const SweepAnalysis a = measure(SweepSettings{}, path);
    ASSERT_TRUE(a.ok);
    for (bool averaged : {false, true}) {
        SCOPED_TRACE(averaged ? "averaged, without phase" : "one position, with phase");
        MeasuredResponse r = a.response;
        if (averaged) {
            // Averaging two copies of the same response keeps its levels and drops its phase. This
            // gives the no-phase variant of the export.
            ASSERT_TRUE(averagePositions({a.response, a.response}, r, nullptr));
        }
        // The newline in the name must not break the saved file, so the data must still read back
        // point for point.
        const EQMeasurement m = toEQMeasurement(r, QStringLiteral("Front left\nmeasured"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("front.txt"));
        QString error;
        ASSERT_TRUE(saveEQMeasurement(m, file, &error)) << error.toStdString();
        const EQMeasurementResult back = loadEQMeasurement(file);
        ASSERT_TRUE(back.ok) << back.error.toStdString();
        ASSERT_EQ(back.measurement.size(), m.size());
        // A phase column is written only when the response has phase.
        EXPECT_EQ(back.measurement.phase.size(), averaged ? 0u : m.freq.size());
        for (int i = 0; i < m.size(); ++i) {
            ASSERT_NEAR(back.measurement.freq[size_t(i)], m.freq[size_t(i)], 1e-6);
            // Levels and phases come back within 5e-4 rather than exactly.
            ASSERT_NEAR(back.measurement.spl[size_t(i)], m.spl[size_t(i)], 5e-4);
            if (!averaged) {
                ASSERT_NEAR(back.measurement.phase[size_t(i)], m.phase[size_t(i)], 5e-4);
            }
        }
    }
    QString error;
    // Saving into a directory that does not exist must fail and fill the error text.
    EXPECT_FALSE(saveEQMeasurement(toEQMeasurement(a.response, {}), QStringLiteral("/nonexistent/dir/x.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
}

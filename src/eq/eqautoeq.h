#pragma once

#include "eq/eqmeasurement.h"
#include "eq/eqtypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// Level in dB at frequency f of an EQ band as the amplifier designs it: a peaking section at
// 48 kHz up to 1000 Hz, at 192 kHz above (double precision).
double eqPeakDb(double fc, double gainDb, double q, double f);

// Frequencies from f1 to f2 (inclusive), evenly spaced over log frequency, perOctave a
// octave (at least two points).
std::vector<double> eqLogGrid(double f1, double f2, int perOctave);

// 1/fraction-octave smoothing of values over rising frequencies: every value becomes the mean
// of the values within half the width on each side. fraction <= 0 leaves the values as they are.
std::vector<double> eqSmoothOctave(const std::vector<double>& freq, const std::vector<double>& db, double fraction);

// The response the tuned output should have, in dB relative to the normalised measurement.
class EQTarget
{
public:
    enum Kind {
        Flat = 0,
        BassShelf,     // +6 dB below 80 Hz
        Tilt,          // -1 dB per octave above 1 kHz
        BassShelfTilt, // both
        File,          // a measurement-format file, normalised like the measurement
        KindCount
    };

    EQTarget() = default;
    explicit EQTarget(Kind kind) : m_kind(kind) {}
    // The file's curve less its mean over [f1, f2].
    static EQTarget fromFile(const EQMeasurement& curve, double f1, double f2);

    Kind kind() const { return m_kind; }
    double levelAt(double f) const;
    // The preset's name for the user (translated); the file name for File.
    QString name() const;
    static QString presetName(Kind kind);

private:
    Kind m_kind = Flat;
    EQMeasurement m_curve;
    double m_offset = 0.0;
};

// Amplifier ranges of an EQ band.
struct EQBandRanges {
    double freqMin = 20.0, freqMax = 20000.0;
    double gainMin = -12.0, gainMax = 12.0;
    double qMin = 0.7, qMax = 9.0;
};

struct EQAutoOptions {
    double fMin = 20.0, fMax = 20000.0; // fit range, Hz (kept within the measurement)
    double maxBoost = 3.0;              // dB, 0..12
    double maxCut = -12.0;              // dB, -12..0
    int bands = EQSlot::BandCount;      // PEQ: at most this many of the bands the fit may use
    bool graphic = false;               // GEQ: gains only, frequencies and Qs stay
    // The fit uses the free bands only (flat peaking bands, on or off); with this set it may
    // use every band, the tuner's own settings included.
    bool changeSetBands = false;
    double smoothing = 6.0;             // 1/N octave; 0 = none
    // A dip more than this far below the measurement's one-octave mean is a null the EQ leaves
    // alone; 0 = no such guard.
    double nullDepth = 10.0;
    int pointsPerOctave = 48; // density of the fit grid
    EQBandRanges ranges;
};

struct EQAutoResult {
    bool ok = false;
    QString error;                                     // translated, when !ok
    std::array<EQBandValues, EQSlot::BandCount> bands; // the 31 EQ bands after the fit
    QList<int> used;                                   // bands the fit could set, ascending
    QList<int> changed;                                // bands that differ from the current ones
    // The band fitted, within the measurement, and the RMS deviation of the prediction from
    // the target over it (eqDeviation), before and after.
    double fitLow = 0.0, fitHigh = 0.0;
    double rmsBefore = 0.0, rmsAfter = 0.0;
    // The same over 200 Hz-10 kHz, as far as the measurement covers it (midHigh 0: not at all).
    double midLow = 0.0, midHigh = 0.0;
    double midBefore = 0.0, midAfter = 0.0;
    // Parts of the fitted band the largest boost cannot bring to the target, left out of the
    // fit: the response falls off below fallsBelow / above fallsAbove (0: it does not), and
    // dipsLeftOut narrow dips in between, the deepest at deepestDip Hz.
    double fallsBelow = 0.0, fallsAbove = 0.0;
    int dipsLeftOut = 0;
    double deepestDip = 0.0;
    int iterations = 0;
};

// Response in dB of the output's crossover slots (31, 32) at f, as the curve view draws them.
double eqCrossoverDb(const EQBandSource& bands, double f);
// Sum of the enabled, non-all-pass EQ bands of a set in dB at f.
double eqBandsDb(const std::array<EQBandValues, EQSlot::BandCount>& bands, double f);

// The bands an Auto EQ may set: with all, every EQ band; otherwise the free ones, peaking
// bands at 0 dB (on, or off and so unused).
QList<int> eqFreeBands(const EQBandSource& current, bool all);

// Where a measurement can be fitted: the widest stretch where its smoothed response stays
// within kUsableDistance below its passband level (its ends within kEdgeDistance), narrowed
// to the crossover pass band where crossovers are on, within the measurement and the band
// ranges, in whole Hz.
struct EQUsableBand {
    static constexpr double kUsableDistance = 6.0; // dB below the passband level
    // The ends come in to where the response is within this of the level (the default
    // largest boost can lift it there).
    static constexpr double kEdgeDistance = 3.0;
    double low = 0.0, high = 0.0;
    double level = 0.0; // the passband level, dB on the measurement's own scale
    // The response itself falls off below low / above high (not the crossover or the data).
    bool fallsBelow = false, fallsAbove = false;
};
EQUsableBand eqUsableBand(const EQMeasurement& measurement, const EQBandSource& current, const EQBandRanges& ranges);

// The options an Auto EQ starts from: the measurement's usable band as the range, every free
// band, the other defaults of EQAutoOptions.
EQAutoOptions eqDefaultAutoOptions(const EQMeasurement& measurement, const EQBandSource& current,
                                   const EQBandRanges& ranges, bool graphic);

// RMS deviation in dB of measurement + offset + crossover + bands from the target over
// [f1, f2], 48 points per octave, about its mean there: the output's gain sets the level, the
// EQ the shape. 0 when the band is empty.
double eqDeviation(const EQMeasurement& measurement, double offsetDb, const EQTarget& target,
                   const EQBandSource& crossover, const std::array<EQBandValues, EQSlot::BandCount>& bands,
                   double f1, double f2);

// Texts for the user: "140 Hz", "2.2 kHz"; band lists "1-4, 9, 12-31"; the deviation
// "deviation over 140 Hz-20 kHz 4.9 → 1.6 dB"; what the fit left out, one note a line.
QString eqFrequencyText(double hz);
QString eqBandListText(const QList<int>& bands);
QString eqDeviationText(double f1, double f2, double before, double after);
QStringList eqFallsOffNotes(double fallsBelow, double fallsAbove);
QStringList eqLeftOutNotes(const EQAutoResult& result);

// Fits the EQ of one output so that measurement + offset + EQ + crossover meets the target
// over the option's range. current gives the bands as they are: the bands the fit does not
// use stay as they are and count in the prediction (GEQ also keeps the frequencies and Qs;
// crossover slots are read for the prediction). The fitted filters go to the bands used in
// ascending frequency. Parameters end on the amplifier's steps: whole Hz, 0.1 dB, Q to 0.01.
EQAutoResult fitEQ(const EQMeasurement& measurement, double offsetDb, const EQTarget& target,
                   const EQBandSource& current, const EQAutoOptions& options);

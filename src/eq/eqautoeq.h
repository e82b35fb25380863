#pragma once

#include "eq/eqmeasurement.h"
#include "eq/eqtypes.h"

#include <QList>
#include <QString>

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
    double fMin = 20.0, fMax = 20000.0; // fit range, Hz
    double maxBoost = 3.0;              // dB, 0..12
    double maxCut = -12.0;              // dB, -12..0
    int bands = 10;                     // PEQ: number of bands used, from band 1 on
    bool graphic = false;               // GEQ: gains only, frequencies and Qs stay
    double smoothing = 6.0;             // 1/N octave; 0 = none
    // A dip more than this far below the measurement's one-octave mean is a null the EQ leaves
    // alone; 0 = no such guard.
    double nullDepth = 10.0;
    int pointsPerOctave = 48;   // density of the fit grid
    // Both solve the same bounded least-squares problem; NormalEquations is the faster (see the
    // measurement benchmark), EigenLM is Eigen's general Levenberg-Marquardt.
    enum Solver { NormalEquations, EigenLM };
    Solver solver = NormalEquations;
    EQBandRanges ranges;
};

struct EQAutoResult {
    bool ok = false;
    QString error;                                     // translated, when !ok
    std::array<EQBandValues, EQSlot::BandCount> bands; // the 31 EQ bands after the fit
    QList<int> changed;                                // bands that differ from the current ones
    double rmsBefore = 0.0;                            // dB, predicted vs target over the range
    double rmsAfter = 0.0;
    int iterations = 0;
};

// Response in dB of the output's crossover slots (31, 32) at f, as the curve view draws them.
double eqCrossoverDb(const EQBandSource& bands, double f);
// Sum of the enabled, non-all-pass EQ bands of a set in dB at f.
double eqBandsDb(const std::array<EQBandValues, EQSlot::BandCount>& bands, double f);

// Fits the EQ of one output so that measurement + offset + EQ + crossover meets the target
// over the option's range. current gives the bands as they are (GEQ keeps their frequencies
// and Qs; crossover slots are read for the prediction). Parameters end on the amplifier's
// steps: whole Hz, 0.1 dB, Q to 0.01.
EQAutoResult fitEQ(const EQMeasurement& measurement, double offsetDb, const EQTarget& target,
                   const EQBandSource& current, const EQAutoOptions& options);

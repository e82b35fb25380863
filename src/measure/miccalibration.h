#pragma once

#include "measure/measuredresponse.h"

#include <QByteArray>
#include <QString>

#include <vector>

// A measurement microphone's calibration file, in the usual text form:
//   "Sens Factor =-1.25dB, SERNO: 123456"     optional header lines; one may give the
//   * comment                                  sensitivity
//   10.0    -3.20   12.0
//   20.0    -1.10    6.5                       frequency (Hz), dB, optional phase (degrees)
// The data lines follow the measurement text format (tabs, blanks, commas or semicolons;
// rising frequencies; the same number of columns on every line). Header lines are those
// before the first data line that begin with a letter, a quote, '#' or '*'; one that names
// "Sens" or "Sensitivity" must give a level in dB. A file that
// does not read gets an error naming its line.
struct MicCalibration {
    std::vector<double> freq;
    std::vector<double> db;
    std::vector<double> phaseDeg;  // empty when the file has none
    bool hasSensitivity = false;
    double sensitivityDb = 0.0;    // the level the microphone reads above the true one
    QString name;

    bool isEmpty() const { return freq.empty(); }
    // The correction at f, interpolated over log frequency; the end values outside the range.
    double dbAt(double f) const;
    double phaseAt(double f) const;
};

struct MicCalibrationLimits {
    static constexpr double kMaxAbsDb = 40.0;
    static constexpr double kMaxAbsSensitivityDb = 200.0;
    static constexpr double kMaxHz = 100000.0;
};

struct MicCalibrationResult {
    bool ok = false;
    MicCalibration calibration;
    int errorLine = 0; // 1-based; 0 when the fault concerns the whole file
    QString error;     // for the notice, naming the line
};

MicCalibrationResult parseMicCalibration(const QByteArray& text);
// Reads a file (its size checked before anything is read); the name is the file's.
MicCalibrationResult loadMicCalibration(const QString& path);

// Takes the microphone out of a measured response: the curve and the sensitivity are
// subtracted from the level and, when both have one, the calibration's phase from the phase.
void applyCalibration(MeasuredResponse& response, const MicCalibration& calibration);

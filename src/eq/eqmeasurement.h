#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A frequency response measured at the listening position, as measurement programs export it:
//   * comment lines start with '*'
//   20.000, 78.25, -12.5        frequency (Hz), SPL (dB), optional phase (degrees)
// Fields are separated by tabs, blanks, commas or semicolons. A line that has a semicolon or
// whose comma-separated fields are not all numbers may use the comma as its decimal mark
// ("20,5;78,25", "20,5 78,25"). One header line before the first point is allowed
// ("frequency,raw", "Freq(Hz) SPL(dB) Phase(degrees)"). Frequencies rise strictly.
struct EQMeasurement {
    std::vector<double> freq;  // Hz, strictly rising, > 0
    std::vector<double> spl;   // dB
    std::vector<double> phase; // degrees; empty when the file has none
    QString name;              // shown in the view; the file name when loaded from a file

    bool isEmpty() const { return freq.empty(); }
    int size() const { return int(freq.size()); }
    // SPL at f, interpolated linearly over log frequency; the end values outside the range.
    double splAt(double f) const;
    // Mean SPL over [f1, f2], sampled evenly over log frequency; 0 when empty.
    double meanLevel(double f1, double f2) const;
};

// values[i] belongs to freq[i] (rising): the value at f, interpolated linearly over log
// frequency; the end values outside the range; 0 when empty or the sizes differ.
double eqInterpolateLogFreq(const std::vector<double>& freq, const std::vector<double>& values, double f);

struct EQMeasurementLimits {
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    static constexpr int kMaxPoints = 200000;
};

struct EQMeasurementResult {
    bool ok = false;
    EQMeasurement measurement;
    int errorLine = 0; // 1-based line of the fault; 0 when it concerns the whole file
    QString error;     // translated text for the notice
};

// Reads the text of a measurement or target file. Refuses more than kMaxBytes, more than
// kMaxPoints points, fewer than two, and any line that is neither a comment, blank, the
// one header nor a point.
EQMeasurementResult parseEQMeasurement(const QByteArray& text);
// Reads a file: the size is checked before anything is read.
EQMeasurementResult loadEQMeasurement(const QString& path);
// Reads a file of this format (or one built on it) whole: false, with *error set to a text
// for the notice, when it cannot be opened or is larger than kMaxBytes (checked before
// anything is read; a file that grows meanwhile still gives more than kMaxBytes).
bool readEQMeasurementFile(const QString& path, QByteArray& data, QString* error);

// The measurement as a text file of the same format: two comment lines (the name and the
// column heads), then one line per point with frequency, SPL and, when it has one, phase,
// separated by tabs, to a precision parseEQMeasurement reads back within 0.0005.
QByteArray formatEQMeasurement(const EQMeasurement& measurement);
// Writes formatEQMeasurement to a file, replacing it whole or not at all. False, with
// *error set to a text for the notice, when it cannot be written.
bool saveEQMeasurement(const EQMeasurement& measurement, const QString& path, QString* error);

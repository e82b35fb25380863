#pragma once

#include "eq/eqautoeq.h"

#include <QObject>
#include <QString>

// Room measurements for the selected output, from the File menu and the measurement row
// of the curve view: import and clear a measurement, choose a target file, and the Auto EQ
// fit with its one-step apply. A file that does not read leaves everything as it was and
// is told in the shared notice box with its line.
class MeasurementFlows : public QObject
{
    Q_OBJECT
public:
    // Asks for a file and imports it for the selected output.
    static void importMeasurement();
    static bool importMeasurementFrom(const QString& path);
    static void clearMeasurement();

    // A measurement taken in the tool becomes the output's measurement as an import does: it
    // is written as a measurement file into measurementFolder(), whose path the settings
    // keep, so the next start shows it again (a file that cannot be written is told, and the
    // measurement is kept for this run). After an Auto EQ was applied to the output it is a
    // Measure Again: the old measurement stays beside the new one and *againText says how
    // the deviation from the target over the fitted band changed ("CH1 measured again:
    // deviation over 140 Hz-20 kHz 4.9 → 1.6 dB"); otherwise *againText is empty.
    static bool takeMeasurement(int chn, const EQMeasurement& measurement, QString* againText);
    static QString measurementFolder();
    // RMS deviation in dB of the measurement from the target over [f1, f2], about its mean
    // there (the level is the output's gain); 0 when the band is empty.
    static double measurementDeviation(const EQMeasurement& measurement, const EQTarget& target, double f1,
                                       double f2);
    // Asks for a file and writes the selected output's measurement as a REW text file.
    static void exportMeasurement();
    static bool exportMeasurementTo(int chn, const QString& path);
    // Asks for a target file; the target becomes that file's curve.
    static void chooseTargetFile();
    static bool loadTargetFrom(const QString& path);

    // The amplifier's EQ band ranges.
    static EQBandRanges bandRanges();
    // The usable band of the output's measurement (the whole band range without one).
    static EQUsableBand usableBand(int chn);
    // The options an Auto EQ for the output starts from: the range is the usable band of its
    // measurement, boost +3 dB, cut -12 dB, every free band, 1/6-octave smoothing, and in GEQ
    // mode gains only.
    static EQAutoOptions defaultAutoOptions(int chn);
    // Fits the output's EQ to the current target (nothing is sent).
    static EQAutoResult fitAutoEQ(int chn, const EQAutoOptions& options);
    // Sends the bands of a fit that differ from what the output has now, on its link group,
    // as one undo step, and waits for the amplifier's confirmation. The output must be the
    // selected one. Every outcome but success is told in the notice box.
    static bool applyAutoEQ(int chn, const EQAutoResult& result);
    // What an applied fit did: "CH1: 7 bands set; deviation over 140 Hz-20 kHz 4.9 → 1.6 dB;
    // over 200 Hz-10 kHz ...".
    static QString appliedText(int chn, const EQAutoResult& result);

    static QString fileFilter();
};

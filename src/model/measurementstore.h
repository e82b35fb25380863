#pragma once

#include "eq/eqautoeq.h"
#include "eq/eqmeasurement.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>

// The room measurements of the outputs, kept for the run, one per output, with what the
// curve view needs to show them: the band over which a measurement's mean level is put on
// the 0 dB line, the user's shift of the shown curves, and the target the EQ should reach.
// The file of each measurement is remembered in the settings store, so the next start can
// show it again; a file that no longer reads is forgotten quietly.
//
// An Auto EQ preview (the bands a fit proposes, not yet sent) is kept here too, so the curve
// view can draw where they would lead.
class MeasurementStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int kChannelCount = 16;
    static constexpr double kDefaultBandLow = 200.0;
    static constexpr double kDefaultBandHigh = 2000.0;
    static constexpr double kShiftLimit = 30.0;

    explicit MeasurementStore(QObject* parent = nullptr);

    bool has(int chn) const;
    // Null when the output has none.
    const EQMeasurement* measurement(int chn) const;
    QString path(int chn) const;
    // Replaces the output's measurement; the path goes to the settings store (empty: kept
    // for this run only).
    void set(int chn, const EQMeasurement& measurement, const QString& path);
    // Measure Again: replaces the output's measurement like set(), keeping the one it
    // replaces as previous() so the view shows both, and the band the last Auto EQ fitted.
    void setAgain(int chn, const EQMeasurement& measurement, const QString& path);
    // The measurement a Measure Again replaced, shown beside the new one; null when none.
    const EQMeasurement* previous(int chn) const;
    // The band the last Auto EQ applied to the output was fitted over, until its measurement
    // is replaced by set() or cleared: a new measurement then is a Measure Again.
    void setFitBand(int chn, double low, double high);
    bool fitBand(int chn, double* low, double* high) const;
    void clear(int chn);
    // Reads the files the settings store names; those that no longer read are dropped from it.
    void restore();

    // The band whose mean level is put on the 0 dB line, for every output.
    double bandLow() const { return m_bandLow; }
    double bandHigh() const { return m_bandHigh; }
    // Ignored unless 20 <= low, high <= 20000 and high > low * 1.1.
    void setBand(double low, double high);
    // The user's shift of the shown curves (measurement, prediction, target), dB.
    double shift(int chn) const;
    void setShift(int chn, double db);
    // The measurement's mean over the band: shown and fitted as level - mean.
    double normalisation(int chn) const;

    const EQTarget& target() const { return m_target; }
    void setTarget(const EQTarget& target);
    // The target file's curve, kept so a change of the band normalises it again.
    void setTargetFile(const EQMeasurement& curve);

    // The bands an Auto EQ proposes for an output, until applied or dropped.
    void setPreview(int chn, const std::array<EQBandValues, EQSlot::BandCount>& bands);
    void clearPreview();
    int previewChannel() const { return m_preview ? m_previewChannel : -1; }
    const std::array<EQBandValues, EQSlot::BandCount>* preview() const { return m_preview ? &*m_preview : nullptr; }

    // Counts every change of what the view shows (measurement, band, shift, target, preview).
    quint64 generation() const { return m_generation; }

signals:
    // An output's measurement, shift or the shared band or target changed (chn -1: all).
    void changed(int chn);
    void previewChanged();

private:
    static bool valid(int chn) { return chn >= 0 && chn < kChannelCount; }
    void touch(int chn);

    struct Entry {
        EQMeasurement measurement;
        QString path;
        double shift = 0.0;
        double mean = 0.0;
        bool present = false;
        EQMeasurement previous;
        bool hasPrevious = false;
        double fitLow = 0.0, fitHigh = 0.0; // 0: no Auto EQ applied since the measurement
    };
    std::array<Entry, kChannelCount> m_entries;
    double m_bandLow = kDefaultBandLow;
    double m_bandHigh = kDefaultBandHigh;
    EQTarget m_target;
    EQMeasurement m_targetCurve;
    std::optional<std::array<EQBandValues, EQSlot::BandCount>> m_preview;
    int m_previewChannel = -1;
    quint64 m_generation = 0;
};

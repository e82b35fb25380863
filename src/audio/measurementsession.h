#pragma once

#include "audio/sweepmeasurement.h"
#include "measure/measuredresponse.h"
#include "measure/miccalibration.h"

#include <QObject>
#include <QPointer>

// A measurement of one output over several microphone positions: one sweep per position,
// each started by the user (measureNext) after moving the microphone; a position that fails
// (level check, device) is measured again on the next call. When the last position is in,
// the responses are calibrated with the microphone's file and power-averaged into result().
//
//   MeasurementSession s(out, in, settings, 6, calibration);
//   connect(&s, &MeasurementSession::positionFinished, ...);   // prompt for the next one
//   connect(&s, &MeasurementSession::completed, ...);          // s.result()
//   s.measureNext();
class MeasurementSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMinPositions = 1;
    static constexpr int kMaxPositions = 16;

    MeasurementSession(const QAudioDevice& output, const QAudioDevice& input, const SweepSettings& settings,
                       int positions, const MicCalibration& calibration, QObject* parent = nullptr);

    int positions() const { return m_positions; }
    // Positions measured so far.
    int measured() const { return int(m_responses.size()); }
    bool running() const { return m_run != nullptr; }
    bool complete() const { return m_complete; }
    // What the user does next: "Move the microphone to position 3 of 6, then press Measure".
    QString promptText() const;

    // Starts the sweep of the next position; false when one runs or all are measured.
    bool measureNext();
    // Stops the sound at once; the position in progress is dropped, those measured are kept.
    void cancel();

    // The calibrated average, once complete.
    const MeasuredResponse& result() const { return m_result; }
    // The lowest signal-to-noise figure of the positions, dB.
    double snrDb() const { return m_snrDb; }
    // The last position's delay from the start of playback to the impulse response's peak:
    // the audio path's round trip (output and input latency) plus the sound's flight, s.
    double delaySeconds() const { return m_delaySeconds; }
    // The level check of the last position measured.
    const LevelCheck& levelCheck() const { return m_level; }
    const SweepSettings& settings() const { return m_settings; }

signals:
    // Over all positions, 0..1.
    void progress(double fraction);
    // One position ended: ok, or the text that says why not (empty when cancelled).
    void positionFinished(int position, bool ok, const QString& text);
    void completed();

private:
    void runFinished(bool ok);

    QAudioDevice m_output;
    QAudioDevice m_input;
    SweepSettings m_settings;
    int m_positions;
    MicCalibration m_calibration;
    SweepMeasurement* m_run = nullptr;
    std::vector<MeasuredResponse> m_responses;
    MeasuredResponse m_result;
    double m_snrDb = SweepAnalysis::kNoNoise;
    double m_delaySeconds = 0.0;
    LevelCheck m_level;
    bool m_complete = false;
};

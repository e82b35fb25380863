#pragma once

#include "measure/levelcheck.h"
#include "measure/sweep.h"
#include "measure/sweepanalysis.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QAudioSink;
class QAudioSource;
class QBuffer;
class QIODevice;
class QTimer;

// The sound devices a measurement can use, as the system's audio server lists them.
struct AudioDevices {
    QList<QAudioDevice> outputs;
    QList<QAudioDevice> inputs;
    QAudioDevice defaultOutput;
    QAudioDevice defaultInput;

    static AudioDevices list();
    // Empty when both lists have a device; otherwise the text for the user.
    QString missingText() const;
};

// One microphone position measured through a playback and a capture device, all of it
// asynchronous on the thread that owns the object (the window's thread in the tool):
//   1. the room's noise, recorded with nothing played;
//   2. a 1 kHz tone at the sweep's level, recorded, and the level check (too quiet or
//      clipped: the run ends there with the check's text);
//   3. the sweep, played while the recording runs, and a second of tail;
//   4. the analysis, on a worker thread.
// finished(true) hands over analysis() and levelCheck(); finished(false) error() (empty when
// cancelled). cancel() silences the output at once and ends the run.
//
//   auto* run = new SweepMeasurement(out, in, settings, this);
//   connect(run, &SweepMeasurement::finished, this, [run](bool ok) { ...; run->deleteLater(); });
//   run->start();
class SweepMeasurement : public QObject
{
    Q_OBJECT
public:
    enum class Stage { Idle, Noise, LevelTone, Sweep, Analysing, Done, Failed, Cancelled };
    static constexpr double kNoiseSeconds = 0.5;
    static constexpr double kToneSeconds = 1.0;
    static constexpr double kToneHz = 1000.0;
    // The part of the tone recording the level is read from: after the audio path's latency
    // has passed and before the tone's end.
    static constexpr double kToneReadFrom = 0.4;
    static constexpr double kToneReadTo = 0.9;
    // A recording that brings no samples for this long means the device stopped working.
    static constexpr int kStallMs = 3000;

    SweepMeasurement(const QAudioDevice& output, const QAudioDevice& input, const SweepSettings& settings,
                     QObject* parent = nullptr);
    ~SweepMeasurement() override;

    void start();
    void cancel();

    Stage stage() const { return m_stage; }
    const SweepAnalysis& analysis() const { return m_analysis; }
    const LevelCheck& levelCheck() const { return m_level; }
    const QString& error() const { return m_error; }
    const SweepSettings& settings() const { return m_settings; }

signals:
    // The share of this position done, 0..1.
    void progress(double fraction);
    void stageChanged(SweepMeasurement::Stage stage);
    void finished(bool ok);

private:
    void enter(Stage stage);
    bool openCapture();
    bool openPlayback(const std::vector<float>& samples);
    void closeAudio();
    void readCapture();
    void tick();
    void stageRecorded();
    void fail(const QString& text);
    QByteArray toBytes(const std::vector<float>& samples) const;
    void appendFrom(const QByteArray& bytes);
    std::vector<float> tone() const;

    QAudioDevice m_outputDevice;
    QAudioDevice m_inputDevice;
    SweepSettings m_settings;
    QAudioFormat m_outFormat;
    QAudioFormat m_inFormat;
    Stage m_stage = Stage::Idle;
    std::unique_ptr<QAudioSource> m_source;
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<QBuffer> m_playBuffer;
    QIODevice* m_captureIo = nullptr;
    QTimer* m_timer = nullptr;
    QElapsedTimer m_clock;
    qint64 m_lastDataMs = 0;
    qint64 m_playEndedMs = -1;
    int m_wantSamples = 0; // what the current stage records; 0: until playback ended + tail
    std::vector<float> m_recording;
    std::vector<float> m_noise;
    std::vector<float> m_played;
    QFutureWatcher<SweepAnalysis> m_watcher;
    SweepAnalysis m_analysis;
    LevelCheck m_level;
    QString m_error;
};

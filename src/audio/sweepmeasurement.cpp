/*
 * Measures one response of the sound chain as a timer-driven stage machine: it records background
 * noise, plays a short tone and checks its recorded level against the noise, plays the sweep and
 * records it, then analyses the recording on a worker thread. Every kTickMs, tick() pulls captured
 * bytes into m_recording, watches for stalls and device errors and calls stageRecorded() when a
 * stage has captured enough. The capture stream stays open across the stages, while the playback
 * sink is rebuilt for each signal. Every error goes through fail(), which closes audio and emits
 * finished(false); success emits finished(true) from the watcher's slot.
 */
#include "audio/sweepmeasurement.h"

#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QMediaDevices>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The tick period sets how often capture is drained and progress emitted, and the resolution of
// the stall and tail timing.
constexpr int kTickMs = 20;
// Silence recorded after the tone, so that the tone's last samples, late by the audio path's
// latency, do not reach the sweep's recording.
constexpr double kToneGapSeconds = 0.5;

// A mono format at the rate asked for: 32-bit float where the device takes it, else 16-bit.
bool chooseFormat(const QAudioDevice& device, int rate, QAudioFormat& format)
{
    // Float is tried first, so a device that takes both gets float; the format argument is written
    // only on success.
    for (QAudioFormat::SampleFormat sf : {QAudioFormat::Float, QAudioFormat::Int16}) {
        QAudioFormat f;
        f.setSampleRate(rate);
        f.setChannelCount(1);
        f.setSampleFormat(sf);
        if (device.isFormatSupported(f)) {
            format = f;
            return true;
        }
    }
    return false;
}

} // namespace

AudioDevices AudioDevices::list()
{
    AudioDevices d;
    d.outputs = QMediaDevices::audioOutputs();
    d.inputs = QMediaDevices::audioInputs();
    d.defaultOutput = QMediaDevices::defaultAudioOutput();
    d.defaultInput = QMediaDevices::defaultAudioInput();
    return d;
}

QString AudioDevices::missingText() const
{
    // Both lists are tested first, so the combined message wins; an empty result means both kinds
    // of device exist.
    if (outputs.isEmpty() && inputs.isEmpty())
        return SweepMeasurement::tr("No sound device was found: start the system's sound server or connect a "
                                    "sound card and a microphone. Nothing was changed.");
    if (outputs.isEmpty())
        return SweepMeasurement::tr("No sound output was found: a measurement needs one to play the sweep. "
                                    "Nothing was changed.");
    if (inputs.isEmpty())
        return SweepMeasurement::tr("No sound input was found: connect the measurement microphone. "
                                    "Nothing was changed.");
    return QString();
}

SweepMeasurement::SweepMeasurement(const QAudioDevice& output, const QAudioDevice& input,
                                   const SweepSettings& settings, QObject* parent)
    : QObject(parent)
    , m_outputDevice(output)
    , m_inputDevice(input)
    , m_settings(settings)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &SweepMeasurement::tick);
    connect(&m_watcher, &QFutureWatcher<SweepAnalysis>::finished, this, [this] {
        // The result is taken only in the Analysing stage; a run cancelled during analysis has
        // left that stage, so its late result is ignored.
        if (m_stage != Stage::Analysing)
            return;
        m_analysis = m_watcher.result();
        if (!m_analysis.ok) {
            fail(m_analysis.error);
            return;
        }
        emit progress(1.0);
        enter(Stage::Done);
        emit finished(true);
    });
}

SweepMeasurement::~SweepMeasurement()
{
    closeAudio();
}

void SweepMeasurement::enter(Stage stage)
{
    m_stage = stage;
    emit stageChanged(stage);
}

void SweepMeasurement::start()
{
    // Only an idle measurement starts; any later call does nothing, so each object measures once.
    if (m_stage != Stage::Idle)
        return;
    QString error;
    if (!m_settings.isValid(&error)) {
        fail(error);
        return;
    }
    if (m_outputDevice.isNull() || m_inputDevice.isNull()) {
        fail(tr("Choose a sound output and a sound input."));
        return;
    }
    // Both formats are settled before any stream opens, so an unsupported rate fails without a
    // sound.
    if (!chooseFormat(m_outputDevice, m_settings.sampleRate, m_outFormat)) {
        fail(tr("%1 cannot play mono sound at %2 Hz.").arg(m_outputDevice.description()).arg(m_settings.sampleRate));
        return;
    }
    if (!chooseFormat(m_inputDevice, m_settings.sampleRate, m_inFormat)) {
        fail(tr("%1 cannot record mono sound at %2 Hz.").arg(m_inputDevice.description()).arg(m_settings.sampleRate));
        return;
    }
    // The sweep is generated once and kept: it is played in the Sweep stage and passed to the
    // analysis as the reference.
    m_played = generateSweep(m_settings);
    // The clock must run before openCapture(), which stamps m_lastDataMs from it.
    m_clock.start();
    if (!openCapture())
        return;
    m_wantSamples = int(kNoiseSeconds * m_settings.sampleRate);
    enter(Stage::Noise);
    m_timer->start();
}

void SweepMeasurement::cancel()
{
    // A cancel after the end is ignored, so finished is emitted once per run; clearing m_error
    // gives a cancelled run an empty reason.
    if (m_stage == Stage::Done || m_stage == Stage::Failed || m_stage == Stage::Cancelled)
        return;
    closeAudio();
    m_error.clear();
    enter(Stage::Cancelled);
    emit finished(false);
}

bool SweepMeasurement::openCapture()
{
    m_source = std::make_unique<QAudioSource>(m_inputDevice, m_inFormat);
    // Small buffers: the recording is read every tick, and cancel must not wait on them.
    m_source->setBufferSize(m_inFormat.bytesForDuration(200000));
    m_captureIo = m_source->start();
    if (!m_captureIo || m_source->error() != QAudio::NoError) {
        fail(tr("%1 could not be opened for recording.").arg(m_inputDevice.description()));
        return false;
    }
    connect(m_captureIo, &QIODevice::readyRead, this, &SweepMeasurement::readCapture);
    // Stamping the open time gives the stall check in tick() a start before the first bytes
    // arrive.
    m_lastDataMs = m_clock.elapsed();
    return true;
}

bool SweepMeasurement::openPlayback(const std::vector<float>& samples)
{
    // The previous sink (the tone's) is stopped and dropped before the new buffer replaces the one
    // it read from.
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    m_playBuffer = std::make_unique<QBuffer>();
    m_playBuffer->setData(toBytes(samples));
    m_playBuffer->open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(m_outputDevice, m_outFormat);
    m_sink->setBufferSize(m_outFormat.bytesForDuration(200000));
    // -1 means not yet played out; the lambda records the moment the sink goes idle with the whole
    // buffer read.
    m_playEndedMs = -1;
    connect(m_sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::IdleState && m_playBuffer && m_playBuffer->atEnd() && m_playEndedMs < 0)
            m_playEndedMs = m_clock.elapsed();
    });
    m_sink->start(m_playBuffer.get());
    // An underrun reported at start is not treated as a failure, here or in tick().
    if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
        fail(tr("%1 could not be opened for playback.").arg(m_outputDevice.description()));
        return false;
    }
    return true;
}

void SweepMeasurement::closeAudio()
{
    m_timer->stop();
    if (m_sink) {
        // Silence first, then drop what is queued: the sound stops now, not after the buffer.
        m_sink->setVolume(0.0);
        m_sink->reset();
        m_sink->stop();
        m_sink.reset();
    }
    if (m_source) {
        // readyRead is disconnected before the stop, so readCapture() is not called for a stream
        // about to be deleted.
        if (m_captureIo)
            disconnect(m_captureIo, nullptr, this, nullptr);
        m_source->stop();
        m_source.reset();
    }
    m_captureIo = nullptr;
    m_playBuffer.reset();
}

QByteArray SweepMeasurement::toBytes(const std::vector<float>& samples) const
{
    QByteArray bytes;
    // Float output copies the samples unchanged; 16-bit output clamps to ±1 and scales by 32767,
    // so 0.5 becomes lround(16383.5) = 16384.
    if (m_outFormat.sampleFormat() == QAudioFormat::Float) {
        bytes.resize(qsizetype(samples.size() * sizeof(float)));
        std::memcpy(bytes.data(), samples.data(), size_t(bytes.size()));
    } else {
        bytes.resize(qsizetype(samples.size() * sizeof(qint16)));
        auto* out = reinterpret_cast<qint16*>(bytes.data());
        for (size_t i = 0; i < samples.size(); ++i)
            out[i] = qint16(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    }
    return bytes;
}

void SweepMeasurement::appendFrom(const QByteArray& bytes)
{
    // 16-bit input is scaled by 1/32768, so -32768 maps exactly to -1.0 and 32767 to just under
    // 1.0.
    if (m_inFormat.sampleFormat() == QAudioFormat::Float) {
        const size_t n = size_t(bytes.size()) / sizeof(float);
        const size_t at = m_recording.size();
        m_recording.resize(at + n);
        std::memcpy(m_recording.data() + at, bytes.constData(), n * sizeof(float));
    } else {
        const size_t n = size_t(bytes.size()) / sizeof(qint16);
        const auto* in = reinterpret_cast<const qint16*>(bytes.constData());
        m_recording.reserve(m_recording.size() + n);
        for (size_t i = 0; i < n; ++i)
            m_recording.push_back(float(in[i]) / 32768.0f);
    }
}

void SweepMeasurement::readCapture()
{
    if (!m_captureIo)
        return;
    const QByteArray bytes = m_captureIo->readAll();
    if (bytes.isEmpty())
        return;
    // Only a read that returns bytes moves the stall clock.
    m_lastDataMs = m_clock.elapsed();
    appendFrom(bytes);
}

std::vector<float> SweepMeasurement::tone() const
{
    // The sweep's own level, with the sweep's fades so the tone starts and ends softly.
    const int rate = m_settings.sampleRate;
    // The tone lasts kToneSeconds, and its fade-in and fade-out each last kFadeInSeconds with a
    // raised-cosine gain running from 0 to 1.
    const int n = int(kToneSeconds * rate);
    const double a = m_settings.amplitude();
    const int fade = int(SweepSettings::kFadeInSeconds * rate);
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double g = 1.0;
        if (i < fade)
            g = 0.5 - 0.5 * std::cos(Measure::kPi * i / fade);
        else if (i >= n - fade)
            g = 0.5 - 0.5 * std::cos(Measure::kPi * (n - 1 - i) / fade);
        out[size_t(i)] = float(a * g * std::sin(2.0 * Measure::kPi * kToneHz * i / rate));
    }
    return out;
}

void SweepMeasurement::tick()
{
    readCapture();
    const qint64 now = m_clock.elapsed();
    // A capture silent for longer than kStallMs fails the run in any stage, because only new bytes
    // move m_lastDataMs.
    if (now - m_lastDataMs > kStallMs) {
        fail(tr("%1 stopped delivering sound.").arg(m_inputDevice.description()));
        return;
    }
    if (m_sink && m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
        fail(tr("%1 stopped playing.").arg(m_outputDevice.description()));
        return;
    }
    const double rate = m_settings.sampleRate;
    switch (m_stage) {
    case Stage::Noise:
        // The progress bands are noise 0 to 0.1, tone 0.1 to 0.25, sweep 0.25 to 0.95 and analysis
        // 0.95 to 1.0.
        emit progress(0.1 * std::min(1.0, m_recording.size() / double(m_wantSamples)));
        break;
    case Stage::LevelTone:
        emit progress(0.1 + 0.15 * std::min(1.0, m_recording.size() / double(m_wantSamples)));
        break;
    case Stage::Sweep: {
        const double whole = m_settings.captureSamples();
        emit progress(0.25 + 0.7 * std::min(1.0, m_recording.size() / whole));
        // The buffer is played out: a sink that never reports idle is taken as done once the
        // sweep's duration and a second more have passed.
        if (m_playEndedMs < 0 && m_playBuffer && m_playBuffer->atEnd()
            && m_recording.size() > size_t(m_settings.sweepSamples() + rate))
            m_playEndedMs = now;
        // Once playback has ended, kTailSeconds more are recorded before the sweep stage closes.
        if (m_playEndedMs >= 0 && now - m_playEndedMs >= qint64(SweepSettings::kTailSeconds * 1000))
            stageRecorded();
        return;
    }
    default:
        return;
    }
    // Only the noise and tone stages reach this test; they end on a sample count, while the sweep
    // stage has m_wantSamples at 0 and returns above.
    if (m_wantSamples > 0 && m_recording.size() >= size_t(m_wantSamples))
        stageRecorded();
}

void SweepMeasurement::stageRecorded()
{
    const int rate = m_settings.sampleRate;
    switch (m_stage) {
    case Stage::Noise:
        // After the move, m_recording is cleared, because a moved-from vector has no guaranteed
        // contents.
        m_noise = std::move(m_recording);
        m_recording.clear();
        if (!openPlayback(tone()))
            return;
        // The tone stage records the tone plus the 0.5 s gap; at 48000 Hz that is (kToneSeconds +
        // 0.5) × 48000 samples.
        m_wantSamples = int((kToneSeconds + kToneGapSeconds) * rate);
        enter(Stage::LevelTone);
        return;
    case Stage::LevelTone: {
        // Only the recording between kToneReadFrom and kToneReadTo seconds is judged against the
        // noise; the rest of the tone stage is discarded.
        const auto from = m_recording.begin() + qsizetype(kToneReadFrom * rate);
        const auto to = m_recording.begin() + qsizetype(kToneReadTo * rate);
        m_level = checkLevel(m_noise, std::vector<float>(from, to));
        if (!m_level.ok()) {
            fail(m_level.message);
            return;
        }
        m_recording.clear();
        if (!openPlayback(m_played))
            return;
        // Zero turns off the count-based end, because the sweep stage ends on time in tick().
        m_wantSamples = 0;
        enter(Stage::Sweep);
        return;
    }
    case Stage::Sweep: {
        // Closing audio first stops the timer and the capture, so no more bytes reach the
        // recording.
        closeAudio();
        std::vector<float> recorded = std::move(m_recording);
        m_recording.clear();
        // The recording is capped at the capture length plus 10 seconds; at 48000 Hz that is
        // captureSamples() + 480000 samples.
        const size_t most = size_t(m_settings.captureSamples()) + size_t(10 * rate);
        if (recorded.size() > most)
            recorded.resize(most);
        enter(Stage::Analysing);
        emit progress(0.95);
        // The worker gets copies of the settings and the sweep and takes the recording by move, so
        // it shares no member with this object.
        m_watcher.setFuture(QtConcurrent::run([settings = m_settings, played = m_played,
                                               recorded = std::move(recorded)] {
            return analyseSweep(settings, played, recorded);
        }));
        return;
    }
    default:
        return;
    }
}

void SweepMeasurement::fail(const QString& text)
{
    // Audio is closed before the stage changes and the signal goes out, so receivers find both
    // devices already stopped.
    closeAudio();
    m_error = text;
    enter(Stage::Failed);
    emit finished(false);
}

/*
 * Runs one SweepMeasurement per microphone position, each started by measureNext(), and keeps each
 * successful response. When the count reaches the position total, the responses are averaged into
 * the result. runFinished() is the only place a response is added, so measured() is also the
 * number of the next position minus one.
 */
#include "audio/measurementsession.h"

#include <algorithm>

// The position count is clamped to 1..16, so 0 gives one position and 20 gives sixteen.
MeasurementSession::MeasurementSession(const QAudioDevice& output, const QAudioDevice& input,
                                       const SweepSettings& settings, int positions,
                                       const MicCalibration& calibration, QObject* parent)
    : QObject(parent)
    , m_output(output)
    , m_input(input)
    , m_settings(settings)
    , m_positions(std::clamp(positions, kMinPositions, kMaxPositions))
    , m_calibration(calibration)
{
}

QString MeasurementSession::promptText() const
{
    if (m_complete)
        return QString();
    if (m_positions == 1)
        return SweepMeasurement::tr("Place the microphone at the listening position, then press Measure");
    return SweepMeasurement::tr("Move the microphone to position %1 of %2, then press Measure")
        .arg(measured() + 1)
        .arg(m_positions);
}

bool MeasurementSession::measureNext()
{
    if (m_run || m_complete)
        return false;
    m_run = new SweepMeasurement(m_output, m_input, m_settings, this);
    const int done = measured();
    // Overall progress: with 2 of 6 positions done and the run at 0.5, the session reports (2 +
    // 0.5) / 6 ≈ 0.42.
    connect(m_run, &SweepMeasurement::progress, this,
            [this, done](double f) { emit progress((done + f) / double(m_positions)); });
    connect(m_run, &SweepMeasurement::finished, this, &MeasurementSession::runFinished);
    m_run->start();
    return true;
}

void MeasurementSession::cancel()
{
    if (m_run)
        m_run->cancel();
}

void MeasurementSession::runFinished(bool ok)
{
    // The pointer is cleared before any signal, so a slot reacting to positionFinished can call
    // measureNext() again; deleteLater keeps run readable until this method returns.
    SweepMeasurement* run = m_run;
    m_run = nullptr;
    run->deleteLater();
    const int position = measured() + 1;
    m_level = run->levelCheck();
    // A failed or cancelled run adds no response, so the same position is offered again and
    // progress drops back to the positions completed.
    if (!ok) {
        emit progress(measured() / double(m_positions));
        emit positionFinished(position, false, run->error());
        return;
    }
    MeasuredResponse r = run->analysis().response;
    if (!m_calibration.isEmpty())
        applyCalibration(r, m_calibration);
    m_responses.push_back(std::move(r));
    // The SNR keeps the worst figure over all positions, starting from kNoNoise; the delay is
    // simply the last position's.
    m_snrDb = std::min(m_snrDb, run->analysis().snrDb);
    m_delaySeconds = run->analysis().delaySeconds;
    emit positionFinished(position, true, QString());
    if (measured() < m_positions)
        return;
    QString error;
    // When averaging fails, every response is dropped, so the next measureNext() starts again at
    // position 1.
    if (!averagePositions(m_responses, m_result, &error)) {
        // Every position was measured with the same sweep: only a fault in the chain gets here.
        m_responses.clear();
        emit positionFinished(position, false, error);
        return;
    }
    m_complete = true;
    emit completed();
}

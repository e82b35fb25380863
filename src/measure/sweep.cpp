/*
 * Derives sample counts, amplitude and validity from SweepSettings, and generates the exponential
 * sine sweep as floats. generateSweep checks the settings first and returns an empty vector when
 * they are not valid, so its callers get either a full sweep or nothing.
 */
#include "measure/sweep.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

struct SweepTexts { Q_DECLARE_TR_FUNCTIONS(SweepMeasurement) };

using Measure::kPi;

} // namespace

int SweepSettings::sweepSamples() const
{
    // Example: 2 s at 48 kHz gives 96000 samples; captureSamples adds 48000 more for the
    // one-second tail.
    return int(std::lround(lengthSeconds * sampleRate));
}

int SweepSettings::captureSamples() const
{
    return sweepSamples() + int(std::lround(kTailSeconds * sampleRate));
}

double SweepSettings::amplitude() const
{
    // Levels above 0 dBFS are capped, so the amplitude never exceeds 1.0; -20 dBFS gives 0.1.
    return std::pow(10.0, std::min(levelDbfs, kMaxLevelDbfs) / 20.0);
}

bool SweepSettings::isValid(QString* error) const
{
    QString text;
    // The comparisons are negated so that a NaN level, length or frequency also fails its range
    // check.
    if (!(sampleRate >= 8000 && sampleRate <= 192000))
        text = SweepTexts::tr("The sample rate must be between 8 and 192 kHz.");
    else if (!(levelDbfs >= kMinLevelDbfs && levelDbfs <= kMaxLevelDbfs))
        text = SweepTexts::tr("The sweep level must be between -60 and 0 dBFS.");
    else if (!(lengthSeconds >= kMinLengthSeconds && lengthSeconds <= kMaxLengthSeconds))
        text = SweepTexts::tr("The sweep must last between 0.5 and 8 seconds.");
    else if (!(startHz >= kMinStartHz && endHz >= startHz * 2 && endHz <= sampleRate / 2.0))
        text = SweepTexts::tr("The sweep must start at 5 Hz or above and end at least an octave higher, "
                              "at no more than half the sample rate.");
    if (error)
        *error = text;
    return text.isEmpty();
}

std::vector<float> generateSweep(const SweepSettings& s)
{
    if (!s.isValid())
        return {};
    const int n = s.sweepSamples();
    const double amplitude = s.amplitude();
    // x(t) = A sin(2 pi f1 L (e^(t / L) - 1)), L = T / ln(f2 / f1): the frequency rises from
    // f1 to f2 over T seconds, the same time for every octave.
    const double rate = std::log(s.endHz / s.startHz);
    const double l = s.lengthSeconds / rate;
    const int fadeIn = std::max(1, int(std::lround(SweepSettings::kFadeInSeconds * s.sampleRate)));
    const int fadeOut = std::max(1, int(std::lround(SweepSettings::kFadeOutSeconds * s.sampleRate)));
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / s.sampleRate;
        double gain = 1.0;
        // Raised-cosine fades, both ending at zero.
        if (i < fadeIn)
            gain = 0.5 - 0.5 * std::cos(kPi * i / fadeIn);
        const int fromEnd = n - 1 - i;
        if (fromEnd < fadeOut)
            gain = std::min(gain, 0.5 - 0.5 * std::cos(kPi * fromEnd / fadeOut));
        // expm1 keeps the phase accurate near t = 0, where e^(t / L) - 1 is tiny.
        const double phase = 2.0 * kPi * s.startHz * l * std::expm1(t / l);
        // Rounded towards zero so that the float is never above the asked amplitude.
        const double v = amplitude * gain * std::sin(phase);
        float f = float(v);
        // Conversion to float rounds to nearest and may land above v; one step towards zero
        // restores the bound.
        if (std::fabs(double(f)) > std::fabs(v))
            f = std::nextafter(f, 0.0f);
        out[size_t(i)] = f;
    }
    return out;
}

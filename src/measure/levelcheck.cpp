/*
 * Judges the pre-sweep level check from two recordings. It takes the RMS levels of the noise and
 * the signal in dBFS, the signal's peak and their margin, then sets a verdict with a text for the
 * user.
 */
#include "measure/levelcheck.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

struct LevelTexts { Q_DECLARE_TR_FUNCTIONS(SweepMeasurement) };

double toDb(double power)
{
    // The input is power, so the factor is 10; zero power, and anything quieter than the floor,
    // gives kSilenceDbfs.
    return power > 0.0 ? std::max(LevelCheck::kSilenceDbfs, 10.0 * std::log10(power)) : LevelCheck::kSilenceDbfs;
}

double rmsDb(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float v : samples)
        sum += double(v) * double(v);
    return toDb(samples.empty() ? 0.0 : sum / double(samples.size()));
}

} // namespace

LevelCheck checkLevel(const std::vector<float>& noise, const std::vector<float>& signal)
{
    LevelCheck c;
    c.noiseDbfs = rmsDb(noise);
    c.signalDbfs = rmsDb(signal);
    double peak = 0.0;
    for (float v : signal)
        peak = std::max(peak, std::fabs(double(v)));
    // The peak is squared so that toDb yields 20 log10 of the amplitude; e.g. a peak of 0.5 gives
    // about -6 dBFS.
    c.peakDbfs = toDb(peak * peak);
    c.marginDb = c.signalDbfs - c.noiseDbfs;
    // Clipping is tested first, so a clipped take gets that verdict even when its margin is also
    // too small.
    if (peak >= LevelCheck::kClipLevel) {
        c.verdict = LevelCheck::Verdict::Clipped;
        c.message = LevelTexts::tr("The recording clipped: lower the level");
    } else if (c.marginDb < LevelCheck::kMinMarginDb) {
        c.verdict = LevelCheck::Verdict::TooQuiet;
        // Rounded down, so the figure shown is never the one that would pass.
        const int shown = std::max(0, int(std::floor(c.marginDb)));
        c.message = LevelTexts::tr("Raise the volume: the signal is %1 dB above the noise").arg(shown);
    } else {
        c.verdict = LevelCheck::Verdict::Ok;
    }
    return c;
}

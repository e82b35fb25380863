/*
 * Turns speaker distances into alignment delays. The farthest given distance is the reference, and
 * each nearer output is delayed by the time sound takes to cover the difference, at a speed that
 * depends on temperature. Current delays seed the result, so an output without a distance keeps
 * its delay, or follows the shift of a grouped output that has one.
 */
#include "eq/timealign.h"

#include <algorithm>
#include <cmath>

double TimeAlign::speedOfSound(double celsius)
{
    // Below absolute zero there is no air; keep the result finite and positive.
    const double kelvin = std::max(1.0, 273.15 + celsius);
    // Example: at 20 degrees C the ratio is 1, giving 343 m/s; at -273.15 or below, the 1 K floor
    // gives about 20 m/s.
    return 343.0 * std::sqrt(kelvin / 293.15);
}

double TimeAlign::toMetres(double value, int unit)
{
    switch (unit) {
    case Centimetre:
        return value / 100.0;
    case Inch:
        return value * 0.0254;
    default:
        return value;
    }
}

TimeAlign::Result TimeAlign::delaysFromDistances(const std::vector<double>& distances, double celsius,
                                                 const std::vector<double>& currentMs, const std::vector<int>& groups)
{
    const size_t n = distances.size();
    Result r;
    r.delayMs.assign(n, 0.0);
    r.clamped.assign(n, false);
    auto given = [&](size_t i) { return std::isfinite(distances[i]) && distances[i] >= 0.0; };
    double farthest = -1.0;
    for (size_t i = 0; i < n; ++i) {
        if (given(i))
            farthest = std::max(farthest, distances[i]);
    }
    for (size_t i = 0; i < n; ++i)
        r.delayMs[i] = i < currentMs.size() ? std::clamp(currentMs[i], 0.0, kMaxDelayMs) : 0.0;
    // With no usable distance, ok stays false and every output keeps its current delay, clamped to
    // 0..15 ms.
    if (farthest < 0.0)
        return r;
    r.ok = true;
    const double c = speedOfSound(celsius);
    std::vector<double> delta(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        if (!given(i))
            continue;
        // Whole steps of 0.01 ms, so the amplifier gets exactly what is shown.
        const double steps = std::round((farthest - distances[i]) / c * 1000.0 / kStepMs);
        const double maxSteps = std::round(kMaxDelayMs / kStepMs);
        r.clamped[i] = steps > maxSteps;
        const double ms = std::min(steps, maxSteps) / 100.0;
        // delta is the change this output receives relative to its current delay; the group pass
        // below copies it.
        delta[i] = ms - r.delayMs[i];
        r.delayMs[i] = ms;
    }
    for (size_t i = 0; i < n; ++i) {
        if (given(i) || i >= groups.size() || groups[i] < 0)
            continue;
        for (size_t j = 0; j < n && j < groups.size(); ++j) {
            if (given(j) && groups[j] == groups[i]) {
                // Rounded again to the 0.01 ms grid and clamped, since the shifted delay may fall
                // outside 0..15 ms.
                const double moved = std::round((r.delayMs[i] + delta[j]) / kStepMs) / 100.0;
                r.delayMs[i] = std::clamp(moved, 0.0, kMaxDelayMs);
                break;
            }
        }
    }
    return r;
}

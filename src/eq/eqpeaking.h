#pragma once

#include <cmath>
#include <vector>

// The amplifier's peaking EQ section and the frequency grids its responses are evaluated on.
// The curve view works in single precision (one point per pixel column, redrawn while a band
// is dragged), the Auto EQ fit in double; both go through the templates below, so the design
// and the sample-rate rule are written once.

// An EQ band is designed at 48 kHz up to 1000 Hz and at 192 kHz above.
inline constexpr double kEQPeakRateSwitch = 1000.0;

// Radians per sample for one hertz at the two design sample rates: 2 pi / 48000 and
// 2 pi / 192000, as single precision.
inline constexpr float kOmega48k = 0.0001308996938995747f;
inline constexpr float kOmega192k = 0.000032724923474893676f;

// One second-order section, normalised so that a0 = 1.
template <typename T>
struct EQSection {
    T b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// Normalised angle of frequency f at one of the two design rates. The single-precision form
// multiplies by the rounded radians per hertz, as the grid of the curve view always has.
inline float eqAngle(float f, bool highRate)
{
    return (highRate ? kOmega192k : kOmega48k) * f;
}
inline double eqAngle(double f, bool highRate)
{
    constexpr double kTwoPi = 6.283185307179586;
    return kTwoPi * f / (highRate ? 192000.0 : 48000.0);
}

// The peaking section (RBJ cookbook) at centre fc, gain in dB and q; highRate tells at which
// rate it was designed. A Q of 0 or values that are not numbers give a section that is not
// finite: the caller decides what that draws.
template <typename T>
EQSection<T> eqPeakingSection(T fc, T gainDb, T q, bool& highRate)
{
    highRate = fc > T(kEQPeakRateSwitch);
    const T w0 = eqAngle(fc, highRate);
    const T A = std::pow(T(10), gainDb / T(40));
    const T alpha = std::sin(w0) / (T(2) * q);
    const T c = std::cos(w0);
    const T a0 = T(1) + alpha / A;
    EQSection<T> s;
    s.b0 = (T(1) + alpha * A) / a0;
    s.b1 = T(-2) * c / a0;
    s.b2 = (T(1) - alpha * A) / a0;
    s.a1 = T(-2) * c / a0;
    s.a2 = (T(1) - alpha / A) / a0;
    return s;
}

// |numerator|^2 / |denominator|^2 of a section at the angle whose cosine and sine are given.
template <typename T>
inline T eqPowerRatio(const EQSection<T>& s, T cosw, T sinw)
{
    const T numRe = (s.b0 + s.b2) * cosw + s.b1;
    const T numIm = (s.b0 - s.b2) * sinw;
    const T denRe = (T(1) + s.a2) * cosw + s.a1;
    const T denIm = (T(1) - s.a2) * sinw;
    return (numRe * numRe + numIm * numIm) / (denRe * denRe + denIm * denIm);
}

// Frequencies with the cosine and sine of their angle at both design rates: the curve view's
// pixel columns and the Auto EQ fit's log-spaced points.
template <typename T>
struct EQFrequencyGrid {
    int size = 0;
    std::vector<T> freq;
    std::vector<T> cos48k, sin48k;   // w = 2 pi f / 48000
    std::vector<T> cos192k, sin192k; // w = 2 pi f / 192000

    // Frequencies given one by one: resize(n), then set(i, f) for every point.
    void resize(int n)
    {
        size = n;
        freq.resize(size_t(n));
        cos48k.resize(size_t(n));
        sin48k.resize(size_t(n));
        cos192k.resize(size_t(n));
        sin192k.resize(size_t(n));
    }
    void set(int i, T f)
    {
        const T w48 = eqAngle(f, false);
        const T w192 = eqAngle(f, true);
        freq[size_t(i)] = f;
        cos48k[size_t(i)] = std::cos(w48);
        sin48k[size_t(i)] = std::sin(w48);
        cos192k[size_t(i)] = std::cos(w192);
        sin192k[size_t(i)] = std::sin(w192);
    }
    void assign(const std::vector<T>& frequencies)
    {
        resize(int(frequencies.size()));
        for (int i = 0; i < size; ++i)
            set(i, frequencies[size_t(i)]);
    }
    const T* cosAt(bool highRate) const { return highRate ? cos192k.data() : cos48k.data(); }
    const T* sinAt(bool highRate) const { return highRate ? sin192k.data() : sin48k.data(); }
};

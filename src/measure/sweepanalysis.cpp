#include "measure/sweepanalysis.h"

#include "eq/eqautoeq.h"
#include "measure/realfft.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

struct AnalysisTexts { Q_DECLARE_TR_FUNCTIONS(SweepMeasurement) };

using Measure::kPi;
constexpr double kMaxExtraSeconds = 10.0;
// Inside the sweep's band the division is regularised 60 dB below the strongest bin; over an
// octave outside it the regularisation rises to that bin's power.
constexpr double kInBandRegularisation = 1e-6;
constexpr double kDbFloor = -240.0;

using Spectrum = std::vector<std::complex<double>>;

double raisedCosine(double x) // 0 at x = 0, 1 at x = 1
{
    x = std::clamp(x, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(kPi * x);
}

// Regularisation weight of a frequency for a sweep over [f1, f2]: the in-band value down to
// an octave below f1 (where the low-cut below takes over), rising over the next octave; above
// f2 rising over an octave.
double regularisation(double f, double f1, double f2)
{
    if (f <= 0.0)
        return 1.0;
    double outside = 0.0; // octaves outside the band
    if (f < f1 / 2)
        outside = std::log2(f1 / 2 / f);
    else if (f > f2)
        outside = std::log2(f / f2);
    return kInBandRegularisation + (1.0 - kInBandRegularisation) * raisedCosine(outside);
}

// The low cut the estimate is passed through: a fourth-order Butterworth high-pass at the
// sweep's start frequency, evaluated as the analogue filter. The regularisation alone would
// band-limit the estimate with a zero-phase edge, whose ringing before the peak the window
// cuts off (an error of dB at the low end); this causal edge rings after the peak only, within
// the window, and is divided out of the response again.
std::complex<double> lowCut(double f, double fc)
{
    if (f <= 0.0)
        return 0.0;
    constexpr int kOrder = 4;
    const std::complex<double> s(0.0, f / fc);
    std::complex<double> h = 1.0;
    for (int k = 1; k <= kOrder; ++k) {
        const std::complex<double> pole = std::polar(1.0, kPi * (2 * k + kOrder - 1) / (2.0 * kOrder));
        h /= 1.0 / s - pole;
    }
    return h;
}

// The complex response at frequency f read from the bins (spacing df): the sum of the bins
// within half a grid step on either side when there are two or more (so that the fine
// detail of the high octaves is averaged as a 1/48-octave band), else interpolated between
// the two nearest bins. Returns the value and the band's mean power.
struct GridValue {
    std::complex<double> value;
    double power;
};

GridValue readGrid(const Spectrum& h, double df, double f, double halfStep)
{
    const double lo = f / halfStep, hi = f * halfStep;
    const int last = int(h.size()) - 1;
    const int k0 = std::clamp(int(std::ceil(lo / df)), 0, last);
    const int k1 = std::clamp(int(std::floor(hi / df)), 0, last);
    if (k1 - k0 >= 1) {
        std::complex<double> sum;
        double power = 0.0;
        for (int k = k0; k <= k1; ++k) {
            sum += h[size_t(k)];
            power += std::norm(h[size_t(k)]);
        }
        return {sum, power / (k1 - k0 + 1)};
    }
    const double pos = std::clamp(f / df, 0.0, double(last));
    const int k = std::min(int(pos), last - 1);
    const double t = pos - k;
    const std::complex<double> v = h[size_t(k)] * (1.0 - t) + h[size_t(k + 1)] * t;
    return {v, std::norm(v)};
}

} // namespace

SweepAnalysis analyseSweep(const SweepSettings& s, const std::vector<float>& played, const std::vector<float>& recorded,
                           const SweepAnalysisOptions& options)
{
    SweepAnalysis result;
    QString error;
    if (!s.isValid(&error)) {
        result.error = error;
        return result;
    }
    const int sweepLen = s.sweepSamples();
    const size_t maxRecorded = size_t(s.captureSamples()) + size_t(kMaxExtraSeconds * s.sampleRate);
    if (int(played.size()) != sweepLen || recorded.size() < played.size() || recorded.size() > maxRecorded) {
        result.error = AnalysisTexts::tr("The recording does not match the sweep.");
        return result;
    }
    if (!(options.windowBeforeMs >= 0.0 && options.windowAfterMs >= 10.0 && options.pointsPerOctave >= 1
          && options.windowBeforeMs + options.windowAfterMs <= 5000.0)) {
        result.error = AnalysisTexts::tr("The analysis window is out of range.");
        return result;
    }

    // Deconvolution: H = Y X* / (|X|^2 + eps), long enough that the linear convolution does
    // not wrap onto itself.
    const int recLen = int(recorded.size());
    RealFft fft(RealFft::goodSize(sweepLen + recLen));
    const int n = fft.size();
    Spectrum x, y;
    fft.forward(played.data(), sweepLen, x);
    fft.forward(recorded.data(), recLen, y);
    double maxPower = 0.0;
    for (const auto& v : x)
        maxPower = std::max(maxPower, std::norm(v));
    if (!(maxPower > 0.0)) {
        result.error = AnalysisTexts::tr("The recording does not match the sweep.");
        return result;
    }
    const double binHz = double(s.sampleRate) / n;
    Spectrum h(x.size());
    for (size_t k = 0; k < x.size(); ++k) {
        const double eps = maxPower * regularisation(k * binHz, s.startHz, s.endHz);
        h[k] = y[k] * std::conj(x[k]) / (std::norm(x[k]) + eps) * lowCut(k * binHz, s.startHz);
    }
    std::vector<double> ir;
    fft.inverse(h, ir);

    // The peak lies within the recording's span (non-negative delays).
    int peak = 0;
    double peakAbs = 0.0;
    for (int i = 0; i < recLen; ++i) {
        const double a = std::fabs(ir[size_t(i)]);
        if (a > peakAbs) {
            peakAbs = a;
            peak = i;
        }
    }
    if (!(peakAbs > 0.0)) {
        result.error = AnalysisTexts::tr("The recording holds no trace of the sweep.");
        return result;
    }
    result.peakIndex = peak;
    result.delaySeconds = double(peak) / s.sampleRate;

    // Noise floor: the distortion products of order k lie T ln k / ln(f2 / f1) before the
    // peak, those up to order 30 within half the sweep's length, so 0.6 T to 0.9 T before
    // the peak holds noise only.
    {
        const int from = peak - int(0.9 * sweepLen), to = peak - int(0.6 * sweepLen);
        double noise = 0.0;
        for (int i = from; i < to; ++i) {
            const double v = ir[size_t(((i % n) + n) % n)];
            noise += v * v;
        }
        noise /= std::max(1, to - from);
        result.snrDb = noise > 0.0 ? std::min(SweepAnalysis::kNoNoise, 10.0 * std::log10(peakAbs * peakAbs / noise))
                                   : SweepAnalysis::kNoNoise;
    }

    // The window, tapered over the outer half before the peak and the last fifth after it.
    const int before = int(std::lround(options.windowBeforeMs * s.sampleRate / 1000.0));
    const int after = int(std::lround(options.windowAfterMs * s.sampleRate / 1000.0));
    const int taperBefore = std::max(1, before / 2);
    const int taperAfter = std::max(1, after / 5);
    result.impulse.assign(size_t(before + after), 0.0);
    // The response transform puts the peak at time 0 (samples before it wrap to the end), so
    // the phase is referenced to the peak; at least 0.5 Hz per bin.
    RealFft responseFft(RealFft::goodSize(std::max(2 * (before + after), 2 * s.sampleRate)));
    const int m = responseFft.size();
    std::vector<double> shifted(size_t(m), 0.0);
    for (int j = -before; j < after; ++j) {
        double w = 1.0;
        if (j < -before + taperBefore)
            w = raisedCosine(double(j + before) / taperBefore);
        else if (j >= after - taperAfter)
            w = raisedCosine(double(after - j) / taperAfter);
        const double v = ir[size_t((((peak + j) % n) + n) % n)] * w;
        result.impulse[size_t(j + before)] = v;
        shifted[size_t((j + m) % m)] = v;
    }
    Spectrum response;
    responseFft.forward(shifted, response);

    MeasuredResponse& r = result.response;
    r.freq = eqLogGrid(s.startHz, s.endHz, options.pointsPerOctave);
    r.db.reserve(r.freq.size());
    r.phaseDeg.reserve(r.freq.size());
    const double halfStep = std::pow(2.0, 0.5 / options.pointsPerOctave);
    const double responseBinHz = double(s.sampleRate) / m;
    for (double f : r.freq) {
        const GridValue g = readGrid(response, responseBinHz, f, halfStep);
        const std::complex<double> cut = lowCut(f, s.startHz);
        const double power = g.power / std::norm(cut);
        r.db.push_back(power > 0.0 ? std::max(kDbFloor, 10.0 * std::log10(power)) : kDbFloor);
        r.phaseDeg.push_back(wrapPhaseDegrees(std::arg(g.value / cut) * 180.0 / kPi));
    }
    result.ok = true;
    return result;
}

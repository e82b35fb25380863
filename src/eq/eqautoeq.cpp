#include "eq/eqautoeq.h"

#include "eq/eqbandfilter.h"

#include <QCoreApplication>

#include <unsupported/Eigen/LevenbergMarquardt>

#include <algorithm>
#include <cmath>

namespace {

// The context of this file's texts in the translation files.
struct AutoEQTexts { Q_DECLARE_TR_FUNCTIONS(EQAutoEQ) };

constexpr double kTwoPi = 6.283185307179586;

struct Biquad {
    double b0, b1, b2, a1, a2;
};

// The amplifier's peaking design (RBJ cookbook), a0 normalised to 1.
inline Biquad peakDesign(double fc, double gainDb, double q, bool& highRate)
{
    highRate = fc > 1000.0;
    const double w0 = kTwoPi * fc / (highRate ? 192000.0 : 48000.0);
    const double A = std::pow(10.0, gainDb / 40.0);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double c = std::cos(w0);
    const double a0 = 1.0 + alpha / A;
    return {(1.0 + alpha * A) / a0, -2.0 * c / a0, (1.0 - alpha * A) / a0, -2.0 * c / a0, (1.0 - alpha / A) / a0};
}

inline double levelDb(const Biquad& s, double cosw, double sinw)
{
    const double numRe = (s.b0 + s.b2) * cosw + s.b1;
    const double numIm = (s.b0 - s.b2) * sinw;
    const double denRe = (1.0 + s.a2) * cosw + s.a1;
    const double denIm = (1.0 - s.a2) * sinw;
    return kDbPerNeper * std::log((numRe * numRe + numIm * numIm) / (denRe * denRe + denIm * denIm));
}

inline double logistic(double x)
{
    return 1.0 / (1.0 + std::exp(-x));
}

inline double logit(double s)
{
    s = std::clamp(s, 0.02, 0.98);
    return std::log(s / (1.0 - s));
}

// Angles of the grid at both sample rates the EQ bands use.
struct GridAngles {
    std::vector<double> cos48, sin48, cos192, sin192;

    explicit GridAngles(const std::vector<double>& f)
    {
        const size_t n = f.size();
        cos48.resize(n), sin48.resize(n), cos192.resize(n), sin192.resize(n);
        for (size_t i = 0; i < n; ++i) {
            cos48[i] = std::cos(kTwoPi * f[i] / 48000.0);
            sin48[i] = std::sin(kTwoPi * f[i] / 48000.0);
            cos192[i] = std::cos(kTwoPi * f[i] / 192000.0);
            sin192[i] = std::sin(kTwoPi * f[i] / 192000.0);
        }
    }

    void response(double fc, double gain, double q, double* out) const
    {
        const size_t n = cos48.size();
        if (gain == 0.0) {
            std::fill(out, out + n, 0.0);
            return;
        }
        bool high = false;
        const Biquad s = peakDesign(fc, gain, q, high);
        const double* c = high ? cos192.data() : cos48.data();
        const double* sn = high ? sin192.data() : sin48.data();
        for (size_t i = 0; i < n; ++i)
            out[i] = levelDb(s, c[i], sn[i]);
    }
};

// Parameter mapping: every fitted value lies within its range whatever the solver tries.
struct Mapping {
    double lnFMin, lnFMax, gMin, gMax, lnQMin, lnQMax;

    double freq(double x) const { return std::exp(lnFMin + (lnFMax - lnFMin) * logistic(x)); }
    double gain(double x) const { return gMin + (gMax - gMin) * logistic(x); }
    double q(double x) const { return std::exp(lnQMin + (lnQMax - lnQMin) * logistic(x)); }
    double xFreq(double f) const { return logit((std::log(f) - lnFMin) / (lnFMax - lnFMin)); }
    double xGain(double g) const { return logit((g - gMin) / (gMax - gMin)); }
    double xQ(double q) const { return logit((std::log(q) - lnQMin) / (lnQMax - lnQMin)); }
};

// Least-squares problem of the fit: residual i = weight_i (eq_i - correction_i), plus a
// hinge that pulls the summed EQ back wherever it goes past the boost or cut limit.
struct FitFunctor {
    typedef double Scalar;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };
    typedef Eigen::VectorXd InputType;
    typedef Eigen::VectorXd ValueType;
    typedef Eigen::MatrixXd JacobianType;
    typedef Eigen::ColPivHouseholderQR<JacobianType> QRSolver;

    const GridAngles* angles = nullptr;
    const std::vector<double>* correction = nullptr;
    const std::vector<double>* weight = nullptr;
    Mapping map{};
    static constexpr double kLimitWeight = 3.0;
    double maxBoost = 3.0;
    double maxCut = -12.0;
    bool graphic = false;
    std::vector<double> fixedFreq, fixedQ; // GEQ
    int bandCount = 0;
    int pointCount = 0;
    mutable std::vector<double> bandResp; // bandCount x pointCount
    mutable std::vector<double> scratch;

    int inputs() const { return graphic ? bandCount : 3 * bandCount; }
    int values() const { return pointCount; }

    void bandParams(const Eigen::VectorXd& x, int k, double& f, double& g, double& q) const
    {
        if (graphic) {
            f = fixedFreq[k];
            q = fixedQ[k];
            g = map.gain(x[k]);
        } else {
            f = map.freq(x[3 * k]);
            g = map.gain(x[3 * k + 1]);
            q = map.q(x[3 * k + 2]);
        }
    }

    void sumResponses(const Eigen::VectorXd& x, std::vector<double>& eq) const
    {
        bandResp.resize(size_t(bandCount) * pointCount);
        eq.assign(pointCount, 0.0);
        for (int k = 0; k < bandCount; ++k) {
            double f, g, q;
            bandParams(x, k, f, g, q);
            double* r = bandResp.data() + size_t(k) * pointCount;
            angles->response(f, g, q, r);
            for (int i = 0; i < pointCount; ++i)
                eq[i] += r[i];
        }
    }

    // d residual / d eq at one point.
    double weightAt(int i, double eq) const
    {
        const double w = (*weight)[i];
        return (eq > maxBoost || eq < maxCut) ? w + kLimitWeight : w;
    }

    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& fvec) const
    {
        std::vector<double> eq;
        sumResponses(x, eq);
        for (int i = 0; i < pointCount; ++i) {
            const double e = eq[i];
            fvec[i] = (*weight)[i] * (e - (*correction)[i]) + kLimitWeight * std::max(0.0, e - maxBoost)
                + kLimitWeight * std::min(0.0, e - maxCut);
        }
        return 0;
    }

    // Each band moves only its own response: forward differences one band at a time.
    int df(const Eigen::VectorXd& x, Eigen::MatrixXd& jac) const
    {
        std::vector<double> eq;
        sumResponses(x, eq);
        std::vector<double> w(pointCount);
        for (int i = 0; i < pointCount; ++i)
            w[i] = weightAt(i, eq[i]);
        scratch.resize(pointCount);
        const int perBand = graphic ? 1 : 3;
        Eigen::VectorXd xp = x;
        for (int k = 0; k < bandCount; ++k) {
            const double* base = bandResp.data() + size_t(k) * pointCount;
            for (int j = 0; j < perBand; ++j) {
                const int col = perBand * k + j;
                const double h = 1e-6 * std::max(1.0, std::fabs(x[col]));
                xp[col] = x[col] + h;
                double f, g, q;
                bandParams(xp, k, f, g, q);
                angles->response(f, g, q, scratch.data());
                xp[col] = x[col];
                for (int i = 0; i < pointCount; ++i)
                    jac(i, col) = w[i] * (scratch[i] - base[i]) / h;
            }
        }
        return 0;
    }
};

// Levenberg-Marquardt on the normal equations: J'J is one matrix product, which for a few
// hundred residuals and up to 93 parameters costs far less than the pivoted QR of the whole
// Jacobian that the general solver factors in every step.
int minimizeNormalEquations(const FitFunctor& fn, Eigen::VectorXd& x, int maxIterations)
{
    const int m = fn.values(), n = fn.inputs();
    Eigen::VectorXd f(m), fTry(m), xTry(n), g(n), step(n);
    Eigen::MatrixXd jac(m, n), A(n, n), damped(n, n);
    fn(x, f);
    int iterations = 0;
    double cost = f.squaredNorm();
    double lambda = -1.0;
    while (iterations < maxIterations) {
        fn.df(x, jac);
        A.noalias() = jac.transpose() * jac;
        g.noalias() = jac.transpose() * f;
        if (lambda < 0.0)
            lambda = 1e-3;
        ++iterations;
        bool accepted = false;
        for (int tries = 0; tries < 12; ++tries) {
            damped = A;
            for (int i = 0; i < n; ++i)
                damped(i, i) += lambda * std::max(A(i, i), 1e-9);
            step = damped.ldlt().solve(-g);
            xTry = x + step;
            fn(xTry, fTry);
            const double tryCost = fTry.squaredNorm();
            if (std::isfinite(tryCost) && tryCost < cost) {
                const double gain = (cost - tryCost) / cost;
                x.swap(xTry);
                f.swap(fTry);
                cost = tryCost;
                lambda = std::max(lambda / 3.0, 1e-9);
                accepted = true;
                if (gain < 1e-6)
                    return iterations;
                break;
            }
            lambda *= 4.0;
            if (lambda > 1e10)
                return iterations;
        }
        if (!accepted)
            break;
    }
    return iterations;
}

double rmsOf(const std::vector<double>& a)
{
    if (a.empty())
        return 0.0;
    double s = 0.0;
    for (double v : a)
        s += v * v;
    return std::sqrt(s / double(a.size()));
}

} // namespace

double eqPeakDb(double fc, double gainDb, double q, double f)
{
    if (gainDb == 0.0 || !(q > 0.0))
        return 0.0;
    bool high = false;
    const Biquad s = peakDesign(fc, gainDb, q, high);
    const double w = kTwoPi * f / (high ? 192000.0 : 48000.0);
    return levelDb(s, std::cos(w), std::sin(w));
}

std::vector<double> eqLogGrid(double f1, double f2, int perOctave)
{
    if (!(f1 > 0.0) || !(f2 > f1) || perOctave < 1)
        return {f1, f2};
    const double octaves = std::log2(f2 / f1);
    const int n = std::max(2, int(std::ceil(octaves * perOctave)) + 1);
    std::vector<double> grid(n);
    for (int i = 0; i < n; ++i)
        grid[i] = f1 * std::pow(2.0, octaves * i / (n - 1));
    return grid;
}

std::vector<double> eqSmoothOctave(const std::vector<double>& freq, const std::vector<double>& db, double fraction)
{
    const size_t n = std::min(freq.size(), db.size());
    if (!(fraction > 0.0) || n == 0)
        return std::vector<double>(db.begin(), db.begin() + long(n));
    // A hair wider than half the width, so that points exactly on the edge are not lost to
    // rounding.
    const double half = std::pow(2.0, 0.5 / fraction) * (1.0 + 1e-9);
    std::vector<double> prefix(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + db[i];
    std::vector<double> out(n);
    size_t lo = 0, hi = 0;
    for (size_t i = 0; i < n; ++i) {
        const double fLo = freq[i] / half, fHi = freq[i] * half;
        while (lo < i && freq[lo] < fLo)
            ++lo;
        if (hi < i)
            hi = i;
        while (hi + 1 < n && freq[hi + 1] <= fHi)
            ++hi;
        out[i] = (prefix[hi + 1] - prefix[lo]) / double(hi + 1 - lo);
    }
    return out;
}

EQTarget EQTarget::fromFile(const EQMeasurement& curve, double f1, double f2)
{
    EQTarget t(File);
    t.m_curve = curve;
    t.m_offset = curve.meanLevel(f1, f2);
    return t;
}

double EQTarget::levelAt(double f) const
{
    const double shelf = 6.0 / (1.0 + (f / 80.0) * (f / 80.0));
    const double tilt = f > 1000.0 ? -std::log2(f / 1000.0) : 0.0;
    switch (m_kind) {
    case BassShelf:
        return shelf;
    case Tilt:
        return tilt;
    case BassShelfTilt:
        return shelf + tilt;
    case File:
        return m_curve.splAt(f) - m_offset;
    default:
        return 0.0;
    }
}

QString EQTarget::presetName(Kind kind)
{
    switch (kind) {
    case BassShelf:
        return AutoEQTexts::tr("Bass shelf +6 dB below 80 Hz");
    case Tilt:
        return AutoEQTexts::tr("Tilt -1 dB/oct above 1 kHz");
    case BassShelfTilt:
        return AutoEQTexts::tr("Bass shelf and tilt");
    case File:
        return AutoEQTexts::tr("Target file");
    default:
        return AutoEQTexts::tr("Flat");
    }
}

QString EQTarget::name() const
{
    return m_kind == File && !m_curve.name.isEmpty() ? m_curve.name : presetName(m_kind);
}

double eqCrossoverDb(const EQBandSource& bands, double f)
{
    double sum = 0.0;
    for (int slot : {EQSlot::HighPass, EQSlot::LowPass}) {
        const EQBandValues v = bands.eqBand(slot);
        if (!(v.enable > 0.001))
            continue;
        EQBandFilter filter(slot, &bands);
        filter.design();
        const double level = filter.evaluate(float(f));
        if (std::isfinite(level))
            sum += level;
    }
    return sum;
}

double eqBandsDb(const std::array<EQBandValues, EQSlot::BandCount>& bands, double f)
{
    double sum = 0.0;
    for (const EQBandValues& b : bands) {
        if (b.enable > 0.001 && b.type != EQ_APF1 && b.type != EQ_APF2)
            sum += eqPeakDb(b.frequency, b.gain, b.q, f);
    }
    return sum;
}

namespace {
constexpr int kMaxEvaluations = 100; // Eigen's solver
constexpr int kMaxIterations = 80;   // the normal-equation solver
constexpr double kLimitSlack = 0.05; // dB
}

EQAutoResult fitEQ(const EQMeasurement& measurement, double offsetDb, const EQTarget& target,
                   const EQBandSource& current, const EQAutoOptions& options)
{
    EQAutoResult result;
    for (int k = 0; k < EQSlot::BandCount; ++k)
        result.bands[k] = current.eqBand(k);
    const EQBandRanges& R = options.ranges;
    const double fMin = std::clamp(options.fMin, R.freqMin, R.freqMax);
    const double fMax = std::clamp(options.fMax, R.freqMin, R.freqMax);
    const double boost = std::clamp(options.maxBoost, 0.0, R.gainMax);
    const double cut = std::clamp(options.maxCut, R.gainMin, 0.0);
    if (measurement.size() < 2) {
        result.error = AutoEQTexts::tr("There is no measurement for this output.");
        return result;
    }
    if (!(fMax > fMin * 1.1)) {
        result.error = AutoEQTexts::tr("The frequency range is too narrow.");
        return result;
    }
    if (!(boost - cut > 0.5)) {
        result.error = AutoEQTexts::tr("The boost and cut limits leave no room for a fit.");
        return result;
    }

    // Both the crossover of the bands and the measurement are fixed during the fit.
    const std::vector<double> grid = eqLogGrid(fMin, fMax, std::clamp(options.pointsPerOctave, 6, 96));
    const int n = int(grid.size());
    std::vector<double> raw(n), meas(n), xover(n), tgt(n);
    for (int i = 0; i < n; ++i) {
        raw[i] = measurement.splAt(grid[i]) + offsetDb;
        xover[i] = eqCrossoverDb(current, grid[i]);
        tgt[i] = target.levelAt(grid[i]);
    }
    meas = eqSmoothOctave(grid, raw, options.smoothing);
    std::vector<double> weight(n, 1.0);
    if (options.nullDepth > 0.0) {
        const std::vector<double> wide = eqSmoothOctave(grid, raw, 1.0);
        for (int i = 0; i < n; ++i) {
            if (raw[i] < wide[i] - options.nullDepth)
                weight[i] = 0.0;
        }
    }
    std::vector<double> correction(n);
    for (int i = 0; i < n; ++i)
        correction[i] = tgt[i] - meas[i] - xover[i];

    const GridAngles angles(grid);
    FitFunctor fn;
    fn.angles = &angles;
    fn.correction = &correction;
    fn.weight = &weight;
    fn.maxBoost = boost;
    fn.maxCut = cut;
    fn.graphic = options.graphic;
    fn.pointCount = n;
    fn.map = {std::log(fMin), std::log(fMax), cut, boost, std::log(R.qMin), std::log(R.qMax)};

    Eigen::VectorXd x;
    if (options.graphic) {
        fn.bandCount = EQSlot::BandCount;
        x.resize(fn.bandCount);
        for (int k = 0; k < fn.bandCount; ++k) {
            fn.fixedFreq.push_back(std::clamp(double(result.bands[k].frequency), R.freqMin, R.freqMax));
            fn.fixedQ.push_back(std::clamp(result.bands[k].q, R.qMin, R.qMax));
            x[k] = fn.map.xGain(0.0);
        }
    } else {
        fn.bandCount = std::clamp(options.bands, 1, EQSlot::BandCount);
        x.resize(3 * fn.bandCount);
        // Start: one band at a time on the largest remaining difference, its width from where
        // the difference falls to half.
        std::vector<double> rest(n), resp(n);
        for (int i = 0; i < n; ++i)
            rest[i] = correction[i] * weight[i];
        for (int k = 0; k < fn.bandCount; ++k) {
            int peak = 0;
            for (int i = 1; i < n; ++i) {
                if (std::fabs(rest[i]) > std::fabs(rest[peak]))
                    peak = i;
            }
            const double g = std::clamp(rest[peak], cut * 0.98, boost * 0.98);
            double q = 2.0;
            double f = grid[peak];
            if (std::fabs(g) > 0.05) {
                int lo = peak, hi = peak;
                while (lo > 0 && rest[lo - 1] * g > 0.5 * g * g)
                    --lo;
                while (hi + 1 < n && rest[hi + 1] * g > 0.5 * g * g)
                    ++hi;
                const double bw = std::max(std::log2(grid[hi] / grid[lo]), 1.0 / 24.0);
                q = std::sqrt(std::pow(2.0, bw)) / (std::pow(2.0, bw) - 1.0);
            } else {
                f = fMin * std::pow(fMax / fMin, (k + 0.5) / fn.bandCount);
            }
            q = std::clamp(q, R.qMin * 1.02, R.qMax * 0.98);
            const double gainStart = std::fabs(g) > 0.05 ? g : 0.0;
            x[3 * k] = fn.map.xFreq(f);
            x[3 * k + 1] = fn.map.xGain(gainStart);
            x[3 * k + 2] = fn.map.xQ(q);
            double ff, gg, qq;
            fn.bandParams(x, k, ff, gg, qq);
            angles.response(ff, gg, qq, resp.data());
            for (int i = 0; i < n; ++i)
                rest[i] -= resp[i] * weight[i];
        }
    }

    // The first few dozen steps do nearly all of the work; the rest creeps.
    if (options.solver == EQAutoOptions::EigenLM) {
        Eigen::LevenbergMarquardt<FitFunctor> lm(fn);
        lm.setMaxfev(kMaxEvaluations);
        lm.setXtol(1e-5);
        lm.setFtol(1e-5);
        lm.minimize(x);
        result.iterations = int(lm.iterations());
    } else {
        result.iterations = minimizeNormalEquations(fn, x, kMaxIterations);
    }

    // Onto the amplifier's steps.
    for (int k = 0; k < fn.bandCount; ++k) {
        double f, g, q;
        fn.bandParams(x, k, f, g, q);
        EQBandValues& b = result.bands[k];
        b.enable = 1.0;
        b.type = EQ_PEAK;
        if (!options.graphic) {
            b.frequency = int(std::lround(std::clamp(f, R.freqMin, R.freqMax)));
            b.q = std::clamp(std::round(q * 100.0) / 100.0, R.qMin, R.qMax);
        }
        b.gain = std::clamp(std::round(g * 10.0) / 10.0, cut, boost);
        if (b.gain == 0.0)
            b.gain = 0.0; // no negative zero
    }
    if (!options.graphic) {
        for (int k = fn.bandCount; k < EQSlot::BandCount; ++k)
            result.bands[k].gain = 0.0;
    }

    // The limits are soft during the fit; where overlapping bands still sum past one, their
    // gains on that side are scaled back until the sum keeps to it.
    for (int pass = 0; pass < 8; ++pass) {
        double top = 0.0, bottom = 0.0;
        for (int i = 0; i < n; ++i) {
            const double e = eqBandsDb(result.bands, grid[i]);
            top = std::max(top, e);
            bottom = std::min(bottom, e);
        }
        const bool over = top > boost + kLimitSlack;
        const bool under = bottom < cut - kLimitSlack;
        if (!over && !under)
            break;
        for (EQBandValues& b : result.bands) {
            double g = b.gain;
            if (over && g > 0.0)
                g = std::floor(g * boost / top * 10.0) / 10.0;
            if (under && g < 0.0)
                g = std::ceil(g * cut / bottom * 10.0) / 10.0;
            b.gain = g == 0.0 ? 0.0 : g;
        }
    }

    std::array<EQBandValues, EQSlot::BandCount> before;
    for (int k = 0; k < EQSlot::BandCount; ++k)
        before[k] = current.eqBand(k);
    std::vector<double> errBefore, errAfter;
    for (int i = 0; i < n; ++i) {
        const double base = raw[i] + xover[i] - tgt[i];
        errBefore.push_back(base + eqBandsDb(before, grid[i]));
        errAfter.push_back(base + eqBandsDb(result.bands, grid[i]));
    }
    result.rmsBefore = rmsOf(errBefore);
    result.rmsAfter = rmsOf(errAfter);
    for (int k = 0; k < EQSlot::BandCount; ++k) {
        const EQBandValues& a = before[k];
        const EQBandValues& b = result.bands[k];
        if (a.enable != b.enable || a.frequency != b.frequency || a.gain != b.gain || a.q != b.q || a.type != b.type)
            result.changed.append(k);
    }
    result.ok = true;
    return result;
}

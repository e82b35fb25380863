#include "eq/eqautoeq.h"

#include "eq/eqbandfilter.h"
#include "eq/eqpeaking.h"

#include <QCoreApplication>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>

namespace {

// The context of this file's texts in the translation files.
struct AutoEQTexts { Q_DECLARE_TR_FUNCTIONS(EQAutoEQ) };

using Biquad = EQSection<double>;

inline double levelDb(const Biquad& s, double cosw, double sinw)
{
    return kDbPerNeper * std::log(eqPowerRatio(s, cosw, sinw));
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

// The fit's grid with the response of one peaking band over it.
struct GridAngles : EQFrequencyGrid<double> {
    explicit GridAngles(const std::vector<double>& f) { assign(f); }

    void response(double fc, double gain, double q, double* out) const
    {
        const size_t n = size_t(size);
        if (gain == 0.0) {
            std::fill(out, out + n, 0.0);
            return;
        }
        bool high = false;
        const Biquad s = eqPeakingSection(fc, gain, q, high);
        const double* c = cosAt(high);
        const double* sn = sinAt(high);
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

// Least-squares problem of the fit: residual i = weight_i (eq_i + level - correction_i), plus
// a hinge that pulls the summed EQ back wherever it goes past the boost or cut limit. The
// level (the last parameter) is free: the output's gain sets it, the EQ only the shape.
struct FitFunctor {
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

    int inputs() const { return (graphic ? bandCount : 3 * bandCount) + 1; }
    int levelIndex() const { return inputs() - 1; }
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
        const double level = x[levelIndex()];
        for (int i = 0; i < pointCount; ++i) {
            const double e = eq[i];
            fvec[i] = (*weight)[i] * (e + level - (*correction)[i]) + kLimitWeight * std::max(0.0, e - maxBoost)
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
        for (int i = 0; i < pointCount; ++i)
            jac(i, levelIndex()) = (*weight)[i];
        return 0;
    }
};

// Levenberg-Marquardt on the normal equations: J'J is one matrix product, which for a few
// hundred residuals and up to 93 parameters costs far less than a pivoted QR of the whole
// Jacobian in every step (Eigen's general solver took 1.5 times as long for the same fit).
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
        // Only the lower half: the factorisation reads no more.
        A.setZero();
        A.selfadjointView<Eigen::Lower>().rankUpdate(jac.transpose());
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
    const Biquad s = eqPeakingSection(fc, gainDb, q, high);
    const double w = eqAngle(f, high);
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
constexpr int kMaxIterations = 80;   // of the solver
constexpr double kLimitSlack = 0.05; // dB
// A point the EQ cannot bring within this much of the target with its largest boost is left
// out of the fit.
constexpr double kReachMargin = 3.0; // dB
// The fit places no further band once the largest difference left is below this.
constexpr double kStartThreshold = 0.3; // dB
// The usable band: smoothing of the response, and gaps (a point or two) that do not end it.
constexpr double kUsableSmoothing = 3.0; // 1/3 octave
constexpr double kUsableGap = 0.1;       // octaves
constexpr double kMidLow = 200.0, kMidHigh = 10000.0;

using BandArray = std::array<EQBandValues, EQSlot::BandCount>;

// The passband level of a smoothed response: the level the most points lie near (within
// 1.5 dB), from the levels not far below the loudest; the louder one on a tie. Roll-offs pass
// through levels quickly, peaks are narrower than the passband, and a noise floor lies far
// below.
double passbandLevel(const std::vector<double>& s)
{
    if (s.empty())
        return 0.0;
    const double top = *std::max_element(s.begin(), s.end());
    double level = top;
    int bestCount = -1;
    for (double candidate : s) {
        if (candidate < top - 20.0)
            continue;
        int count = 0;
        for (double v : s)
            count += std::fabs(v - candidate) <= 1.5;
        if (count > bestCount || (count == bestCount && candidate > level)) {
            bestCount = count;
            level = candidate;
        }
    }
    return level;
}

BandArray bandsOf(const EQBandSource& source)
{
    BandArray a;
    for (int k = 0; k < EQSlot::BandCount; ++k)
        a[k] = source.eqBand(k);
    return a;
}

bool sameBand(const EQBandValues& a, const EQBandValues& b)
{
    return a.enable == b.enable && a.frequency == b.frequency && a.gain == b.gain && a.q == b.q && a.type == b.type;
}

// Runs of points left out of the fit (weight 0) over the grid: at the low end, at the high
// end, and the dips in between.
void noteLeftOut(const std::vector<double>& grid, const std::vector<double>& weight, const std::vector<double>& depth,
                 EQAutoResult& r)
{
    const int n = int(grid.size());
    int first = 0, last = n - 1;
    while (first < n && weight[first] == 0.0)
        ++first;
    while (last >= 0 && weight[last] == 0.0)
        --last;
    if (first > 0 && first < n)
        r.fallsBelow = grid[first];
    if (last < n - 1 && last >= 0)
        r.fallsAbove = grid[last];
    double deepest = 0.0;
    for (int i = first; i <= last; ++i) {
        if (weight[i] != 0.0)
            continue;
        if (i == first || weight[i - 1] != 0.0)
            ++r.dipsLeftOut;
        if (depth[i] > deepest) {
            deepest = depth[i];
            r.deepestDip = grid[i];
        }
    }
}

} // namespace

QList<int> eqFreeBands(const EQBandSource& current, bool all)
{
    QList<int> free;
    for (int k = 0; k < EQSlot::BandCount; ++k) {
        const EQBandValues b = current.eqBand(k);
        if (all || (b.gain == 0.0 && b.type == EQ_PEAK))
            free.append(k);
    }
    return free;
}

EQUsableBand eqUsableBand(const EQMeasurement& measurement, const EQBandSource& current, const EQBandRanges& ranges)
{
    EQUsableBand u;
    u.low = ranges.freqMin;
    u.high = ranges.freqMax;
    if (measurement.size() < 2)
        return u;
    const double lo = std::max(measurement.freq.front(), ranges.freqMin);
    const double hi = std::min(measurement.freq.back(), ranges.freqMax);
    if (!(hi > lo * 1.1))
        return u;
    const std::vector<double> grid = eqLogGrid(lo, hi, 24);
    const int n = int(grid.size());
    std::vector<double> level(n);
    for (int i = 0; i < n; ++i)
        level[i] = measurement.splAt(grid[i]);
    const std::vector<double> s = eqSmoothOctave(grid, level, kUsableSmoothing);

    u.level = passbandLevel(s);

    // The widest stretch (over log frequency) of points at most the distance below that level,
    // bridging gaps narrower than kUsableGap.
    int bestFirst = -1, bestLast = -1;
    int runFirst = -1, runLast = -1;
    auto closeRun = [&] {
        if (runFirst >= 0 && (bestFirst < 0 || grid[runLast] / grid[runFirst] > grid[bestLast] / grid[bestFirst])) {
            bestFirst = runFirst;
            bestLast = runLast;
        }
    };
    for (int i = 0; i < n; ++i) {
        if (s[i] < u.level - EQUsableBand::kUsableDistance)
            continue;
        if (runFirst >= 0 && std::log2(grid[i] / grid[runLast]) > kUsableGap) {
            closeRun();
            runFirst = -1;
        }
        if (runFirst < 0)
            runFirst = i;
        runLast = i;
    }
    closeRun();
    // Its ends come in to where the response is within the default largest boost of the
    // level: no roll-off is fitted that the EQ cannot lift.
    if (bestFirst >= 0) {
        const double edge = u.level - EQUsableBand::kEdgeDistance;
        while (bestFirst < bestLast && s[bestFirst] < edge)
            ++bestFirst;
        while (bestLast > bestFirst && s[bestLast] < edge)
            --bestLast;
    }
    double low = lo, high = hi;
    if (bestFirst >= 0 && grid[bestLast] > grid[bestFirst] * 1.1) {
        low = grid[bestFirst];
        high = grid[bestLast];
    }
    u.fallsBelow = low > lo * 1.02;
    u.fallsAbove = high < hi / 1.02;

    // The crossover pass band, where it is narrower.
    const EQBandValues hp = current.eqBand(EQSlot::HighPass);
    const EQBandValues lp = current.eqBand(EQSlot::LowPass);
    if (hp.enable >= 1.0 && hp.frequency > low && hp.frequency < high) {
        low = hp.frequency;
        u.fallsBelow = false;
    }
    if (lp.enable >= 1.0 && lp.frequency < high && lp.frequency > low) {
        high = lp.frequency;
        u.fallsAbove = false;
    }
    // Whole hertz within the data.
    u.low = std::ceil(low - 1e-6);
    u.high = std::min(std::floor(high + 1e-6), std::floor(hi));
    if (!(u.high > u.low * 1.1)) {
        u.low = std::ceil(lo - 1e-6);
        u.high = std::floor(hi);
        u.fallsBelow = u.fallsAbove = false;
    }
    return u;
}

EQAutoOptions eqDefaultAutoOptions(const EQMeasurement& measurement, const EQBandSource& current,
                                   const EQBandRanges& ranges, bool graphic)
{
    EQAutoOptions o;
    o.ranges = ranges;
    o.graphic = graphic;
    const EQUsableBand u = eqUsableBand(measurement, current, ranges);
    o.fMin = u.low;
    o.fMax = u.high;
    return o;
}

double eqDeviation(const EQMeasurement& measurement, double offsetDb, const EQTarget& target,
                   const EQBandSource& crossover, const BandArray& bands, double f1, double f2)
{
    if (measurement.isEmpty() || !(f2 > f1) || !(f1 > 0.0))
        return 0.0;
    std::vector<double> err;
    double mean = 0.0;
    for (double f : eqLogGrid(f1, f2, 48)) {
        err.push_back(measurement.splAt(f) + offsetDb + eqCrossoverDb(crossover, f) + eqBandsDb(bands, f)
                      - target.levelAt(f));
        mean += err.back();
    }
    mean /= double(err.size());
    for (double& e : err)
        e -= mean;
    return rmsOf(err);
}

QString eqFrequencyText(double hz)
{
    if (hz < 1000.0)
        return AutoEQTexts::tr("%1 Hz").arg(std::lround(hz));
    const double k = hz / 1000.0;
    return AutoEQTexts::tr("%1 kHz").arg(k, 0, 'f', k < 9.95 && std::fabs(k - std::round(k)) > 0.05 ? 1 : 0);
}

QString eqBandListText(const QList<int>& bands)
{
    QStringList parts;
    for (int i = 0; i < bands.size();) {
        int j = i;
        while (j + 1 < bands.size() && bands[j + 1] == bands[j] + 1)
            ++j;
        parts << (j == i ? QString::number(bands[i] + 1)
                         : QStringLiteral("%1-%2").arg(bands[i] + 1).arg(bands[j] + 1));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

QString eqDeviationText(double f1, double f2, double before, double after)
{
    return AutoEQTexts::tr("deviation over %1-%2 %3 → %4 dB")
        .arg(eqFrequencyText(f1), eqFrequencyText(f2))
        .arg(before, 0, 'f', 1)
        .arg(after, 0, 'f', 1);
}

QStringList eqFallsOffNotes(double fallsBelow, double fallsAbove)
{
    QStringList notes;
    if (fallsBelow > 0.0)
        notes << AutoEQTexts::tr("below %1 the response falls off; not fitted").arg(eqFrequencyText(fallsBelow));
    if (fallsAbove > 0.0)
        notes << AutoEQTexts::tr("above %1 the response falls off; not fitted").arg(eqFrequencyText(fallsAbove));
    return notes;
}

QStringList eqLeftOutNotes(const EQAutoResult& result)
{
    QStringList notes = eqFallsOffNotes(result.fallsBelow, result.fallsAbove);
    if (result.dipsLeftOut > 0)
        notes << AutoEQTexts::tr("%n dips too deep to fill (the deepest at %1); not fitted", nullptr, result.dipsLeftOut)
                     .arg(eqFrequencyText(result.deepestDip));
    return notes;
}

namespace {

// What a fit works with, once its options are checked: the range within the data, the
// limits and the bands it may use.
struct FitSetup {
    BandArray before;           // the bands as they are
    double dataLow, dataHigh;   // the measured range within the band ranges
    double fMin, fMax;          // the fitted range within it
    double boost, cut;          // limits of the summed EQ
};

// Checks the options against the measurement and the bands; false with result.error set
// when no fit can run. Sets result.bands (as they are), used, fitLow and fitHigh.
bool checkFit(const EQMeasurement& measurement, const EQBandSource& current, const EQAutoOptions& options,
              FitSetup& setup, EQAutoResult& result)
{
    setup.before = bandsOf(current);
    result.bands = setup.before;
    if (measurement.size() < 2) {
        result.error = AutoEQTexts::tr("There is no measurement for this output.");
        return false;
    }
    // No filter outside what was measured.
    const EQBandRanges& R = options.ranges;
    setup.dataLow = std::max(measurement.freq.front(), R.freqMin);
    setup.dataHigh = std::min(measurement.freq.back(), R.freqMax);
    setup.fMin = std::clamp(options.fMin, setup.dataLow, std::max(setup.dataLow, setup.dataHigh));
    setup.fMax = std::clamp(options.fMax, setup.dataLow, std::max(setup.dataLow, setup.dataHigh));
    setup.boost = std::clamp(options.maxBoost, 0.0, R.gainMax);
    setup.cut = std::clamp(options.maxCut, R.gainMin, 0.0);
    if (!(setup.fMax > setup.fMin * 1.1)) {
        result.error = AutoEQTexts::tr("The frequency range is too narrow.");
        return false;
    }
    if (!(setup.boost - setup.cut > 0.5)) {
        result.error = AutoEQTexts::tr("The boost and cut limits leave no room for a fit.");
        return false;
    }
    result.used = eqFreeBands(current, options.changeSetBands);
    if (!options.graphic)
        result.used = result.used.mid(0, std::clamp(options.bands, 0, EQSlot::BandCount));
    if (result.used.isEmpty()) {
        result.error = AutoEQTexts::tr("Every band is set: there is no free band to fit.");
        return false;
    }
    result.fitLow = setup.fMin;
    result.fitHigh = setup.fMax;
    return true;
}

// The least-squares problem over the fit grid: the correction the EQ should make, the level
// the shape is fitted at, the weight of every point (0: left out) and where bands may go.
struct FitProblem {
    std::vector<double> grid;
    std::vector<double> correction;
    std::vector<double> weight;
    double level = 0.0;
    double bandLow = 0.0, bandHigh = 0.0;
};

// Builds the problem; false with result.error set when no point is left to fit. Notes what
// was left out in result.
bool buildProblem(const EQMeasurement& measurement, double offsetDb, const EQTarget& target,
                  const EQBandSource& current, const EQAutoOptions& options, const FitSetup& setup,
                  FitProblem& p, EQAutoResult& result)
{
    // The measurement, the crossover and the bands the fit keeps are fixed during the fit.
    BandArray kept = setup.before;
    for (int k : result.used)
        kept[k].gain = 0.0;
    p.grid = eqLogGrid(setup.fMin, setup.fMax, std::clamp(options.pointsPerOctave, 6, 96));
    const std::vector<double>& grid = p.grid;
    const int n = int(grid.size());
    std::vector<double> raw(n), xover(n), tgt(n), keptDb(n);
    for (int i = 0; i < n; ++i) {
        raw[i] = measurement.splAt(grid[i]) + offsetDb;
        xover[i] = eqCrossoverDb(current, grid[i]);
        tgt[i] = target.levelAt(grid[i]);
        keptDb[i] = eqBandsDb(kept, grid[i]);
    }
    const std::vector<double> meas = eqSmoothOctave(grid, raw, options.smoothing);
    p.correction.resize(n);
    std::vector<double>& correction = p.correction;
    for (int i = 0; i < n; ++i)
        correction[i] = tgt[i] - meas[i] - xover[i] - keptDb[i];

    // The level the shape is fitted at starts as the passband's: not that of a roll-off or
    // a peak.
    std::vector<double> response(n);
    for (int i = 0; i < n; ++i)
        response[i] = -correction[i];
    p.level = -passbandLevel(response);
    const double level = p.level;

    // Left out: points the largest boost cannot bring near the target (roll-offs, deep dips),
    // and narrow nulls far below their surroundings.
    p.weight.assign(n, 1.0);
    std::vector<double>& weight = p.weight;
    std::vector<double> depth(n, 0.0);
    const std::vector<double> wide = eqSmoothOctave(grid, raw, 1.0);
    for (int i = 0; i < n; ++i) {
        depth[i] = std::max(correction[i] - level - setup.boost, wide[i] - raw[i]);
        if (correction[i] - level > setup.boost + kReachMargin
            || (options.nullDepth > 0.0 && raw[i] < wide[i] - options.nullDepth))
            weight[i] = 0.0;
    }
    // A roll-off ends where a third of an octave in a row is fitted: the ripple on its slope
    // leaves no scattered points in it.
    const int third = std::max(1, int(std::lround(std::clamp(options.pointsPerOctave, 6, 96) / 3.0)));
    auto clearRun = [&](int from, int step) {
        if (weight[from] != 0.0)
            return;
        int run = 0, i = from;
        for (; i >= 0 && i < n && run <= third; i += step)
            run = weight[i] != 0.0 ? run + 1 : 0;
        for (int k = from; k != i - step * run; k += step)
            weight[k] = 0.0;
    };
    clearRun(0, 1);
    clearRun(n - 1, -1);
    noteLeftOut(grid, weight, depth, result);
    int firstFitted = 0, lastFitted = n - 1;
    while (firstFitted < n && weight[firstFitted] == 0.0)
        ++firstFitted;
    while (lastFitted > firstFitted && weight[lastFitted] == 0.0)
        --lastFitted;
    if (firstFitted >= lastFitted) {
        result.error = AutoEQTexts::tr("The largest boost cannot bring this range near the target.");
        return false;
    }
    // Bands are placed only where the fit has points.
    p.bandLow = grid[firstFitted];
    p.bandHigh = std::max(grid[lastFitted], p.bandLow * 1.01);
    return true;
}

// PEQ start: one band at a time on the largest remaining difference the bands so far have
// room left to reduce (a point once, so bands do not pile up where the limit is reached), its
// width from where the difference falls to half. Bands stop when what remains is small: the
// rest stay free. Returns the mapped parameters, three per band.
std::vector<double> startPeaks(const FitProblem& p, const GridAngles& angles, const Mapping& map,
                               const FitSetup& setup, const EQBandRanges& R, int most)
{
    const std::vector<double>& grid = p.grid;
    const int n = int(grid.size());
    const double boost = setup.boost, cut = setup.cut;
    std::vector<double> rest(n), resp(n), sum(n, 0.0), start;
    std::vector<bool> picked(n, false);
    for (int i = 0; i < n; ++i)
        rest[i] = (p.correction[i] - p.level) * p.weight[i];
    for (int k = 0; k < most; ++k) {
        int peak = -1;
        for (int i = 0; i < n; ++i) {
            const bool room = rest[i] > 0.0 ? sum[i] < boost * 0.9 : sum[i] > cut * 0.9;
            if (room && !picked[i] && (peak < 0 || std::fabs(rest[i]) > std::fabs(rest[peak])))
                peak = i;
        }
        if (peak < 0 || std::fabs(rest[peak]) < kStartThreshold)
            break;
        picked[size_t(peak)] = true;
        const double g = std::clamp(rest[peak], (cut - sum[peak]) * 0.98, (boost - sum[peak]) * 0.98);
        if (std::fabs(g) < 0.05)
            continue;
        int lo = peak, hi = peak;
        while (lo > 0 && rest[lo - 1] * g > 0.5 * g * g)
            --lo;
        while (hi + 1 < n && rest[hi + 1] * g > 0.5 * g * g)
            ++hi;
        const double bw = std::max(std::log2(grid[hi] / grid[lo]), 1.0 / 24.0);
        const double q = std::clamp(std::sqrt(std::pow(2.0, bw)) / (std::pow(2.0, bw) - 1.0), R.qMin * 1.02,
                                    R.qMax * 0.98);
        const double f = std::clamp(grid[peak], p.bandLow * 1.001, p.bandHigh / 1.001);
        start.insert(start.end(), {map.xFreq(f), map.xGain(g), map.xQ(q)});
        angles.response(map.freq(start.end()[-3]), map.gain(start.end()[-2]), map.q(start.end()[-1]), resp.data());
        for (int i = 0; i < n; ++i) {
            rest[i] -= resp[i] * p.weight[i];
            sum[i] += resp[i];
        }
    }
    return start;
}

// The solved filters onto the amplifier's steps: in PEQ they go to the bands used in
// ascending frequency and a filter that ends at 0 dB is dropped; in GEQ each stays on its
// band. Returns the new filters alone (every other band at 0 dB) and the bands they went to.
BandArray placeFilters(const FitFunctor& fn, const Eigen::VectorXd& x, const FitProblem& p, const FitSetup& setup,
                       const EQAutoOptions& options, const EQAutoResult& result, std::vector<int>& placed)
{
    const EQBandRanges& R = options.ranges;
    struct FittedPeak {
        double f, g, q;
    };
    std::vector<FittedPeak> filters;
    for (int k = 0; k < fn.bandCount; ++k) {
        double f, g, q;
        fn.bandParams(x, k, f, g, q);
        filters.push_back({std::clamp(f, p.bandLow, p.bandHigh),
                           std::clamp(std::round(g * 10.0) / 10.0, setup.cut, setup.boost), q});
    }
    BandArray fitted{};
    for (EQBandValues& b : fitted)
        b.gain = 0.0;
    if (options.graphic) {
        for (int k = 0; k < fn.bandCount; ++k) {
            const int band = result.used[k];
            fitted[band] = setup.before[band];
            fitted[band].enable = 1.0;
            fitted[band].type = EQ_PEAK;
            fitted[band].gain = filters[k].g;
            placed.push_back(band);
        }
        return fitted;
    }
    filters.erase(std::remove_if(filters.begin(), filters.end(), [](const FittedPeak& f) { return f.g == 0.0; }),
                  filters.end());
    std::sort(filters.begin(), filters.end(), [](const FittedPeak& a, const FittedPeak& b) { return a.f < b.f; });
    for (size_t k = 0; k < filters.size(); ++k) {
        const int band = result.used[int(k)];
        EQBandValues& b = fitted[band];
        b.enable = 1.0;
        b.type = EQ_PEAK;
        // Whole hertz within the measured band (the lowest and highest fitted points).
        b.frequency = int(std::clamp(std::lround(filters[k].f), std::lround(std::ceil(p.bandLow - 1e-9)),
                                     std::lround(std::floor(p.bandHigh + 1e-9))));
        b.frequency = std::clamp(b.frequency, int(std::ceil(setup.dataLow)), int(std::floor(setup.dataHigh)));
        b.q = std::clamp(std::round(filters[k].q * 100.0) / 100.0, R.qMin, R.qMax);
        b.gain = filters[k].g;
        placed.push_back(band);
    }
    return fitted;
}

// The limits are soft during the fit; where overlapping filters still sum past one, their
// gains on that side are scaled back until the sum keeps to it.
void keepToLimits(BandArray& fitted, const std::vector<int>& placed, const std::vector<double>& grid,
                  const FitSetup& setup)
{
    for (int pass = 0; pass < 8; ++pass) {
        double top = 0.0, bottom = 0.0;
        for (double f : grid) {
            const double e = eqBandsDb(fitted, f);
            top = std::max(top, e);
            bottom = std::min(bottom, e);
        }
        const bool over = top > setup.boost + kLimitSlack;
        const bool under = bottom < setup.cut - kLimitSlack;
        if (!over && !under)
            break;
        for (int band : placed) {
            EQBandValues& b = fitted[band];
            double g = b.gain;
            if (over && g > 0.0)
                g = std::floor(g * setup.boost / top * 10.0) / 10.0;
            if (under && g < 0.0)
                g = std::ceil(g * setup.cut / bottom * 10.0) / 10.0;
            b.gain = g == 0.0 ? 0.0 : g; // no negative zero
        }
    }
}

// The deviations before and after, over the fitted band and over 200 Hz-10 kHz, and the
// bands that changed.
void measureResult(const EQMeasurement& measurement, double offsetDb, const EQTarget& target,
                   const EQBandSource& current, const FitSetup& setup, EQAutoResult& result)
{
    result.rmsBefore = eqDeviation(measurement, offsetDb, target, current, setup.before, setup.fMin, setup.fMax);
    result.rmsAfter = eqDeviation(measurement, offsetDb, target, current, result.bands, setup.fMin, setup.fMax);
    const double midLow = std::max(kMidLow, setup.dataLow), midHigh = std::min(kMidHigh, setup.dataHigh);
    if (midHigh > midLow * 1.1) {
        result.midLow = midLow;
        result.midHigh = midHigh;
        result.midBefore = eqDeviation(measurement, offsetDb, target, current, setup.before, midLow, midHigh);
        result.midAfter = eqDeviation(measurement, offsetDb, target, current, result.bands, midLow, midHigh);
    }
    for (int k = 0; k < EQSlot::BandCount; ++k) {
        if (!sameBand(setup.before[k], result.bands[k]))
            result.changed.append(k);
    }
}

} // namespace

EQAutoResult fitEQ(const EQMeasurement& measurement, double offsetDb, const EQTarget& target,
                   const EQBandSource& current, const EQAutoOptions& options)
{
    EQAutoResult result;
    FitSetup setup;
    if (!checkFit(measurement, current, options, setup, result))
        return result;
    FitProblem problem;
    if (!buildProblem(measurement, offsetDb, target, current, options, setup, problem, result))
        return result;

    const EQBandRanges& R = options.ranges;
    const GridAngles angles(problem.grid);
    FitFunctor fn;
    fn.angles = &angles;
    fn.correction = &problem.correction;
    fn.weight = &problem.weight;
    fn.maxBoost = setup.boost;
    fn.maxCut = setup.cut;
    fn.graphic = options.graphic;
    fn.pointCount = int(problem.grid.size());
    fn.map = {std::log(problem.bandLow), std::log(problem.bandHigh), setup.cut, setup.boost,
              std::log(R.qMin), std::log(R.qMax)};

    Eigen::VectorXd x;
    if (options.graphic) {
        fn.bandCount = int(result.used.size());
        x.resize(fn.inputs());
        for (int k = 0; k < fn.bandCount; ++k) {
            const EQBandValues& b = setup.before[result.used[k]];
            fn.fixedFreq.push_back(std::clamp(double(b.frequency), R.freqMin, R.freqMax));
            fn.fixedQ.push_back(std::clamp(b.q, R.qMin, R.qMax));
            x[k] = fn.map.xGain(0.0);
        }
    } else {
        const std::vector<double> start = startPeaks(problem, angles, fn.map, setup, R, int(result.used.size()));
        fn.bandCount = int(start.size() / 3);
        x.resize(fn.inputs());
        for (size_t j = 0; j < start.size(); ++j)
            x[Eigen::Index(j)] = start[j];
    }
    x[fn.levelIndex()] = problem.level;
    result.iterations = minimizeNormalEquations(fn, x, kMaxIterations);

    std::vector<int> placed;
    BandArray fitted = placeFilters(fn, x, problem, setup, options, result, placed);
    keepToLimits(fitted, placed, problem.grid, setup);
    // A filter at 0 dB leaves its (free) band as it was; in PEQ the others close up, so the
    // bands used are filled from the first in ascending frequency.
    int next = 0;
    for (int band : placed) {
        if (fitted[band].gain == 0.0)
            continue;
        result.bands[options.graphic ? band : result.used[next++]] = fitted[band];
    }
    measureResult(measurement, offsetDb, target, current, setup, result);
    result.ok = true;
    return result;
}

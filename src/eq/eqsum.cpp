/*
 * Predicts the summed pressure of several outputs at fixed frequencies. Each output's measured
 * level and phase become complex values, which are multiplied by its band and crossover responses,
 * gain and polarity, then turned by its delay and added. setFrequencies comes first, and changing
 * the points drops all kept state. compute keeps interpolated measurements and per-slot responses
 * between calls and finds the crossover region and its deepest dip. bestFix then scores a polarity
 * flip and each delay step for every output.
 */
#include "eq/eqsum.h"

#include "eq/eqbandfilter.h"
#include "eq/eqpeaking.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Complex = std::complex<double>;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The section's complex response at normalised angle w (z = e^jw).
Complex sectionAt(const EQSection<double>& s, double w)
{
    // z1 is e^-jw, so this is (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
    const Complex z1 = std::polar(1.0, -w);
    const Complex z2 = z1 * z1;
    return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
}

EQSection<double> toDouble(const EQBiquad& s)
{
    EQSection<double> d;
    d.b0 = s.b0, d.b1 = s.b1, d.b2 = s.b2, d.a1 = s.a1, d.a2 = s.a2;
    return d;
}

// Plain == on every field: a NaN value never compares equal, so such a slot is recomputed on every
// call.
bool sameValues(const EQBandValues& a, const EQBandValues& b)
{
    return a.enable == b.enable && a.frequency == b.frequency && a.gain == b.gain && a.q == b.q && a.type == b.type;
}

double levelOfPower(double power)
{
    if (std::isnan(power))
        return kNaN;
    return power > 0.0 ? 10.0 * std::log10(power) : -std::numeric_limits<double>::infinity();
}

} // namespace

bool EQSum::hasPhase(const EQMeasurement& m)
{
    return m.size() >= 2 && m.phase.size() == m.freq.size();
}

void EQSum::setFrequencies(const std::vector<double>& freq)
{
    if (freq == m_freq)
        return;
    m_freq = freq;
    m_outputs.clear(); // every kept response belongs to the old points
}

void EQSum::updateMeasured(Output& o, const EQMeasurement* m)
{
    // Kept by pointer and point count: a different object with the same data is interpolated
    // again.
    if (o.source == m && o.measured.size() == m_freq.size())
        return;
    o.source = m;
    // NaN marks points with no prediction; it carries through shaped and levelDb, and compute
    // leaves those points out of the sum.
    o.measured.assign(m_freq.size(), Complex(kNaN, kNaN));
    if (!m || !hasPhase(*m))
        return;
    // The phase unwrapped, so that it can be interpolated between points.
    std::vector<double> phase(m->phase);
    for (size_t i = 1; i < phase.size(); ++i) {
        double d = phase[i] - phase[i - 1];
        // Steps are brought into -180..180: from 170 to -170, d = -340 becomes 20, so the point is
        // stored as 190.
        d -= 360.0 * std::round(d / 360.0);
        phase[i] = phase[i - 1] + d;
    }
    const double lo = m->freq.front(), hi = m->freq.back();
    for (size_t i = 0; i < m_freq.size(); ++i) {
        const double f = m_freq[i];
        if (!(f >= lo && f <= hi))
            continue; // no prediction outside what was measured
        const double level = std::pow(10.0, eqInterpolateLogFreq(m->freq, m->spl, f) / 20.0);
        const double radians = eqInterpolateLogFreq(m->freq, phase, f) * kTwoPi / 360.0;
        o.measured[i] = std::polar(level, radians);
    }
}

void EQSum::updateSlots(Output& o, const EQBandSource& bands)
{
    const size_t n = m_freq.size();
    for (int slot = 0; slot < EQSlot::Count; ++slot) {
        const EQBandValues v = bands.eqBand(slot);
        // A slot is recomputed only when it has never been filled or any of its values changed.
        if (o.slotValid[size_t(slot)] && sameValues(v, o.slotValues[size_t(slot)]))
            continue;
        o.slotValid[size_t(slot)] = true;
        o.slotValues[size_t(slot)] = v;
        std::vector<Complex>& r = o.slotResponse[size_t(slot)];
        r.clear(); // empty: flat
        if (!EQSlot::isCrossover(slot)) {
            // All-pass bands are left out, as in the drawn curves.
            if (!(v.enable > 0.001) || !std::isfinite(v.enable) || v.gain == 0.0 || !(v.q > 0.0)
                || v.type == EQ_APF1 || v.type == EQ_APF2)
                continue;
            bool high = false;
            // Every other band type is evaluated as a peaking section; high tells which design
            // rate its angle uses.
            const EQSection<double> s = eqPeakingSection<double>(v.frequency, v.gain, v.q, high);
            r.resize(n);
            for (size_t i = 0; i < n; ++i)
                r[i] = sectionAt(s, eqAngle(m_freq[i], high));
            continue;
        }
        // Crossover slots stay flat when eqSlopeFromEnable gives less than 1 or enable is not
        // finite.
        if (eqSlopeFromEnable(v.enable) < 1 || !std::isfinite(v.enable))
            continue;
        EQBandFilter filter(slot, &bands);
        filter.design();
        const bool high = filter.sampleRate() != 48000.0f;
        r.assign(n, Complex(1.0, 0.0));
        for (const EQBiquad& s : filter.sections()) {
            if (s.isIdentity())
                continue;
            const EQSection<double> d = toDouble(s);
            for (size_t i = 0; i < n; ++i)
                r[i] *= sectionAt(d, eqAngle(m_freq[i], high));
        }
    }
}

Complex EQSum::delayed(const Output& o, int i, double delayMs) const
{
    // A delay is a phase turn of -2 pi f t: 0.5 ms at 1000 Hz turns by -pi, the same as flipping
    // polarity.
    return o.shaped[size_t(i)] * std::polar(1.0, -kTwoPi * m_freq[size_t(i)] * delayMs / 1000.0);
}

void EQSum::compute(const std::vector<EQSumOutput>& outputs)
{
    const size_t n = m_freq.size();
    // Kept state follows the channel: an output list in another order starts afresh.
    bool same = m_outputs.size() == outputs.size();
    for (size_t k = 0; same && k < outputs.size(); ++k)
        same = m_outputs[k].channel == outputs[k].channel;
    if (!same) {
        m_outputs.assign(outputs.size(), Output{});
        for (size_t k = 0; k < outputs.size(); ++k)
            m_outputs[k].channel = outputs[k].channel;
    }
    for (size_t k = 0; k < outputs.size(); ++k) {
        Output& o = m_outputs[k];
        const EQSumOutput& in = outputs[k];
        updateMeasured(o, in.measurement);
        // With no bands, any slot responses kept from earlier calls stay applied; a fresh output
        // has none, so it is flat.
        if (in.bands)
            updateSlots(o, *in.bands);
        o.delayMs = in.delayMs;
        o.gainDb = in.gainDb;
        o.inverted = in.inverted;
        const double gain = std::pow(10.0, in.gainDb / 20.0) * (in.inverted ? -1.0 : 1.0);
        o.shaped.assign(n, Complex());
        o.levelDb.assign(n, kNaN);
        for (size_t i = 0; i < n; ++i) {
            Complex h = o.measured[i] * gain;
            for (const std::vector<Complex>& r : o.slotResponse)
                if (!r.empty())
                    h *= r[i];
            o.shaped[i] = h;
            o.levelDb[i] = levelOfPower(std::norm(h));
        }
    }

    m_sum.assign(n, Complex());
    m_coherentDb.assign(n, kNaN);
    m_sumDb.assign(n, kNaN);
    m_powerDb.assign(n, kNaN);
    m_inRegion.assign(n, false);
    m_regionFirst = m_regionLast = -1;
    m_dipDb = 0.0;
    m_dipFreq = 0.0;
    if (m_outputs.size() < 2)
        return;
    double top = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < n; ++i) {
        Complex sum;
        double power = 0.0, magnitude = 0.0;
        for (const Output& o : m_outputs) {
            sum += delayed(o, int(i), o.delayMs);
            power += std::norm(o.shaped[i]);
            magnitude += std::abs(o.shaped[i]);
        }
        // A NaN from any output makes the power NaN, so the point is left out of the sums and of
        // top.
        if (!std::isfinite(power))
            continue; // outside one of the measurements
        m_sum[i] = sum;
        m_sumDb[i] = levelOfPower(std::norm(sum));
        m_powerDb[i] = levelOfPower(power);
        // The squared sum of magnitudes is the level the outputs would reach all in phase, which
        // the squared sum cannot exceed.
        m_coherentDb[i] = levelOfPower(magnitude * magnitude);
        top = std::max(top, m_powerDb[i]);
    }
    // The region: where the two loudest outputs lie within kOverlapDb of each other.
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(m_powerDb[i]) || m_powerDb[i] < top - kFloorDb)
            continue;
        double first = -std::numeric_limits<double>::infinity(), second = first;
        for (const Output& o : m_outputs) {
            const double l = o.levelDb[i];
            if (l > first) {
                second = first;
                first = l;
            } else if (l > second) {
                second = l;
            }
        }
        // Example: levels of 82, 75 and 60 dB give first 82 and second 75, within 10 dB, so the
        // point is in the region.
        if (second < first - kOverlapDb)
            continue;
        m_inRegion[i] = true;
        if (m_regionFirst < 0)
            m_regionFirst = int(i);
        m_regionLast = int(i);
        const double dip = m_sumDb[i] - m_powerDb[i];
        // m_dipDb starts at 0, so only points below the power sum count; two equal outputs in
        // phase sit 3 dB above it.
        if (dip < m_dipDb) {
            m_dipDb = dip;
            m_dipFreq = m_freq[i];
        }
    }
}

namespace {

// The region's points with one output taken out of the sum, to score changes of that output.
struct RegionScan {
    std::vector<Complex> others;   // the sum without the output
    // Kept before the delay so each candidate delay is applied as one phase turn.
    std::vector<Complex> own;      // the output before its delay
    std::vector<double> freq, powerDb, coherentDb;

    // The largest dip against the power sum and the mean square shortfall from the coherent
    // sum, with the output's pressure at each point given by at(j).
    template <typename At>
    void score(const At& at, double& worst, double& score) const
    {
        worst = 0.0;
        score = 0.0;
        for (size_t j = 0; j < others.size(); ++j) {
            const double level = levelOfPower(std::norm(others[j] + at(j)));
            worst = std::min(worst, std::min(0.0, level - powerDb[j]));
            // Scored against the outputs added in phase, so that of two changes that both
            // leave no dip the one that sums most fully wins.
            const double loss = coherentDb[j] - level;
            score += loss * loss;
        }
        if (!others.empty())
            score /= double(others.size());
    }
};

} // namespace

EQSumFix EQSum::bestFix(const EQDelaySteps& steps) const
{
    EQSumFix best;
    if (!hasRegion() || m_outputs.size() < 2 || !(steps.step > 0.0))
        return best;
    // Delays within one period of the region's middle frequency either way, on the steps.
    const double middle = std::sqrt(m_freq[size_t(m_regionFirst)] * m_freq[size_t(m_regionLast)]);
    // One period of the geometric middle, capped at 2000 steps: a region from 80 to 125 Hz has a
    // middle of 100 Hz and a period of 10 ms, so 0.01 ms steps give 1000 steps each way.
    const double reach = std::min(1000.0 / middle, 2000.0 * steps.step);
    const int stepsEachWay = int(std::floor(reach / steps.step));

    double worstNow = 0.0, bestScore = 0.0, bestWorst = 0.0;
    bool first = true;
    for (int k = 0; k < int(m_outputs.size()); ++k) {
        const Output& o = m_outputs[size_t(k)];
        RegionScan scan;
        for (int i = m_regionFirst; i <= m_regionLast; ++i) {
            if (!m_inRegion[size_t(i)])
                continue;
            const Complex mine = delayed(o, i, o.delayMs);
            scan.others.push_back(m_sum[size_t(i)] - mine);
            scan.own.push_back(o.shaped[size_t(i)]);
            scan.freq.push_back(m_freq[size_t(i)]);
            scan.powerDb.push_back(m_powerDb[size_t(i)]);
            scan.coherentDb.push_back(m_coherentDb[size_t(i)]);
        }
        const size_t count = scan.others.size();
        std::vector<Complex> now(count);
        for (size_t j = 0; j < count; ++j)
            now[j] = scan.own[j] * std::polar(1.0, -kTwoPi * scan.freq[j] * o.delayMs / 1000.0);
        // others + now is the unchanged sum whichever output is scanned, since the region points
        // are the same for all, so the current score and dip are taken once, from the first
        // output.
        if (first) {
            scan.score([&](size_t j) { return now[j]; }, worstNow, bestScore);
            bestWorst = worstNow;
            first = false;
        }
        auto consider = [&](EQSumFix::Kind kind, double delayMs, double worst, double score) {
            // A candidate must beat the best by more than 1e-9, so the current setting and earlier
            // candidates win ties.
            if (score < bestScore - 1e-9) {
                bestScore = score;
                bestWorst = worst;
                best.kind = kind;
                best.channel = o.channel;
                best.delayMs = delayMs;
            }
        };
        double worst = 0.0, score = 0.0;
        // A flip negates the output's delayed contribution; the fix's delayMs is left at 0 for it.
        scan.score([&](size_t j) { return -now[j]; }, worst, score);
        consider(EQSumFix::Polarity, 0.0, worst, score);

        // The current delay on the grid of steps, then whole steps from the lowest in reach:
        // each point's turn for one step is one multiplication.
        const double base = std::round((o.delayMs - steps.min) / steps.step);
        const int lowest = int(std::max(-double(stepsEachWay), -base));
        // Stays inside min..max: with min 0, max 15 and step 0.01 the top index is 1500; the 1e-9
        // stops a quotient just under 1500 from flooring to 1499.
        const int highest = int(std::min(double(stepsEachWay), std::floor((steps.max - steps.min) / steps.step + 1e-9) - base));
        // Empty when the current delay lies far outside the range; the polarity flip has still
        // been scored.
        if (!(lowest <= highest))
            continue;
        std::vector<Complex> turn(count), stepTurn(count);
        const double startMs = steps.min + (base + lowest) * steps.step;
        for (size_t j = 0; j < count; ++j) {
            turn[j] = scan.own[j] * std::polar(1.0, -kTwoPi * scan.freq[j] * startMs / 1000.0);
            stepTurn[j] = std::polar(1.0, -kTwoPi * scan.freq[j] * steps.step / 1000.0);
        }
        for (int s = lowest; s <= highest; ++s) {
            if (s != 0) {
                scan.score([&](size_t j) { return turn[j]; }, worst, score);
                const double d = steps.min + (base + s) * steps.step;
                consider(EQSumFix::Delay, std::round(d / steps.step) * steps.step, worst, score);
            }
            for (size_t j = 0; j < count; ++j)
                turn[j] *= stepTurn[j];
        }
    }
    // The choice is made by score but offered only when it lifts the largest dip by
    // kMinImprovementDb: going from -12 dB to -3 dB gains 9 dB, which is enough.
    if (best.kind == EQSumFix::None || bestWorst - worstNow < kMinImprovementDb)
        return EQSumFix{};
    best.dipAfter = bestWorst;
    return best;
}

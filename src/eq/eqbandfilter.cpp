#include "eq/eqbandfilter.h"

#include "eq/eqplotgeometry.h"
#include "eq/eqtypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// [characteristic][slope code - 1]
constexpr EQCrossoverRow kCrossoverTable[3][8] = {
    {// BUTTERWOTH
     {{0.4, 0, 0, 0}, 0.465},
     {{0.673624308, 0, 0, 0}, 1.0},
     {{0.707, 0.707, 0, 0}, 0.8332999999999999},
     {{1.309999998, 0.539999967, 0, 0}, 1.0},
     {{1.414, 0.707, 0.56666, 0}, 0.915},
     {{0.52, 0.71, 1.93, 0}, 1.0},
     {{0.653333, 0.53, 2.199, 0}, 1.03},
     {{0.509999478, 0.6, 0.899999993, 2.56}, 1.0}},
    {// BESSEL
     {{0.526, 0, 0, 0}, 0.695},
     {{0.56666667, 0, 0, 0}, 1.0},
     {{0.526, 0.56666667, 0, 0}, 0.725},
     {{0.539999956800003, 0.666666667, 0, 0}, 0.945},
     {{0.666666667, 0.666666667, 0.5, 0}, 0.87},
     {{0.529999956800003, 0.666666667, 0.6666666777, 0}, 0.92},
     {{0.539999956800003, 0.6666666777, 0.71000000213, 0}, 1.0},
     {{0.509999998368, 0.560000001792, 0.71000000213, 0.99999}, 1.0}},
    {// LINKWITZ
     {{0.3333333333, 0, 0, 0}, 0.65},
     {{0.5, 0, 0, 0}, 1.0},
     {{0.5, 0.71, 0, 0}, 0.83},
     {{0.71, 0.71, 0, 0}, 1.0},
     {{0.56, 0.71, 1.0, 0}, 0.91},
     {{0.5, 1.0, 1.0, 0}, 1.0},
     {{0.633333, 1.0, 0.54, 1.34}, 0.965},
     {{0.54, 1.34, 0.54, 1.34}, 1.0}},
};

// In single precision, as the grid is computed.
constexpr float kDbPerNeperF = float(kDbPerNeper);

bool isFinite(const EQBiquad& s)
{
    return std::isfinite(s.b0) && std::isfinite(s.b1) && std::isfinite(s.b2) && std::isfinite(s.a1)
        && std::isfinite(s.a2);
}

inline float powerRatio(const EQBiquad& s, float cosw, float sinw)
{
    return eqPowerRatio<float>(s, cosw, sinw);
}

// Natural logarithm of a positive float to within 1e-6 (absolute), a few times faster than
// the C library's and free of calls, so the grid loops below stay tight: x = m 2^e with m in
// [sqrt(1/2), sqrt(2)), ln m = 2 atanh(s) with s = (m - 1) / (m + 1), |s| <= 0.1716, summed to
// the s^9 term. Zero, infinities and NaN give finite or NaN values, never a trap; the curve
// total keeps its conversion defined for any value.
inline float gridLn(float x)
{
    quint32 bits;
    std::memcpy(&bits, &x, sizeof bits);
    const quint32 shifted = bits - 0x3f3504f3u; // bits of sqrt(1/2)
    const qint32 e = qint32(shifted) >> 23;     // arithmetic shift: floor division by 2^23
    const quint32 mantissaBits = bits - (quint32(e) << 23);
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    const float series =
        2.0f + s2 * (0.6666666667f + s2 * (0.4f + s2 * (0.2857142857f + s2 * 0.2222222222f)));
    return float(e) * 0.6931471805599453f + s * series;
}

// Adds the section's level in dB at every grid point to levelDb.
void addLevels(const EQBiquad& s, const float* cosw, const float* sinw, int n, float* levelDb)
{
    for (int i = 0; i < n; ++i)
        levelDb[i] += kDbPerNeperF * gridLn(powerRatio(s, cosw[i], sinw[i]));
}

} // namespace

// 20 log10 sqrt(ratio) is written as (10 / ln 10) ln(ratio) throughout.
float EQBiquad::levelDb(float cosw, float sinw) const
{
    return kDbPerNeperF * std::log(powerRatio(*this, cosw, sinw));
}

const EQCrossoverRow& eqCrossoverRow(int characteristic, int slopeCode)
{
    characteristic = std::clamp(characteristic, 0, 2);
    slopeCode = std::clamp(slopeCode, 1, 8);
    return kCrossoverTable[characteristic][slopeCode - 1];
}

int eqCharacteristicFromQ(double q)
{
    const float r = (float(q) - float(CrossoverQ::Base)) / float(CrossoverQ::Step);
    const float m = std::floor(r + 0.5f);
    if (!(m > 0.0f)) // also NaN
        return BUTTERWOTH;
    if (m >= 2.0f)
        return LINKWITZ;
    return int(m);
}

int eqSlopeFromEnable(double enable)
{
    const double s = std::floor(enable + 0.5);
    if (!(s >= 1.0)) // also NaN
        return 0;
    if (s >= 8.0)
        return 8;
    return int(s);
}

EQBandFilter::EQBandFilter(int slot, const EQBandSource* source, const EQPlotGeometry* geometry)
    : m_slot(slot), m_source(source), m_geometry(geometry ? geometry : &EQPlotGeometry::instance())
{
}

EQBandValues EQBandFilter::values() const
{
    return m_source ? m_source->eqBand(m_slot) : EQBandValues{};
}

float EQBandFilter::sampleRate() const
{
    if (m_slot == EQSlot::HighPass)
        return 48000.0f;
    if (m_slot == EQSlot::LowPass)
        return 192000.0f;
    return m_highRate ? 192000.0f : 48000.0f;
}

void EQBandFilter::design()
{
    const EQBandValues band = values();
    if (EQSlot::isCrossover(m_slot))
        designCrossover(band);
    else
        designPeak(band);
}

void EQBandFilter::designPeak(const EQBandValues& band)
{
    const EQBiquad s = eqPeakingSection<float>(float(band.frequency), float(band.gain), float(band.q), m_highRate);
    // A Q of 0 or a value that is not a number cannot be drawn: the band stays flat.
    m_peak = isFinite(s) ? s : EQBiquad{};
}

void EQBandFilter::designCrossover(const EQBandValues& band)
{
    const int slope = eqSlopeFromEnable(band.enable);
    if (slope < 1)
        return;
    const EQCrossoverRow& row = eqCrossoverRow(eqCharacteristicFromQ(band.q), slope);
    const bool highPass = m_slot == EQSlot::HighPass;
    for (int i = 0; i < 4; ++i) {
        EQBiquad s;
        if (row.q[i] != 0.0) {
            float q = float(row.q[i]);
            float w0;
            if (highPass) {
                w0 = kOmega48k * float(band.frequency * row.k);
            } else {
                w0 = kOmega192k * float(band.frequency / row.k);
                q = std::max(q, 0.05f);
            }
            const float cosw = std::cos(w0);
            const float alpha = std::sin(w0) / (2.0f * q);
            const float a0 = 1.0f + alpha;
            if (highPass) {
                s.b0 = (1.0f + cosw) / 2.0f / a0;
                s.b1 = -(1.0f + cosw) / a0;
            } else {
                s.b0 = (1.0f - cosw) / 2.0f / a0;
                s.b1 = (1.0f - cosw) / a0;
            }
            s.b2 = s.b0;
            s.a1 = -2.0f * cosw / a0;
            s.a2 = (1.0f - alpha) / a0;
            if (!isFinite(s))
                s = EQBiquad{};
        }
        m_sections[i] = s;
    }
}

float EQBandFilter::evaluate(float f) const
{
    const float w = (sampleRate() == 48000.0f ? kOmega48k : kOmega192k) * f;
    const float c = std::cos(w);
    const float s = std::sin(w);
    if (!EQSlot::isCrossover(m_slot))
        return m_peak.levelDb(c, s);
    float level = 0.0f;
    for (const EQBiquad& section : m_sections)
        level += section.levelDb(c, s);
    return level;
}

void EQBandFilter::recompute()
{
    design();
    const int n = int(m_response.size());
    if (n == 0)
        return;
    const EQBandValues band = values();
    // An enable value that is not a finite number (from a damaged image or file) counts as
    // off: a crossover would otherwise keep drawing its last design.
    if (band.gain == 0.0 || !std::isfinite(band.enable) || (band.enable > -0.001 && band.enable < 0.001)) {
        std::fill(m_response.begin(), m_response.end(), 0.0f);
        return;
    }
    const EQGrid& grid = m_geometry->grid(n);
    const bool at48k = sampleRate() == 48000.0f;
    const float* cosw = at48k ? grid.cos48k.data() : grid.cos192k.data();
    const float* sinw = at48k ? grid.sin48k.data() : grid.sin192k.data();
    float* response = m_response.data();
    // An EQ band is its one section; a crossover the sum of the dB levels of its sections, where
    // identity sections add exactly 0 dB and are skipped.
    std::fill(response, response + n, 0.0f);
    if (!EQSlot::isCrossover(m_slot)) {
        addLevels(m_peak, cosw, sinw, n, response);
    } else {
        for (const EQBiquad& s : m_sections)
            if (!s.isIdentity())
                addLevels(s, cosw, sinw, n, response);
    }
    const float pxPer5dB = m_geometry->pxPer5dB;
    for (int i = 0; i < n; ++i)
        response[i] = pxPer5dB * response[i] / 5.0f;
}

void EQBandFilter::updateHandle()
{
    const EQBandValues band = values();
    m_handle = QPointF(m_geometry->freqToX(float(band.frequency)), m_geometry->dbToY(float(band.gain)));
}

void EQBandFilter::resize(int n)
{
    m_response.assign(std::max(n, 0), 0.0f);
    recompute();
}

#pragma once

#include "eq/eqpeaking.h"
#include "eq/eqtypes.h"

#include <QPointF>

#include <array>
#include <vector>

class EQPlotGeometry;

// 10 / ln 10: dB of a power ratio per natural-log unit.
inline constexpr double kDbPerNeper = 4.342944819032518;

// One second-order section in single precision, normalised so that a0 = 1.
struct EQBiquad : EQSection<float> {
    EQBiquad() = default;
    EQBiquad(const EQSection<float>& s) : EQSection<float>(s) {}

    bool isIdentity() const { return b0 == 1.0f && b1 == 0.0f && b2 == 0.0f && a1 == 0.0f && a2 == 0.0f; }
    // Level in dB at the normalised angle whose cosine and sine are given.
    float levelDb(float cosw, float sinw) const;
};

// One row of the crossover section table: up to four section Qs (0 = section not used) and
// the frequency factor K.
struct EQCrossoverRow {
    double q[4];
    double k;
};

// The table row of a characteristic (0..2) and slope code (1..8); codes outside are clamped.
const EQCrossoverRow& eqCrossoverRow(int characteristic, int slopeCode);
// The characteristic a crossover Q encodes: round((Q - 0.70710677) / 0.013), clamped to 0..2.
int eqCharacteristicFromQ(double q);
// The slope code of a crossover enable value, rounded half up: 0 (off) below 0.5; codes
// above 8 have no table row and count as the steepest slope, 8.
int eqSlopeFromEnable(double enable);

// The response of one band slot of one output over the plot grid, in pixels.
class EQBandFilter
{
public:
    // geometry null: the shared EQPlotGeometry::instance().
    EQBandFilter(int slot, const EQBandSource* source, const EQPlotGeometry* geometry = nullptr);

    int slot() const { return m_slot; }

    // Coefficients from the current band values. An EQ band is a peaking section designed at
    // 48 kHz up to 1000 Hz and at 192 kHz above; slot 31 is up to four high-pass sections at
    // 48 kHz, slot 32 up to four low-pass sections at 192 kHz. A crossover whose slope code is
    // off keeps its previous sections.
    void design();
    // Level in dB at frequency f with the current coefficients.
    float evaluate(float f) const;
    // design(), then the response at every grid point.
    void recompute();
    // Handle position from the current frequency and gain.
    void updateHandle();
    // Response of n zeros, then recompute().
    void resize(int n);

    const EQBiquad& peak() const { return m_peak; }
    const std::array<EQBiquad, 4>& sections() const { return m_sections; }
    // Sample rate of the current design (EQ bands: by their frequency; 31: 48 kHz; 32: 192 kHz).
    float sampleRate() const;
    const std::vector<float>& response() const { return m_response; }
    QPointF handle() const { return m_handle; }
    EQBandValues values() const;

private:
    void designPeak(const EQBandValues& band);
    void designCrossover(const EQBandValues& band);

    int m_slot;
    const EQBandSource* m_source;
    const EQPlotGeometry* m_geometry;
    bool m_highRate = false; // EQ band designed at 192 kHz
    EQBiquad m_peak;
    std::array<EQBiquad, 4> m_sections;
    std::vector<float> m_response;
    QPointF m_handle;
};

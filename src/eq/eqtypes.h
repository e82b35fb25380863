#pragma once

#include "protocol/paramranges.h"

#include <array>

// Band slots of one output: 0..30 are the EQ bands, 31 the high-pass and 32 the low-pass
// crossover filter. For slots 31 and 32 the enable value is the slope code (0 = off, 1..8 =
// 6 dB/oct steps) and the Q encodes the crossover characteristic.
namespace EQSlot {
constexpr int BandCount = 31;
constexpr int HighPass = 31;
constexpr int LowPass = 32;
constexpr int Count = 33;
constexpr bool isCrossover(int slot) { return slot == HighPass || slot == LowPass; }
} // namespace EQSlot

// What the EQ bands of an output (and of the microphone) accept: the parameter table's ranges
// (the Q of a crossover slot carries its characteristic, CrossoverQ beside them).
namespace EQRange {
constexpr double FreqMin = ParamRanges::EQFrequency.min, FreqMax = ParamRanges::EQFrequency.max;   // Hz
constexpr double GainMin = ParamRanges::EQGain.min, GainMax = ParamRanges::EQGain.max;             // dB
constexpr double QMin = ParamRanges::EQQ.min, QMax = ParamRanges::EQQ.max;
// Crossover slope codes 0 (off) to 8, in 6 dB/oct steps.
constexpr int SlopeMaxCode = int(ParamRanges::SlopeCode.max);
} // namespace EQRange

// Filter type codes stored in a band slot.
enum EQFilterType {
    EQ_PEAK = 0,
    EQ_HIGHPASS = 3,
    EQ_LOWPASS = 4,
    EQ_APF2 = 8,
    EQ_APF1 = 9,
};

// Crossover characteristic codes (decoded from the Q of slots 31 and 32).
enum EQCharacteristic {
    BUTTERWOTH = 0,
    BESSEL = 1,
    LINKWITZ = 2,
};

// The five values of one band slot as the output channel reports them.
struct EQBandValues {
    double enable = 0.0; // band on flag, or crossover slope code
    int frequency = 0;   // Hz
    double gain = 0.0;   // dB
    double q = 0.0;
    int type = EQ_PEAK;
};

// Live read access to the band slots of one output. The curve and its filters keep no copy
// of a parameter: every design and every total asks the source again. The data model's
// output channel is adapted to this; tests and benchmarks use EQChannelBands.
class EQBandSource
{
public:
    virtual ~EQBandSource() = default;
    // slot is 0..32.
    virtual EQBandValues eqBand(int slot) const = 0;
};

// A plain set of 33 band slots, filled with the amplifier's defaults.
struct EQChannelBands : public EQBandSource
{
    std::array<EQBandValues, EQSlot::Count> values;

    EQChannelBands();
    EQBandValues eqBand(int slot) const override;
};

// The third-octave frequencies of bands 0..30.
const std::array<int, EQSlot::BandCount>& eqThirdOctaveFrequencies();

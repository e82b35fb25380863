#pragma once

// A value's range: the bounds the controls and the command line accept, the step of the
// controls and the decimals it is shown with.
struct ParamRange
{
    double min;
    double max;
    double step;
    int decimals;

    constexpr double clamp(double v) const { return v < min ? min : v > max ? max : v; }
    constexpr bool contains(double v) const { return v >= min && v <= max; }
};

// The ranges, defined once.
namespace ParamRanges {
constexpr ParamRange OutputGain{-40.0, 0.0, 0.1, 1};
constexpr ParamRange Delay{0.0, 15.0, 0.01, 2};
constexpr ParamRange Phase{0.0, 180.0, 180.0, 0};
constexpr ParamRange MixLevel{-40.0, 0.0, 0.1, 1};
constexpr ParamRange EQFrequency{20.0, 20000.0, 1.0, 0};
constexpr ParamRange EQGain{-12.0, 12.0, 0.1, 1};
constexpr ParamRange EQQ{0.7, 9.0, 0.01, 2};
constexpr ParamRange CrossoverGain{-48.0, 0.0, 0.1, 1};
constexpr ParamRange SlopeCode{0.0, 8.0, 1.0, 0};      // 0 off, k = 6k dB/oct
constexpr ParamRange Characteristic{0.0, 2.0, 1.0, 0}; // BUTTERWOTH, BESSEL, LINKWITZ
constexpr ParamRange MicLevel{-12.0, 12.0, 0.1, 1};
constexpr ParamRange SubGain{0.0, 1.0, 0.01, 2};
constexpr ParamRange SourceNumber{0.0, 4.0, 1.0, 0};
constexpr ParamRange SpeakerRole{0.0, 20.0, 1.0, 0};
constexpr ParamRange FilterType{0.0, 9.0, 1.0, 0};   // PEAK 0, high-pass 3, low-pass 4, APF2 8, APF1 9
constexpr ParamRange Volume{-60.0, 0.0, 0.1, 1};
constexpr ParamRange RemoteTime{0.0, 2147483647.0, 1.0, 0};
constexpr ParamRange Switch{0.0, 1.0, 1.0, 0};
constexpr ParamRange Word{-2147483648.0, 2147483647.0, 1.0, 0};
} // namespace ParamRanges

// The crossover characteristic lives in the Q of slots 31 and 32: Base + Step * code.
namespace CrossoverQ {
constexpr double Base = 0.7071067690849304;
constexpr double Step = 0.013000000268220901;
} // namespace CrossoverQ

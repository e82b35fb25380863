/*
 * Supplies default band settings: the band slots at third-octave centres from 20 Hz to 20 kHz as
 * peaking bands, and the high- and low-pass slots at 20 Hz and 20 kHz.
 */
#include "eq/eqtypes.h"

const std::array<int, EQSlot::BandCount>& eqThirdOctaveFrequencies()
{
    static const std::array<int, EQSlot::BandCount> freqs = {
        20,   25,   31,   40,   50,   63,   80,    100,   125,   160,   200,
        250,  315,  400,  500,  630,  800,  1000,  1250,  1600,  2000,  2500,
        3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
    return freqs;
}

EQChannelBands::EQChannelBands()
{
    const auto& freqs = eqThirdOctaveFrequencies();
    for (int i = 0; i < EQSlot::BandCount; ++i)
        values[i] = {1.0, freqs[i], 0.0, 5.8, EQ_PEAK};
    values[EQSlot::HighPass] = {0.0, 20, -6.0, 0.7071067690849304, EQ_HIGHPASS};
    values[EQSlot::LowPass] = {0.0, 20000, -6.0, 0.7071067690849304, EQ_LOWPASS};
}

EQBandValues EQChannelBands::eqBand(int slot) const
{
    // Out-of-range slots give default values instead of reading past the array.
    if (slot < 0 || slot >= EQSlot::Count)
        return {};
    return values[slot];
}

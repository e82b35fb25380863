#pragma once

#include "eq/eqtypes.h"

class DataManager;
class OutputChannel;

// Reads the 33 band slots of one output live through its OutputChannel, for the curves of
// the EQ engine: every design and every total asks the current device again.
class OutputChannelBands : public EQBandSource
{
public:
    explicit OutputChannelBands(const OutputChannel* channel);

    const OutputChannel* channel() const { return m_channel; }
    EQBandValues eqBand(int slot) const override;

    // The crossover slots of the EQ channel list get their curve values: gain -3 dB (the
    // handles sit on the -3 dB point of the corner frequency), type 3 for the high-pass
    // slot and 4 for the low-pass slot. Sent through the data manager, so it applies to the
    // channels of the EQ channel list as it is at the time of the call.
    static void bindCrossoverSlots(DataManager* manager);

private:
    const OutputChannel* m_channel;
};

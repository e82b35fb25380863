#include "model/outputchannelbands.h"

#include "device/dspdevice.h"
#include "model/datamanager.h"
#include "model/outputchannel.h"

OutputChannelBands::OutputChannelBands(const OutputChannel* channel)
    : m_channel(channel)
{
}

EQBandValues OutputChannelBands::eqBand(int slot) const
{
    EQBandValues v;
    if (!m_channel || slot < 0 || slot >= EQSlot::Count)
        return v;
    v.enable = m_channel->getEQEnabled(slot);
    v.frequency = m_channel->getEQFrequency(slot);
    v.gain = m_channel->getEQGain(slot);
    v.q = m_channel->getEQQValue(slot);
    v.type = m_channel->getEQFilterType(slot);
    return v;
}

void OutputChannelBands::bindCrossoverSlots(DataManager* manager)
{
    // The crossover handles sit at -3 dB on their corner frequency, and slots 31/32 carry the
    // high-pass and low-pass types. This is a drawing convention of the tool: it is stored in
    // the tool's copy of the image only and never sent. The curves are built while an
    // amplifier may already be open but not yet read; sending then would write the copy's
    // defaults (slope off, 20 Hz / 20 kHz) over the amplifier's real crossovers.
    DSPDevice* dev = manager ? manager->currentDevice() : nullptr;
    if (!dev)
        return;
    for (const OutputChannel* c : manager->eqChannels()) {
        const int id = c->id();
        for (int slot : {int(EQSlot::HighPass), int(EQSlot::LowPass)}) {
            const int type = slot == EQSlot::HighPass ? EQ_HIGHPASS : EQ_LOWPASS;
            if (dev->getEQFilterType(id, slot) != type)
                dev->setEQFilterType(id, slot, type);
            dev->setEQBand(id, slot, dev->getEQFrequency(id, slot), -3.0, dev->getEQQValue(id, slot),
                           int(dev->getEQEnabled(id, slot)), false);
        }
    }
}

#include "model/outputchannelbands.h"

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
    if (!manager)
        return;
    manager->setEQGain(EQSlot::HighPass, -3.0);
    manager->setEQFilterType(EQSlot::HighPass, EQ_HIGHPASS);
    manager->setEQGain(EQSlot::LowPass, -3.0);
    manager->setEQFilterType(EQSlot::LowPass, EQ_LOWPASS);
}

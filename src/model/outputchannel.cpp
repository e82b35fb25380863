/*
 * Forwards every getter to the data manager with this output's id. Values therefore always come
 * from whatever device the manager serves, and nothing is cached here.
 */
#include "model/outputchannel.h"

#include "model/datamanager.h"

// The manager is also the Qt parent, so it deletes each channel when it is itself destroyed.
OutputChannel::OutputChannel(int id, DataManager* manager)
    : QObject(manager)
    , m_manager(manager)
    , m_id(id)
{
}

double OutputChannel::getChnVolume() const { return m_manager->getChnVolume(m_id); }
double OutputChannel::getChnDelay() const { return m_manager->getChnDelay(m_id); }
double OutputChannel::getChnPhase() const { return m_manager->getChnPhase(m_id); }
bool OutputChannel::isOutputEnabled() const { return m_manager->isOutputEnabled(m_id); }
bool OutputChannel::isChnBypass() const { return m_manager->isChnBypass(m_id); }
int OutputChannel::getSpeakerType() const { return m_manager->getSpeakerType(m_id); }

double OutputChannel::getEQGain(int band) const { return m_manager->getEQGain(m_id, band); }
double OutputChannel::getEQQValue(int band) const { return m_manager->getEQQValue(m_id, band); }
int OutputChannel::getEQFrequency(int band) const { return m_manager->getEQFrequency(m_id, band); }
int OutputChannel::getEQFilterType(int band) const { return m_manager->getEQFilterType(m_id, band); }
double OutputChannel::getEQEnabled(int band) const { return m_manager->getEQEnabled(m_id, band); }

#include "model/datamanager.h"

#include "core/configmanger.h"
#include "core/timing.h"
#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "model/outputchannel.h"

#include <QDebug>
#include <QTimer>

#include <cmath>

namespace {
DataManager* g_instance = nullptr;

constexpr int kSubInfoDelayMs = 500;
constexpr int kProductModelDelayMs = 1500;
} // namespace

DataManager* DataManager::createInstance(QObject* parent)
{
    if (!g_instance)
        g_instance = new DataManager(parent);
    return g_instance;
}

DataManager* DataManager::instance() { return g_instance; }

DataManager::DataManager(QObject* parent)
    : QObject(parent)
{
    m_channels.reserve(kChannelCount);
    for (int i = 0; i < kChannelCount; ++i)
        m_channels.append(new OutputChannel(i, this));
    m_selectedChannel = m_channels.first();
    m_eqChannels = {m_selectedChannel};

    DevManager* manager = DevManager::instance();
    relayDevice(manager->device(0));
    relayDevice(manager->device(1));

    // The stored EQ mode reaches us whenever the settings are asked for it. The settings
    // library cannot know this one, so the hook is made from here.
    if (ConfigManger* config = ConfigManger::instance())
        connect(config, &ConfigManger::eqTypeLoaded, this, &DataManager::setEQType, Qt::DirectConnection);
}

DataManager::~DataManager()
{
    if (g_instance == this)
        g_instance = nullptr;
}

void DataManager::relayDevice(DSPDevice* dev)
{
    if (!dev)
        return;
    connect(dev, &DSPDevice::mixChnLoad, this, &DataManager::mixChnLoad);
    connect(dev, &DSPDevice::connectStateChanged, this, &DataManager::connectStateChanged);
    connect(dev, &DSPDevice::processChanged, this, &DataManager::processChanged);
    connect(dev, &DSPDevice::inputVolChanged, this, &DataManager::inputVolChanged);
    connect(dev, &DSPDevice::dataError, this, &DataManager::dataError);
    connect(dev, &DSPDevice::dspParamLoaded, this, &DataManager::doDspParamLoaded);
}

DSPDevice* DataManager::currentDevice() const
{
    return DevManager::instance()->currentDevice();
}

// ---- channels and selection ---------------------------------------------------------------

OutputChannel* DataManager::channel(int index) const
{
    return validChannel(index) ? m_channels.at(index) : nullptr;
}

void DataManager::setSelectedChannel(OutputChannel* pChn)
{
    // Only one of our own channels can be selected: every edit goes through it.
    if (!pChn || !m_channels.contains(pChn)) {
        qDebug() << Q_FUNC_INFO << "refused a channel that is not one of ours";
        return;
    }
    if (pChn == m_selectedChannel)
        return;
    m_selectedChannel = pChn;
    emit selectedChannelChanged(pChn);
    if (m_eqChannels.contains(pChn))
        setEQChannels(m_eqChannels);  // moves the selected channel to the end
    else
        setEQChannels(QList<OutputChannel*>{pChn});
}

void DataManager::selectChannel(int index)
{
    if (validChannel(index))
        setSelectedChannel(channel(index));
}

void DataManager::setEQChannels(const QList<OutputChannel*>& list)
{
    // A channel listed twice would take a relative edit twice; null or foreign pointers
    // would be dereferenced by every edit.
    QList<OutputChannel*> clean;
    clean.reserve(list.size());
    for (OutputChannel* c : list) {
        if (c && m_channels.contains(c) && !clean.contains(c))
            clean.append(c);
    }
    if (m_selectedChannel && clean.removeOne(m_selectedChannel))
        clean.append(m_selectedChannel);
    m_eqChannels = clean;
    emit eqChannelChanged();
}

// ---- EQ mode and limits ---------------------------------------------------------------------

const QList<int>& DataManager::geqFrequencies()
{
    static const QList<int> list{20, 25, 31, 40, 50, 63, 80, 100, 125, 160, 200,
                                 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000,
                                 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
    return list;
}

void DataManager::setEQType(int type)
{
    if (type != 0 && type != 1) {
        qDebug() << Q_FUNC_INFO << "ignored EQ mode" << type;
        return;
    }
    if (type == m_eqType)
        return;
    m_eqType = type;
    emit eqTypeChanged();
}

// ---- EQ and crossover edits -----------------------------------------------------------------

void DataManager::setEQGain(int band, qreal gain)
{
    DSPDevice* dev = currentDevice();
    if (!dev || m_eqChannels.isEmpty() || !m_selectedChannel || !std::isfinite(gain))
        return;
    const int sel = m_selectedChannel->id();
    const double delta = gain - dev->getEQGain(sel, band);
    const int freq = dev->getEQFrequency(sel, band);
    const int enable = qRound(dev->getEQEnabled(sel, band));
    const bool crossover = band >= kHighPassBand;
    const double lo = crossover ? kCrossoverGainMin : m_eqGainMin;
    const double hi = crossover ? kCrossoverGainMax : m_eqGainMax;
    for (OutputChannel* c : m_eqChannels) {
        const int id = c->id();
        const double g = qBound(lo, dev->getEQGain(id, band) + delta, hi);
        dev->setEQBand(id, band, freq, g, dev->getEQQValue(id, band), enable, true);
    }
    emit eqParamChanged();
}

void DataManager::setEQFrequency(int band, int freq, bool)
{
    if (m_eqType == 1 && band < kHighPassBand)
        return;  // graphic EQ bands sit on fixed frequencies
    DSPDevice* dev = currentDevice();
    if (!dev || m_eqChannels.isEmpty())
        return;
    qDebug() << Q_FUNC_INFO << band << freq;
    const int f = qBound(int(m_eqFreqMin), freq, int(m_eqFreqMax));
    for (OutputChannel* c : m_eqChannels) {
        const int id = c->id();
        dev->setEQBand(id, band, f, dev->getEQGain(id, band), dev->getEQQValue(id, band),
                       qRound(dev->getEQEnabled(id, band)), true);
    }
    emit eqParamChanged();
}

void DataManager::setEQQValue(int band, qreal q)
{
    DSPDevice* dev = currentDevice();
    if (!dev || m_eqChannels.isEmpty() || !m_selectedChannel || !std::isfinite(q))
        return;
    const int sel = m_selectedChannel->id();
    const double delta = q - dev->getEQQValue(sel, band);
    const int freq = dev->getEQFrequency(sel, band);
    for (OutputChannel* c : m_eqChannels) {
        const int id = c->id();
        const double nq = qBound(m_eqQMin, dev->getEQQValue(id, band) + delta, m_eqQMax);
        dev->setEQBand(id, band, freq, dev->getEQGain(id, band), nq,
                       qRound(dev->getEQEnabled(id, band)), true);
    }
    emit eqParamChanged();
}

void DataManager::setEQEnabled(int band, qreal value)
{
    DSPDevice* dev = currentDevice();
    if (!dev || m_eqChannels.isEmpty())
        return;
    for (OutputChannel* c : m_eqChannels)
        dev->setEQEnabled(c->id(), band, value);
    emit eqParamChanged();
}

void DataManager::setEQFilterType(int band, int type)
{
    DSPDevice* dev = currentDevice();
    if (!dev || m_eqChannels.isEmpty())
        return;
    for (OutputChannel* c : m_eqChannels)
        dev->setEQFilterType(c->id(), band, type);
    emit eqParamChanged();
}

void DataManager::setEQBand(int chnIndex, int band, int freq, qreal gain, qreal q, int enable, bool send)
{
    OutputChannel* from = channel(chnIndex);
    if (!from || !m_eqChannels.contains(from))
        return;
    DSPDevice* dev = currentDevice();
    if (!dev || !std::isfinite(gain) || !std::isfinite(q))
        return;
    const double gainDelta = gain - dev->getEQGain(chnIndex, band);
    const double qDelta = q - dev->getEQQValue(chnIndex, band);
    const bool fixedFreq = m_eqType == 1 && band < kHighPassBand;
    for (OutputChannel* c : m_eqChannels) {
        const int id = c->id();
        const double g = qBound(m_eqGainMin, dev->getEQGain(id, band) + gainDelta, m_eqGainMax);
        if (fixedFreq) {
            dev->setEQBand(id, band, dev->getEQFrequency(id, band), g, dev->getEQQValue(id, band), enable, send);
        } else {
            const double nq = qBound(m_eqQMin, dev->getEQQValue(id, band) + qDelta, m_eqQMax);
            dev->setEQBand(id, band, freq, g, nq, enable, send);
        }
    }
    emit eqParamChanged();
}

void DataManager::resetEQ()
{
    DSPDevice* dev = currentDevice();
    if (!dev || m_eqChannels.isEmpty())
        return;
    const QList<int>& geq = geqFrequencies();
    for (OutputChannel* c : m_eqChannels) {
        const int id = c->id();
        for (int band = 0; band < kEQBandCount; ++band) {
            if (m_eqType == 1)
                dev->setEQBand(id, band, dev->getEQFrequency(id, band), 0.0, dev->getEQQValue(id, band), 1, true);
            else
                dev->setEQBand(id, band, geq.at(band), 0.0, 3.0, 1, true);
        }
    }
    emit eqParamChanged();
}

void DataManager::setEQBandValues(int band, int freq, qreal gain, qreal q, int enable, int type)
{
    DSPDevice* dev = currentDevice();
    if (!dev || m_eqChannels.isEmpty() || band < 0 || band >= kEQBandCount || !std::isfinite(gain)
        || !std::isfinite(q))
        return;
    const int f = qBound(int(m_eqFreqMin), freq, int(m_eqFreqMax));
    const double g = qBound(m_eqGainMin, gain, m_eqGainMax);
    const double nq = qBound(m_eqQMin, q, m_eqQMax);
    for (OutputChannel* c : m_eqChannels) {
        const int id = c->id();
        if (dev->getEQFilterType(id, band) != type)
            dev->setEQFilterType(id, band, type);
        dev->setEQBand(id, band, f, g, nq, enable, true);
    }
    emit eqParamChanged();
}

void DataManager::setChnBypass(int nChnId, bool bypass)
{
    DSPDevice* dev = currentDevice();
    if (!dev)
        return;
    dev->setChnBypass(nChnId, bypass);
    emit eqParamChanged();
}

double DataManager::getEQGain(int nChnId, int band) const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getEQGain(nChnId, band) : 0.0;
}

double DataManager::getEQQValue(int nChnId, int band) const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getEQQValue(nChnId, band) : 0.0;
}

int DataManager::getEQFrequency(int nChnId, int band) const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getEQFrequency(nChnId, band) : 0;
}

int DataManager::getEQFilterType(int nChnId, int band) const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getEQFilterType(nChnId, band) : 0;
}

double DataManager::getEQEnabled(int nChnId, int band) const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getEQEnabled(nChnId, band) : 0.0;
}

double DataManager::getEQTypeValue(int nChnId, int band) const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getEQTypeValue(nChnId, band) : 0.0;
}

bool DataManager::isChnBypass(int nChnId) const
{
    const DSPDevice* dev = currentDevice();
    return dev && dev->isChnBypass(nChnId);
}

// ---- output settings ------------------------------------------------------------------------

void DataManager::setSwControl(int nChnId, int type)
{
    DSPDevice* dev = currentDevice();
    if (!dev || !validChannel(nChnId))
        return;
    dev->setSpeakerType(nChnId, type, 0);
    emit speakerTypeChanged();
}

void DataManager::setChnVolume(int nChnId, qreal volume, bool outputEnable)
{
    DSPDevice* dev = currentDevice();
    if (!dev || !validChannel(nChnId))
        return;
    const bool wasOn = dev->isOutputEnabled(nChnId);
    dev->setChnVolume(nChnId, volume, outputEnable);
    if (dev->isOutputEnabled(nChnId) != wasOn)
        emit outputEnableChanged();
}

void DataManager::setChnDelay(int nChnId, qreal delay, bool notifyDelta)
{
    DSPDevice* dev = currentDevice();
    if (!dev || !validChannel(nChnId) || !std::isfinite(delay))
        return;
    const qreal delta = delay - dev->getChnDelay(nChnId);
    dev->setChnDelay(nChnId, delay);
    emit chnDelayChanged(nChnId);
    if (notifyDelta)
        emit chnDelayDeltaChanged(nChnId, delta);
}

void DataManager::shiftChnDelays(const QList<int>& chnIds, float delta)
{
    DSPDevice* dev = currentDevice();
    if (!dev || !std::isfinite(delta))
        return;
    for (int id : chnIds) {
        if (!validChannel(id))
            continue;
        const double d = qBound(0.0, dev->getChnDelay(id) + double(delta), kDelayMax);
        dev->setChnDelay(id, d);
        emit chnDelayChanged(id);
    }
}

void DataManager::setChnPhase(int nChnId, qreal phase)
{
    DSPDevice* dev = currentDevice();
    if (!dev || !validChannel(nChnId))
        return;
    dev->setChnPhase(nChnId, phase);
    emit chnPhaseChanged(nChnId);
}

int DataManager::copyOutputSettings(int from, const QList<int>& targets)
{
    DSPDevice* dev = currentDevice();
    if (!dev || !validChannel(from))
        return 0;
    const int bands = kEQBandCount + 2;
    const bool bypass = dev->isChnBypass(from);
    int copied = 0;
    bool enableChanged = false;
    QList<int> done;
    for (int t : targets) {
        if (!validChannel(t) || t == from || done.contains(t))
            continue;
        done.append(t);
        ++copied;
        // The amplifier ignores EQ band edits of a bypassed output: the bypass is lifted
        // while the bands are copied and then set as the source has it.
        const bool targetBypass = dev->isChnBypass(t);
        bool bandsDiffer = false;
        for (int b = 0; b < bands && !bandsDiffer; ++b)
            bandsDiffer = dev->getEQFrequency(t, b) != dev->getEQFrequency(from, b)
                || dev->getEQGain(t, b) != dev->getEQGain(from, b)
                || dev->getEQQValue(t, b) != dev->getEQQValue(from, b)
                || dev->getEQEnabled(t, b) != dev->getEQEnabled(from, b)
                || dev->getEQFilterType(t, b) != dev->getEQFilterType(from, b);
        if (bandsDiffer && targetBypass)
            dev->setChnBypass(t, false);
        for (int b = 0; b < bands; ++b) {
            const int freq = dev->getEQFrequency(from, b);
            const double gain = dev->getEQGain(from, b);
            const double q = dev->getEQQValue(from, b);
            const double enable = dev->getEQEnabled(from, b);
            if (freq != dev->getEQFrequency(t, b) || gain != dev->getEQGain(t, b) || q != dev->getEQQValue(t, b)
                || enable != dev->getEQEnabled(t, b))
                dev->setEQBand(t, b, freq, gain, q, int(std::lround(enable)), true);
            const int type = dev->getEQFilterType(from, b);
            if (type != dev->getEQFilterType(t, b))
                dev->setEQFilterType(t, b, type);
        }
        if (dev->isChnBypass(t) != bypass)
            dev->setChnBypass(t, bypass);
        const double volume = dev->getChnVolume(from);
        const bool on = dev->isOutputEnabled(from);
        if (volume != dev->getChnVolume(t) || on != dev->isOutputEnabled(t)) {
            enableChanged = enableChanged || on != dev->isOutputEnabled(t);
            dev->setChnVolume(t, volume, on);
        }
        if (dev->getChnPhase(from) != dev->getChnPhase(t)) {
            dev->setChnPhase(t, dev->getChnPhase(from));
            emit chnPhaseChanged(t);
        }
        if (dev->getChnDelay(from) != dev->getChnDelay(t)) {
            dev->setChnDelay(t, dev->getChnDelay(from));
            emit chnDelayChanged(t);
        }
    }
    if (copied > 0)
        emit eqParamChanged();
    if (enableChanged)
        emit outputEnableChanged();
    return copied;
}

double DataManager::getChnVolume(int nChnId) const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getChnVolume(nChnId) : 0.0;
}

double DataManager::getChnDelay(int nChnId) const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getChnDelay(nChnId) : 0.0;
}

bool DataManager::isOutputEnabled(int nChnId) const
{
    const DSPDevice* dev = currentDevice();
    return dev && dev->isOutputEnabled(nChnId);
}

double DataManager::getChnPhase(int nChnId) const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getChnPhase(nChnId) : 0.0;
}

int DataManager::getSpeakerType(int nChnId) const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getSpeakerType(nChnId) : 0;
}

int DataManager::getSpeakerExtra(int nChnId) const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getSpeakerExtra(nChnId) : 0;
}

// ---- inputs, mixing and sources -------------------------------------------------------------

void DataManager::setInputVolume(int inChn, qreal vol)
{
    if (m_selectedChannel)
        setInputVolume(m_selectedChannel->id(), inChn, vol);
}

void DataManager::setInputVolume(int outChn, int inChn, qreal vol)
{
    if (DSPDevice* dev = currentDevice())
        dev->setInputVolume(outChn, inChn, vol);
}

double DataManager::getInputVolume(int inChn) const
{
    return m_selectedChannel ? getInputVolume(m_selectedChannel->id(), inChn) : 0.0;
}

double DataManager::getInputVolume(int outChn, int inChn) const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getInputVolume(outChn, inChn) : 0.0;
}

void DataManager::setInputEnableMask(int mask)
{
    if (m_selectedChannel)
        setInputEnableMask(m_selectedChannel->id(), mask);
}

void DataManager::setInputEnableMask(int outChnId, int mask)
{
    DSPDevice* dev = currentDevice();
    if (!dev || !validChannel(outChnId))
        return;
    dev->setInputEnableMask(outChnId, mask);
    emit inputEnableChanged(outChnId);
}

bool DataManager::isInputEnabled(int inChn) const
{
    return m_selectedChannel && isInputEnabled(m_selectedChannel->id(), inChn);
}

bool DataManager::isInputEnabled(int outChn, int inChn) const
{
    const DSPDevice* dev = currentDevice();
    return dev && dev->isInputEnabled(outChn, inChn);
}

void DataManager::setRelay(int index, int on)
{
    DSPDevice* dev = currentDevice();
    // The mask is one 32-bit word; a shift outside it would be undefined.
    if (!dev || index < 0 || index > 31)
        return;
    quint32 mask = quint32(dev->getRelayMask());
    if (on == 1)
        mask |= 1u << index;
    else
        mask &= ~(1u << index);
    dev->setRelayMask(int(mask));
}

bool DataManager::isRelayOn(int index) const
{
    const DSPDevice* dev = currentDevice();
    return dev && dev->isRelayOn(index);
}

void DataManager::setSource(int src)
{
    DSPDevice* dev = currentDevice();
    if (!dev)
        return;
    dev->setSource(src);
    emit sourceChanged();
}

int DataManager::getSource() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getSource() : 0;
}

void DataManager::setSourcePriority(int priority)
{
    if (DSPDevice* dev = currentDevice())
        dev->setSourcePriority(priority);
}

int DataManager::getSourcePriority() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getSourcePriority() : 0;
}

void DataManager::setSubChn(int chn)
{
    DSPDevice* dev = currentDevice();
    if (!dev)
        return;
    dev->setSubChn(chn);
    emit subChnChanged();
}

void DataManager::setSubGain(float gain)
{
    if (DSPDevice* dev = currentDevice())
        dev->setSubGain(gain);
}

int DataManager::getSubChn() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getSubChn() : 0;
}

float DataManager::getSubGain() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getSubGain() : 0.0f;
}

bool DataManager::isSubEnabled() const
{
    const DSPDevice* dev = currentDevice();
    return dev && dev->isSubEnabled();
}

// ---- master volumes -------------------------------------------------------------------------

double DataManager::percentToDb(qreal percent)
{
    const qreal p = qBound(qreal(0), percent, qreal(100));
    return (p - 86.95652173913044) / 100.0 * 46.0;
}

qreal DataManager::dbToPercent(double db)
{
    return std::floor((db + 40.0) / 46.0 * 100.0 + 0.5);
}

void DataManager::setMainVolumePercent(qreal percent, bool sw)
{
    DSPDevice* dev = currentDevice();
    if (!dev || !std::isfinite(percent))
        return;
    dev->setMainVolume(dev->getSourceVolume(), percentToDb(percent), dev->getSourceSwitch(), sw);
}

void DataManager::setSourceVolumePercent(qreal percent, bool sw)
{
    DSPDevice* dev = currentDevice();
    if (!dev || !std::isfinite(percent))
        return;
    dev->setSourceVolume(percentToDb(percent), dev->getMainVolume(), sw, dev->getMainSwitch());
}

qreal DataManager::getMainVolumePercent() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dbToPercent(dev->getMainVolume()) : 0.0;
}

qreal DataManager::getSourceVolumePercent() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dbToPercent(dev->getSourceVolume()) : 0.0;
}

bool DataManager::getMainSwitch() const
{
    const DSPDevice* dev = currentDevice();
    return dev && dev->getMainSwitch();
}

bool DataManager::getSourceSwitch() const
{
    const DSPDevice* dev = currentDevice();
    return dev && dev->getSourceSwitch();
}

// ---- scenes and device actions --------------------------------------------------------------

bool DataManager::saveScene(int pos)
{
    DSPDevice* dev = currentDevice();
    if (!dev)
        return false;
    const bool ok = dev->paraOperation(0, pos);
    emit paramStateChanged();
    return ok;
}

bool DataManager::loadScene(int pos)
{
    DSPDevice* dev = currentDevice();
    if (!dev)
        return false;
    const bool ok = dev->paraOperation(1, pos);
    emit paramStateChanged();
    return ok;
}

bool DataManager::deleteScene(int pos)
{
    DSPDevice* dev = currentDevice();
    if (!dev)
        return false;
    const bool ok = dev->paraOperation(2, pos);
    emit paramStateChanged();
    return ok;
}

bool DataManager::setDefaultScene(int pos)
{
    DSPDevice* dev = currentDevice();
    if (!dev)
        return false;
    const bool ok = dev->setDefaultScene(pos);
    emit paramStateChanged();
    return ok;
}

bool DataManager::writeScene(const char* buf, int len, int pos)
{
    DSPDevice* dev = currentDevice();
    if (!dev || !buf || len <= 0)
        return false;
    const bool ok = dev->writeScene(buf, len, pos);
    if (ok && pos >= 0)
        emit paramStateChanged();
    return ok;
}

bool DataManager::saveCurrentToScene(int pos)
{
    DSPDevice* dev = currentDevice();
    if (!dev)
        return false;
    const bool ok = dev->saveCurrentToScene(pos);
    if (ok && pos >= 0)
        emit paramStateChanged();
    return ok;
}

bool DataManager::readScene(char* buf, int len, int pos) const
{
    DSPDevice* dev = currentDevice();
    if (!dev || !buf || len <= 0)
        return false;
    return dev->readScene(buf, len, pos);
}

QList<bool> DataManager::scenePresence() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->scenePresence() : QList<bool>(DevManager::kMaxScenes, false);
}

int DataManager::getDefaultScene() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getDefaultScene() : 0;
}

int DataManager::loadedScene() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->loadedScene() : -1;
}

int DataManager::sceneImageSize() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->sceneImageSize() : 0;
}

QByteArray DataManager::sceneImage() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->sceneImage() : QByteArray();
}

QString DataManager::sceneFileSuffix() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->sceneFileSuffix() : QString();
}

bool DataManager::factoryReset()
{
    DSPDevice* dev = currentDevice();
    return dev && dev->factoryReset();
}

bool DataManager::firmwareUpgrde()
{
    DSPDevice* dev = currentDevice();
    return dev && dev->firmwareUpgrde();
}

bool DataManager::remoteFirmwareUpgrade()
{
    DSPDevice* dev = currentDevice();
    return dev && dev->remoteFirmwareUpgrade();
}

void DataManager::loadDspConfigs()
{
    if (DSPDevice* dev = currentDevice())
        dev->loadDspConfigs();
}

void DataManager::setRemoteTime(int ms)
{
    if (DSPDevice* dev = currentDevice())
        dev->setRemoteTime(ms);
}

int DataManager::getRemoteTime() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getRemoteTime() : 0;
}

bool DataManager::isOpen() const
{
    const DSPDevice* dev = currentDevice();
    return dev && dev->isOpen();
}

bool DataManager::isModified() const
{
    const DSPDevice* dev = currentDevice();
    return dev && dev->isModified();
}

int DataManager::devType() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->devType() : 1;
}

int DataManager::productId() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->productId() : 0;
}

quint32 DataManager::productCode() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->productCode() : 0;
}

QString DataManager::versionText() const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->versionText() : QString();
}

// ---- load sequence --------------------------------------------------------------------------

void DataManager::doDspParamLoaded()
{
    emit dspParamLoaded();
    emit eqParamChanged();
    emit sourceChanged();
    // Without the pauses (the command line) whoever connected reads these blocks itself.
    if (DSPDevice::immediateLoads())
        return;
    QTimer::singleShot(Timing::ms(kSubInfoDelayMs), this, &DataManager::startLoadSubInfo);
    QTimer::singleShot(Timing::ms(kProductModelDelayMs), this, &DataManager::startLoadProductModel);
}

void DataManager::startLoadSubInfo()
{
    if (DSPDevice* dev = currentDevice())
        dev->loadSubChnMix();
}

void DataManager::startLoadProductModel()
{
    if (DSPDevice* dev = currentDevice())
        dev->loadProuctModel();
}

void DataManager::startLoadDevInfo()
{
    if (DSPDevice* dev = currentDevice())
        dev->loadDevInfo();
}

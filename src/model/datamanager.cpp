/*
 * DataManager is a single shared object between the views and whichever DSP device DevManager
 * reports as current. Each edit first notes a named step in EditHistory, then writes to that
 * device and emits a change signal so the views redraw. Each read goes to the current device and
 * falls back to a default when there is none. EQ edits apply to a group of output channels, with
 * the selected channel kept last, and relative edits take their delta from the selected channel.
 * compareWithAmplifier caches the amplifier's image, and the send and take calls need that cache
 * for the same device. After a parameter load, the sub-mix and product-model reads are scheduled
 * on timers.
 */
#include "model/datamanager.h"

#include <QtEndian>

#include "core/logging.h"
#include "core/configmanger.h"
#include "core/timing.h"
#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "model/edithistory.h"
#include "model/measurementstore.h"
#include "model/outputchannel.h"
#include "model/tuningslots.h"
#include "protocol/paramtable.h"
#include "protocol/tuningdifference.h"
#include "device/imagedevice.h"
#include "device/paramimage.h"

#include <QDebug>
#include <QTimer>

#include <cmath>

namespace {
// Set by createInstance and cleared only by the destructor of that same object; instance() returns
// null before the first createInstance.
DataManager* g_instance = nullptr;

// One explicit history step for the lifetime of the scope.
struct StepScope
{
    // The step opens in the constructor and closes in the destructor, so every return path ends
    // it. Several device writes made inside the scope, such as a whole copy of output settings,
    // become one undo step.
    StepScope(EditHistory* h, const QString& name) : history(h) { history->beginStep(name); }
    ~StepScope() { history->endStep(); }
    EditHistory* history;
};

// Pauses after a parameter load, scaled by Timing::ms. Sub-mix info is read first and the product
// model a second later; a product-model load cancels pending reads (see compareWithAmplifier).
constexpr int kSubInfoDelayMs = 500;
constexpr int kProductModelDelayMs = 1500;
} // namespace

// The parent is used only on the first call; later calls return the existing object and ignore
// their argument.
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
    // Channels exist before anything else, so the selection starts on channel 0 and the EQ group
    // holds just that channel.
    m_channels.reserve(kChannelCount);
    for (int i = 0; i < kChannelCount; ++i)
        m_channels.append(new OutputChannel(i, this));
    m_selectedChannel = m_channels.first();
    m_eqChannels = {m_selectedChannel};

    // The history must exist before TuningSlots, which is given it, and both must exist before
    // relayDevice, which connects device signals to m_abSlots.
    m_history = new EditHistory(this);
    // An undo, redo or A/B switch can move any value, so refreshSurface re-announces every view
    // signal instead of a single one.
    connect(m_history, &EditHistory::valuesMoved, this, &DataManager::refreshSurface);
    m_abSlots = new TuningSlots(m_history, this);
    connect(m_abSlots, &TuningSlots::valuesMoved, this, &DataManager::refreshSurface);
    m_measurements = new MeasurementStore(this);
    m_measurements->restore();

    // Both device slots of DevManager are relayed; relayDevice skips a slot that holds no device.
    DevManager* manager = DevManager::instance();
    relayDevice(manager->device(0));
    relayDevice(manager->device(1));
    // The history follows the current device. The identity check runs now only if parameters are
    // already loaded; otherwise the dspParamLoaded handler does it later.
    m_history->setDevice(currentDevice());
    if (currentDevice() && currentDevice()->isParamLoaded())
        m_abSlots->checkIdentity(currentDevice());
    connect(manager, &DevManager::DspDevChanged, this, [this] {
        m_history->setDevice(currentDevice());
        m_abSlots->checkIdentity(currentDevice());
    });

    // The stored EQ mode reaches us whenever the settings are asked for it. The settings
    // library cannot know this one, so the hook is made from here.
    if (ConfigManger* config = ConfigManger::instance())
        connect(config, &ConfigManger::eqTypeLoaded, this, &DataManager::setStoredEQType, Qt::DirectConnection);
}

DataManager::~DataManager()
{
    // Only the live singleton clears the pointer, so destroying any other instance leaves
    // instance() intact.
    if (g_instance == this)
        g_instance = nullptr;
}

// Most device signals are forwarded unchanged as DataManager signals. The lambdas capture dev and
// compare it with the current or history device, so signals from an inactive device do not touch
// the history.
void DataManager::relayDevice(DSPDevice* dev)
{
    if (!dev)
        return;
    connect(dev, &DSPDevice::mixChnLoad, this, &DataManager::mixChnLoad);
    connect(dev, &DSPDevice::connectStateChanged, this, &DataManager::connectStateChanged);
    connect(dev, &DSPDevice::connectStateChanged, m_abSlots, &TuningSlots::connectionChanged);
    connect(dev, &DSPDevice::processChanged, this, &DataManager::processChanged);
    connect(dev, &DSPDevice::inputVolChanged, this, &DataManager::inputVolChanged);
    connect(dev, &DSPDevice::dataError, this, &DataManager::dataError);
    connect(dev, &DSPDevice::unconfirmedChanged, this, &DataManager::unconfirmedChanged);
    connect(dev, &DSPDevice::dspParamLoaded, this, &DataManager::doDspParamLoaded);
    // A load that changes the values is a step of the history (another amplifier starts a
    // fresh one).
    connect(dev, &DSPDevice::dspParamLoaded, this, [this, dev] {
        // A load from a device that is not current is ignored here. setDevice runs before
        // loaded(), so the step is recorded against the device that loaded.
        if (dev == currentDevice()) {
            m_history->setDevice(dev);
            m_history->loaded();
            m_abSlots->checkIdentity(dev);
        }
    });
    connect(dev, &DSPDevice::connectStateChanged, this, [this, dev] {
        // Compared with the device the history tracks, not with the current device.
        if (dev == m_history->device())
            m_history->deviceStateChanged();
    });
    connect(dev, &DSPDevice::mixChnLoad, this, [this, dev] {
        // A sub-mix load from the tracked device replaces the sub-mix values the history compares
        // against.
        if (dev == m_history->device())
            m_history->rebaseSubMix();
    });
    // The microphone pages change the device's block directly; the step is noted before.
    connect(dev, &DSPDevice::micAboutToChange, this, [this] { noteEdit(tr("Microphone")); });
    connect(dev, &DSPDevice::micEQAboutToChange, this, [this] { noteEdit(tr("Microphone EQ")); });
}

// ---- history ----------------------------------------------------------------------------------

QString DataManager::chnName(int id) { return tr("CH%1").arg(id + 1, 2, 10, QLatin1Char('0')); }

// Every setter calls this before its own checks, so the step is named even when the edit then
// returns without writing.
void DataManager::noteEdit(const QString& name) { m_history->noteEdit(name); }

// Builds the step name from the band and the selected channel. For example, band 2 with "Gain" on
// channel id 0 gives "Gain EQ Band 3 CH01", because chnName pads id + 1 to two digits. An empty
// what leaves just the band part.
void DataManager::noteBand(int band, const QString& what)
{
    // With no selected channel the name has no channel part.
    const QString chn = m_selectedChannel ? chnName(m_selectedChannel->id()) : QString();
    QString name;
    if (band == kHighPassBand)
        name = tr("High-Pass %1").arg(chn);
    else if (band == kLowPassBand)
        name = tr("Low-Pass %1").arg(chn);
    else
        name = tr("EQ Band %1 %2").arg(band + 1).arg(chn);
    noteEdit(what.isEmpty() ? name : what + QLatin1Char(' ') + name);
}

// The history does the work; the result reports whether there was a step to undo or redo.
bool DataManager::undo() { return m_history->undo(); }
bool DataManager::redo() { return m_history->redo(); }

bool DataManager::compareWithAmplifier(TuningDifference* difference)
{
    DSPDevice* dev = currentDevice();
    // The cache is emptied first, so a compare that fails leaves nothing for sendToolValues or
    // takeAmplifierValues to use.
    m_ampImage.clear();
    m_ampSubMix.clear();
    m_ampDevice = nullptr;
    if (!dev || !dev->isOpen() || !dev->isParamLoaded())
        return false;
    // Any open step is committed before reading, so the device's image compared is settled.
    m_history->commit();
    QByteArray image, subMix;
    // A load that starts meanwhile (the product model after a connect) cancels every
    // pending read: one more try while the amplifier is still there.
    bool read = dev->readAmplifierImage(&image, &subMix);
    // The retry runs only if the same device is still current and open, and only once.
    if (!read && dev == currentDevice() && dev->isOpen())
        read = dev->readAmplifierImage(&image, &subMix);
    // The read may return after the current device has changed; the result is then dropped and the
    // cache stays empty.
    if (!read || dev != currentDevice())
        return false;
    // devType 1 selects the 16-in, 16-out layout; any other type uses the 8-in, 12-out layout.
    const ImageLayout& layout = dev->devType() == 1 ? ImageLayout::i16o16() : ImageLayout::i8o12();
    DevManager* manager = DevManager::instance();
    // difference may be null; the amplifier image is cached on success either way.
    if (difference)
        *difference = TuningDifference::between(layout, dev->paramImage(), image, dev->subMixBlock(), subMix,
                                                {manager->outputCount(), manager->firstInputCount()},
                                                SourceNames{manager->hasAux(), manager->hasUsb()});
    m_ampImage = image;
    m_ampSubMix = subMix;
    m_ampDevice = dev;
    return true;
}

// Flattens the difference into display text, the differing lines first and then the parts that
// differ as a whole. The list is cleared first and may be null.
bool DataManager::compareWithAmplifier(QStringList* differences)
{
    TuningDifference d;
    if (!compareWithAmplifier(&d))
        return false;
    if (differences) {
        differences->clear();
        for (const TuningLine& line : d.lines)
            differences->append(compareText(line));
        for (const TuningApart& apart : d.apart)
            differences->append(compareText(apart));
    }
    return true;
}

QString DataManager::compareText(const TuningLine& line)
{
    // Label X, tool value a and amplifier value b give "X: tool a, amplifier b".
    return tr("%1: tool %2, amplifier %3").arg(line.label(), line.from, line.to);
}

QString DataManager::compareText(const TuningApart& apart)
{
    // With no detail, the text is just the name of what differs.
    return apart.how.isEmpty() ? apart.what : tr("%1 differs: %2").arg(apart.what, apart.how);
}

bool DataManager::sendToolValues()
{
    DSPDevice* dev = currentDevice();
    // Needs a successful compare on this same device.
    if (!dev || dev != m_ampDevice || m_ampImage.isEmpty())
        return false;
    dev->sendToolValues(m_ampImage, m_ampSubMix);
    // Clearing the image means one compare allows one full send or take.
    m_ampImage.clear();
    m_ampDevice = nullptr;
    return true;
}

bool DataManager::takeAmplifierValues()
{
    DSPDevice* dev = currentDevice();
    if (!dev || dev != m_ampDevice || m_ampImage.isEmpty())
        return false;
    // The coming load is named for the history; an empty name withdraws it when the take fails.
    m_history->expectLoad(tr("Take Amplifier Values"));
    const bool ok = dev->takeAmplifierValues(m_ampImage, m_ampSubMix);
    if (!ok)
        m_history->expectLoad(QString());
    m_ampImage.clear();
    m_ampDevice = nullptr;
    return ok;
}

bool DataManager::sendToolValues(const QList<TuningLine>& lines)
{
    // Only an ImageDevice can send part of an image; any other device returns false.
    auto* dev = qobject_cast<ImageDevice*>(currentDevice());
    if (!dev || dev != m_ampDevice || m_ampImage.isEmpty())
        return false;
    // The amplifier's values with the chosen lines the tool's: the move sends only those.
    QByteArray image = m_ampImage, subMix = m_ampSubMix;
    // The sent image is the amplifier's image with the chosen lines replaced by the tool's values.
    // sendValues receives both the old and the new amplifier image.
    TuningDifference::copyLines(lines, dev->paramImage(), dev->subMixBlock(), &image, &subMix);
    dev->sendValues(m_ampImage, m_ampSubMix, image, subMix);
    // The cache becomes what the amplifier now holds, so further partial sends compare against it.
    // Unlike the full send, the cache is not cleared.
    m_ampImage = image;
    m_ampSubMix = subMix;
    return true;
}

bool DataManager::takeAmplifierValues(const QList<TuningLine>& lines)
{
    DSPDevice* dev = currentDevice();
    if (!dev || dev != m_ampDevice || m_ampImage.isEmpty())
        return false;
    // The tool's values with the chosen lines the amplifier's.
    QByteArray image = dev->paramImage(), subMix = dev->subMixBlock();
    // The opposite direction: the tool's image with the chosen lines taken from the amplifier. No
    // load name is announced here and the cache is kept.
    TuningDifference::copyLines(lines, m_ampImage, m_ampSubMix, &image, &subMix);
    return dev->takeAmplifierValues(image, subMix);
}

void DataManager::refreshSurface()
{
    emit dspParamLoaded();
    emit eqParamChanged();
    emit sourceChanged();
    emit speakerTypeChanged();
    emit outputEnableChanged();
    emit mixChnLoad();
    emit subChnChanged();
    // Delay and phase are signalled per channel, so each of the kChannelCount channels is
    // announced.
    for (int i = 0; i < kChannelCount; ++i) {
        emit chnDelayChanged(i);
        emit chnPhaseChanged(i);
    }
}

DSPDevice* DataManager::currentDevice() const
{
    // DevManager::instance() is used without a check, so DevManager must exist before any
    // DataManager call, including the constructor.
    return DevManager::instance()->currentDevice();
}

// ---- channels and selection ---------------------------------------------------------------

OutputChannel* DataManager::channel(int index) const
{
    // validChannel bounds the index; out of range gives null.
    return validChannel(index) ? m_channels.at(index) : nullptr;
}

void DataManager::setSelectedChannel(OutputChannel* pChn)
{
    // Only one of our own channels can be selected: every edit goes through it.
    if (!pChn || !m_channels.contains(pChn)) {
        qCDebug(lcModel) << Q_FUNC_INFO << "refused a channel that is not one of ours";
        return;
    }
    if (pChn == m_selectedChannel)
        return;
    m_selectedChannel = pChn;
    emit selectedChannelChanged(pChn);
    // A group that already holds the new selection keeps its members, with the selection moved to
    // the end. Otherwise the group shrinks to the new channel alone. For example, with group
    // {1,2}, selecting 1 gives {2,1}, and selecting 3 gives {3}.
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
    // Keeps the order of first appearance. For example, with channel 2 selected, {2, 0, 2, null}
    // filters to {2, 0}, and moving the selection last gives {0, 2}. A selection not in the list
    // is not added.
    clean.reserve(list.size());
    for (OutputChannel* c : list) {
        if (c && m_channels.contains(c) && !clean.contains(c))
            clean.append(c);
    }
    if (m_selectedChannel && clean.removeOne(m_selectedChannel))
        clean.append(m_selectedChannel);
    m_eqChannels = clean;
    // Emitted even when the group is unchanged.
    emit eqChannelChanged();
}

// ---- EQ mode and limits ---------------------------------------------------------------------

const QList<int>& DataManager::geqFrequencies()
{
    // 31 frequencies in Hz from 20 to 20000. resetEQ reads entry band for each band below
    // kEQBandCount, so at() needs kEQBandCount to be at most 31.
    static const QList<int> list{20, 25, 31, 40, 50, 63, 80, 100, 125, 160, 200,
                                 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000,
                                 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
    return list;
}

void DataManager::setStoredEQType(int stored)
{
    // Connected directly to the settings, so it runs in the caller's thread. Any stored value
    // other than PEQ or GEQ is logged and ignored.
    if (stored != int(EqMode::PEQ) && stored != int(EqMode::GEQ)) {
        qCDebug(lcModel) << Q_FUNC_INFO << "ignored EQ mode" << stored;
        return;
    }
    setEQType(EqMode(stored));
}

void DataManager::setEQType(EqMode mode)
{
    // Emits only on an actual change.
    if (mode == m_eqType)
        return;
    m_eqType = mode;
    emit eqTypeChanged();
}

// ---- EQ and crossover edits -----------------------------------------------------------------

void DataManager::setEQGain(int band, qreal gain)
{
    noteBand(band, tr("Gain"));
    DSPDevice* dev = currentDevice();
    if (!dev || m_eqChannels.isEmpty() || !m_selectedChannel || !std::isfinite(gain))
        return;
    // Relative edit: the delta is the selected channel's change, and each group channel adds it to
    // its own gain. For example, the selected channel goes from -2 to +1 dB, a delta of 3, so a
    // channel at 4 dB goes to 7 dB, clamped to hi.
    const int sel = m_selectedChannel->id();
    const double delta = gain - dev->getEQGain(sel, band);
    // The frequency and enable flag are copied from the selected channel to the whole group; Q
    // stays per channel.
    const int freq = dev->getEQFrequency(sel, band);
    const int enable = qRound(dev->getEQEnabled(sel, band));
    // Crossover bands, at kHighPassBand and above, use their own gain limits.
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

// The third parameter is ignored.
void DataManager::setEQFrequency(int band, int freq, bool)
{
    noteBand(band, tr("Frequency"));
    if (m_eqType == EqMode::GEQ && band < kHighPassBand)
        return;  // graphic EQ bands sit on fixed frequencies
    DSPDevice* dev = currentDevice();
    if (!dev || m_eqChannels.isEmpty())
        return;
    qCDebug(lcModel) << Q_FUNC_INFO << band << freq;
    // Absolute edit: every group channel gets the same clamped frequency. Crossover bands use the
    // same frequency limits as the EQ bands.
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
    noteBand(band, tr("Q"));
    DSPDevice* dev = currentDevice();
    if (!dev || m_eqChannels.isEmpty() || !m_selectedChannel || !std::isfinite(q))
        return;
    const int sel = m_selectedChannel->id();
    // Relative like the gain, with each channel's Q moved by the selected channel's change and
    // clamped. The frequency is copied from the selected channel.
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
    // For a crossover band the value is its slope, hence the step name.
    noteBand(band, band >= kHighPassBand ? tr("Slope") : tr("On"));
    DSPDevice* dev = currentDevice();
    if (!dev || m_eqChannels.isEmpty())
        return;
    // Set per channel without a relative delta.
    for (OutputChannel* c : m_eqChannels)
        dev->setEQEnabled(c->id(), band, value);
    emit eqParamChanged();
}

void DataManager::setEQFilterType(int band, int type)
{
    noteBand(band, tr("Type"));
    DSPDevice* dev = currentDevice();
    if (!dev || m_eqChannels.isEmpty())
        return;
    for (OutputChannel* c : m_eqChannels)
        dev->setEQFilterType(c->id(), band, type);
    emit eqParamChanged();
}

void DataManager::setEQBand(int chnIndex, int band, int freq, qreal gain, qreal q, int enable, bool send)
{
    noteBand(band, QString());
    // The reference channel must be in the EQ group; the deltas come from it rather than from the
    // selection.
    OutputChannel* from = channel(chnIndex);
    if (!from || !m_eqChannels.contains(from))
        return;
    DSPDevice* dev = currentDevice();
    if (!dev || !std::isfinite(gain) || !std::isfinite(q))
        return;
    // Both deltas are taken before the loop, so writes to the reference channel inside the loop do
    // not change them.
    const double gainDelta = gain - dev->getEQGain(chnIndex, band);
    const double qDelta = q - dev->getEQQValue(chnIndex, band);
    const bool fixedFreq = m_eqType == EqMode::GEQ && band < kHighPassBand;
    for (OutputChannel* c : m_eqChannels) {
        const int id = c->id();
        // The gain clamp uses the EQ limits for every band here, crossover bands included.
        const double g = qBound(m_eqGainMin, dev->getEQGain(id, band) + gainDelta, m_eqGainMax);
        // Graphic EQ bands keep each channel's frequency and Q; only the gain and enable flag
        // move.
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
    noteEdit(tr("Reset EQ"));
    DSPDevice* dev = currentDevice();
    if (!dev || m_eqChannels.isEmpty())
        return;
    // In GEQ mode each band keeps its frequency and Q and is reset to 0 dB and on. In PEQ mode
    // band n moves to the nth grid frequency with Q 3.0 and 0 dB.
    const QList<int>& geq = geqFrequencies();
    for (OutputChannel* c : m_eqChannels) {
        const int id = c->id();
        for (int band = 0; band < kEQBandCount; ++band) {
            if (m_eqType == EqMode::GEQ)
                dev->setEQBand(id, band, dev->getEQFrequency(id, band), 0.0, dev->getEQQValue(id, band), 1, true);
            else
                dev->setEQBand(id, band, geq.at(band), 0.0, 3.0, 1, true);
        }
    }
    emit eqParamChanged();
}

void DataManager::setEQBandValues(int band, int freq, qreal gain, qreal q, int enable, int type)
{
    noteEdit(tr("Filter Import"));
    DSPDevice* dev = currentDevice();
    // An import sets absolute values for one band on every group channel; the band must be a plain
    // EQ band below kEQBandCount.
    if (!dev || m_eqChannels.isEmpty() || band < 0 || band >= kEQBandCount || !std::isfinite(gain)
        || !std::isfinite(q))
        return;
    const int f = qBound(int(m_eqFreqMin), freq, int(m_eqFreqMax));
    const double g = qBound(m_eqGainMin, gain, m_eqGainMax);
    const double nq = qBound(m_eqQMin, q, m_eqQMax);
    for (OutputChannel* c : m_eqChannels) {
        const int id = c->id();
        // The type goes first, as in copyOutputSettings, so the band command's enable flag is
        // applied last.
        if (dev->getEQFilterType(id, band) != type)
            dev->setEQFilterType(id, band, type);
        dev->setEQBand(id, band, f, g, nq, enable, true);
    }
    emit eqParamChanged();
}

void DataManager::setChnBypass(int nChnId, bool bypass)
{
    noteEdit(tr("Bypass %1").arg(chnName(nChnId)));
    DSPDevice* dev = currentDevice();
    if (!dev)
        return;
    // chnEQChanged is emitted only when the device's bypass state really changed on a valid
    // channel.
    const bool was = dev->isChnBypass(nChnId);
    dev->setChnBypass(nChnId, bypass);
    emit eqParamChanged();
    // Every band of the output now shows differently (flat or its kept EQ).
    if (validChannel(nChnId) && dev->isChnBypass(nChnId) != was)
        emit chnEQChanged(nChnId);
}

double DataManager::getEQGain(int nChnId, int band) const
{
    const DSPDevice* dev = currentDevice();
    // Readers like this return zero or false when there is no device.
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
    noteEdit(tr("SW Control %1").arg(chnName(nChnId)));
    DSPDevice* dev = currentDevice();
    if (!dev || !validChannel(nChnId))
        return;
    // The extra value written is always 0.
    dev->setSpeakerType(nChnId, type, 0);
    emit speakerTypeChanged();
}

void DataManager::setChnVolume(int nChnId, qreal volume, bool outputEnable)
{
    // The step is named "Mute" when the requested enable flag differs from the device's, and
    // "Gain" otherwise.
    noteEdit((currentDevice() && currentDevice()->isOutputEnabled(nChnId) != outputEnable ? tr("Mute %1") : tr("Gain %1")).arg(chnName(nChnId)));
    DSPDevice* dev = currentDevice();
    if (!dev || !validChannel(nChnId))
        return;
    const bool wasOn = dev->isOutputEnabled(nChnId);
    dev->setChnVolume(nChnId, volume, outputEnable);
    // Only a real change of the on state raises outputEnableChanged.
    if (dev->isOutputEnabled(nChnId) != wasOn)
        emit outputEnableChanged();
}

void DataManager::setChnDelay(int nChnId, qreal delay, bool notifyDelta)
{
    // The delay group's other outputs move along (on the delta notice) in this same step.
    const EditHistory::Action action(m_history);
    noteEdit(tr("Delay %1").arg(chnName(nChnId)));
    DSPDevice* dev = currentDevice();
    if (!dev || !validChannel(nChnId) || !std::isfinite(delay))
        return;
    // The delta is taken before writing. For example, a current 1.5 set to 3.0 sends a delta of
    // 1.5, which listeners may pass on to shiftChnDelays for the group. This setter does not
    // clamp.
    const qreal delta = delay - dev->getChnDelay(nChnId);
    dev->setChnDelay(nChnId, delay);
    emit chnDelayChanged(nChnId);
    if (notifyDelta)
        emit chnDelayDeltaChanged(nChnId, delta);
}

void DataManager::shiftChnDelays(const QList<int>& chnIds, float delta)
{
    noteEdit(tr("Delay Group"));
    DSPDevice* dev = currentDevice();
    if (!dev || !std::isfinite(delta))
        return;
    for (int id : chnIds) {
        if (!validChannel(id))
            continue;
        // Each delay is clamped to [0, kDelayMax]. For example, 0.5 shifted by -1 becomes 0.
        // Invalid ids are skipped.
        const double d = qBound(0.0, dev->getChnDelay(id) + double(delta), kDelayMax);
        dev->setChnDelay(id, d);
        emit chnDelayChanged(id);
    }
}

void DataManager::setChnDelays(const QMap<int, double>& delays, const QString& stepName)
{
    DSPDevice* dev = currentDevice();
    if (!dev || delays.isEmpty())
        return;
    // The step opens after the empty check, so an empty map makes no step. Its name comes from the
    // caller.
    StepScope step(m_history, stepName);
    for (auto it = delays.cbegin(); it != delays.cend(); ++it) {
        if (!validChannel(it.key()) || !std::isfinite(it.value()))
            continue;
        dev->setChnDelay(it.key(), qBound(0.0, it.value(), kDelayMax));
        emit chnDelayChanged(it.key());
    }
}

void DataManager::setChnPhase(int nChnId, qreal phase)
{
    noteEdit(tr("Phase %1").arg(chnName(nChnId)));
    DSPDevice* dev = currentDevice();
    if (!dev || !validChannel(nChnId))
        return;
    dev->setChnPhase(nChnId, phase);
    emit chnPhaseChanged(nChnId);
}

int DataManager::copyOutputSettings(int from, const QList<int>& targets)
{
    // The step opens before the checks, so a call with no device or an invalid source still opens
    // and closes a step.
    StepScope step(m_history, tr("Copy Settings"));
    DSPDevice* dev = currentDevice();
    if (!dev || !validChannel(from))
        return 0;
    // The EQ bands plus two more slots; only the first kEQBandCount count as EQ for the bypass
    // rule below.
    const int bands = kEQBandCount + 2;
    const bool bypass = dev->isChnBypass(from);
    // Exact comparison of every stored field; any difference causes the band to be rewritten.
    auto same = [](const DSPDevice::BandSlot& a, const DSPDevice::BandSlot& b) {
        return a.enable == b.enable && a.frequency == b.frequency && a.gain == b.gain && a.q == b.q
            && a.type == b.type;
    };
    int copied = 0;
    bool enableChanged = false;
    QList<int> done;
    for (int t : targets) {
        // The result counts distinct valid targets other than the source, even when nothing on a
        // target differed.
        if (!validChannel(t) || t == from || done.contains(t))
            continue;
        done.append(t);
        ++copied;
        // The bands as stored on both sides: a bypassed source hands on the EQ it keeps, not
        // the flat EQ it shows, and a bypassed target has its kept EQ replaced.
        bool eqDiffers = false;
        bool slotsDiffer = false;
        for (int b = 0; b < bands; ++b) {
            if (!same(dev->storedEQBand(from, b), dev->storedEQBand(t, b))) {
                slotsDiffer = true;
                eqDiffers = eqDiffers || b < kEQBandCount;
            }
        }
        // The amplifier ignores EQ band edits of a bypassed output: the bypass is lifted
        // while the bands are copied and then set as the source has it.
        const bool targetBypass = dev->isChnBypass(t);
        // Bypass is lifted only when EQ bands differ; differing crossover slots alone do not lift
        // it.
        if (eqDiffers && targetBypass)
            dev->setChnBypass(t, false);
        for (int b = 0; b < bands; ++b) {
            const DSPDevice::BandSlot src = dev->storedEQBand(from, b);
            const DSPDevice::BandSlot dst = dev->storedEQBand(t, b);
            if (same(src, dst))
                continue;
            // The type first: its command switches an EQ band on in the amplifier, and the
            // band command after it sets the enable flag the source has.
            if (src.type != dst.type)
                dev->setEQFilterType(t, b, src.type);
            dev->setEQBand(t, b, src.frequency, src.gain, src.q, int(std::lround(src.enable)), true);
        }
        // Sets the target to the source's bypass, which also restores a bypass lifted above when
        // the source has one.
        if (dev->isChnBypass(t) != bypass)
            dev->setChnBypass(t, bypass);
        const double volume = dev->getChnVolume(from);
        const bool on = dev->isOutputEnabled(from);
        // Volume and on state travel together in one call. outputEnableChanged is emitted once,
        // after the loop, if any target's on state changed.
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
        // Band slots or the bypass state changed, so the output's EQ display must redraw.
        if (slotsDiffer || targetBypass != bypass)
            emit chnEQChanged(t);
    }
    if (copied > 0)
        emit eqParamChanged();
    if (enableChanged)
        emit outputEnableChanged();
    return copied;
}

// Returns the bands as stored, which for a bypassed output is the kept EQ and not the flat one
// shown. Without a device it returns default values.
EQBandValues DataManager::storedEQBand(int nChnId, int band) const
{
    EQBandValues v;
    const DSPDevice* dev = currentDevice();
    if (!dev)
        return v;
    const DSPDevice::BandSlot b = dev->storedEQBand(nChnId, band);
    v.enable = b.enable;
    v.frequency = b.frequency;
    v.gain = b.gain;
    v.q = b.q;
    v.type = b.type;
    return v;
}

double DataManager::getChnVolume(int nChnId) const
{
    const DSPDevice* dev = currentDevice();
    return dev ? dev->getChnVolume(nChnId) : 0.0;
}

bool DataManager::isOutputUnconfirmed(int nChnId) const
{
    DSPDevice* dev = currentDevice();
    if (!dev || !dev->hasUnconfirmed() || !validChannel(nChnId))
        return false;
    // A 24-byte record, zero except for the channel id in its first four bytes, little-endian, is
    // looked up among the device's unconfirmed output-channel commands.
    QByteArray record(24, '\0');
    qToLittleEndian<qint32>(nChnId, record.data());
    return dev->isUnconfirmed(CmdOutputChannel, record);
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
    // Single-index overloads act on the selected channel and do nothing without one.
    if (m_selectedChannel)
        setInputVolume(m_selectedChannel->id(), inChn, vol);
}

void DataManager::setInputVolume(int outChn, int inChn, qreal vol)
{
    noteEdit(tr("Input Level %1").arg(chnName(outChn)));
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
    noteEdit(tr("Input Mask %1").arg(chnName(outChnId)));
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
    noteEdit(tr("Input Relay"));
    DSPDevice* dev = currentDevice();
    // The mask is one 32-bit word; a shift outside it would be undefined.
    if (!dev || index < 0 || index > 31)
        return;
    quint32 mask = quint32(dev->getRelayMask());
    // on == 1 sets the bit and any other value clears it. For example, index 3 ORs in 8.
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
    // The sub channel may have to leave the new source's family; that move is this step's.
    const EditHistory::Action action(m_history);
    noteEdit(tr("Source"));
    DSPDevice* dev = currentDevice();
    if (!dev)
        return;
    // The device's setSource may also move the sub channel; the Action above keeps that move in
    // this step.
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
    noteEdit(tr("Source Priority"));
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
    noteEdit(tr("Sub Mix"));
    DSPDevice* dev = currentDevice();
    if (!dev)
        return;
    dev->setSubChn(chn);
    emit subChnChanged();
}

void DataManager::setSubGain(float gain)
{
    noteEdit(tr("Sub Mix"));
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
    // Linear over 46 dB: 0 % gives -40 dB, 100 % gives +6 dB, and 86.96 % gives 0 dB. Input is
    // clamped to 0..100.
    const qreal p = qBound(qreal(0), percent, qreal(100));
    return (p - 86.95652173913044) / 100.0 * 46.0;
}

qreal DataManager::dbToPercent(double db)
{
    // The inverse, rounded to a whole percent but not clamped. For example, 0 dB gives 87 and -40
    // dB gives 0.
    return std::floor((db + 40.0) / 46.0 * 100.0 + 0.5);
}

void DataManager::setMainVolumePercent(qreal percent, bool sw)
{
    noteEdit(tr("Main Volume"));
    DSPDevice* dev = currentDevice();
    if (!dev || !std::isfinite(percent))
        return;
    // The source volume and switch are passed back unchanged, so only the main side moves.
    dev->setMainVolume(dev->getSourceVolume(), percentToDb(percent), dev->getSourceSwitch(), sw);
}

void DataManager::setSourceVolumePercent(qreal percent, bool sw)
{
    noteEdit(tr("Source Volume"));
    DSPDevice* dev = currentDevice();
    if (!dev || !std::isfinite(percent))
        return;
    // Mirror of the above: the main volume and switch stay as they are.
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
    const bool ok = dev->paraOperation(SceneOperation::Save, pos);
    // Emitted whether or not the save succeeded, so scene views re-read their state.
    emit paramStateChanged();
    return ok;
}

bool DataManager::loadScene(int pos)
{
    DSPDevice* dev = currentDevice();
    if (!dev)
        return false;
    // Scenes are numbered from 1 in the step name.
    m_history->expectLoad(tr("Scene Recall %1").arg(pos + 1));
    const bool ok = dev->paraOperation(SceneOperation::Load, pos);
    if (!ok)
        m_history->expectLoad(QString());
    emit paramStateChanged();
    return ok;
}

bool DataManager::deleteScene(int pos)
{
    DSPDevice* dev = currentDevice();
    if (!dev)
        return false;
    const bool ok = dev->paraOperation(SceneOperation::Delete, pos);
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
    // Written to the live image, the scene is loaded as the tool's values.
    if (pos < 0)
        m_history->expectLoad(tr("Scene Import"));
    const bool ok = dev->writeScene(buf, len, pos);
    if (pos < 0 && !ok)
        m_history->expectLoad(QString());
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
    // Without a device, all kMaxScenes entries read as empty.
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
    // -1 means no scene is known to be loaded.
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
    if (!dev)
        return false;
    m_history->expectLoad(tr("Factory Reset"));
    const bool ok = dev->factoryReset();
    if (!ok)
        m_history->expectLoad(QString());
    return ok;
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
    if (DSPDevice* dev = currentDevice()) {
        // A recall or a reset that reloads afterwards keeps its own name.
        m_history->expectLoad(tr("Reload"), false);
        dev->loadDspConfigs();
    }
}

void DataManager::setRemoteTime(int ms)
{
    noteEdit(tr("Remote Time"));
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
    // Defaults to type 1, the type compareWithAmplifier maps to the 16-in, 16-out layout.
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
    // These three go out at once; the sub-mix and product-model blocks follow later through their
    // own loads.
    emit dspParamLoaded();
    emit eqParamChanged();
    emit sourceChanged();
    // Without the pauses (the command line) whoever connected reads these blocks itself.
    if (DevManager::instance()->immediateLoads())
        return;
    // Each timer looks up the current device when it fires, so a device change in the meantime
    // sends the request to the new device, or to none.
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
    // Reads device info from whichever device is current, if any.
    if (DSPDevice* dev = currentDevice())
        dev->loadDevInfo();
}

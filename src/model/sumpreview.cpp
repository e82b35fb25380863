/*
 * Decides whether the summed response of the shown, measured and enabled outputs can be drawn, and
 * computes it in EQSum. It then turns the crossover dip and the suggested polarity or delay fix
 * into text and an undoable edit. update() rebuilds the output list and state on each call. fix()
 * is computed lazily and cached until the next update() or applyFix().
 */
#include "model/sumpreview.h"

#include "eq/eqautoeq.h"
#include "model/datamanager.h"
#include "model/edithistory.h"
#include "model/measurementstore.h"
#include "model/outputchannelbands.h"
#include "protocol/paramranges.h"

SumPreview::SumPreview(DataManager* dm, MeasurementStore* store, QObject* parent)
    : QObject(parent), m_dm(dm), m_store(store)
{
    // One band reader per output, built once; each reads the device live, so it stays valid across
    // updates. Without a data manager the readers hold null and return default bands.
    for (int i = 0; i < MeasurementStore::kChannelCount; ++i)
        m_bands.push_back(std::make_unique<OutputChannelBands>(m_dm ? m_dm->channel(i) : nullptr));
}

SumPreview::~SumPreview() = default;

void SumPreview::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Hiding sets Off and emits updated before shownChanged. Showing computes nothing until the
    // next update().
    if (!shown) {
        m_state = Off;
        emit updated();
    }
    emit shownChanged(shown);
}

void SumPreview::update(const std::vector<double>& freq, const QList<int>& shownOutputs)
{
    // The cached fix and the first output lacking phase are cleared first, so an early return
    // leaves no stale state.
    m_fixKnown = false;
    m_outputs.clear();
    m_withoutPhase = -1;
    if (!m_shown || !m_dm || !m_store) {
        m_state = Off;
        emit updated();
        return;
    }
    std::vector<EQSumOutput> outputs;
    for (int id : shownOutputs) {
        const EQMeasurement* m = m_store->measurement(id);
        if (!m || id < 0 || id >= int(m_bands.size()) || !m_dm->isOutputEnabled(id))
            continue;
        // Only the first output lacking phase is remembered, since it is the one statusText names.
        if (!EQSum::hasPhase(*m) && m_withoutPhase < 0)
            m_withoutPhase = id;
        m_outputs.append(id);
        outputs.push_back({id, m, m_bands[size_t(id)].get(), m_dm->getChnDelay(id), m_dm->getChnVolume(id),
                           m_dm->getChnPhase(id) != 0.0});
    }
    // Too few outputs takes precedence over missing phase: a single output without phase reads
    // TooFew.
    if (outputs.size() < 2)
        m_state = TooFew;
    else if (m_withoutPhase >= 0)
        m_state = NeedsPhase;
    else
        m_state = Ready;
    if (m_state == Ready) {
        m_sum.setFrequencies(freq);
        m_sum.compute(outputs);
    }
    emit updated();
}

QString SumPreview::statusText() const
{
    switch (m_state) {
    case TooFew:
        return tr("Sum: show two measured outputs");
    case NeedsPhase:
        return tr("Sum: needs phase (%1 has none)")
            .arg(DataManager::chnName(m_withoutPhase));
    case Ready:
        if (!m_sum.hasRegion())
            return tr("Sum: the outputs do not overlap");
        // A dip shallower than 0.05 dB, or a rise, counts as no dip.
        if (m_sum.dipDb() > -0.05)
            return tr("Sum: no crossover dip");
        return tr("Sum: %1 dB at %2").arg(m_sum.dipDb(), 0, 'f', 1).arg(eqFrequencyText(m_sum.dipFrequency()));
    default:
        return QString();
    }
}

EQSumFix SumPreview::fix() const
{
    if (m_state != Ready)
        return EQSumFix{};
    if (!m_fixKnown) {
        // The delay search uses the delay parameter's range and step, so the suggested value lies
        // on the same grid the delay parameter uses.
        m_fix = m_sum.bestFix(EQDelaySteps{ParamRanges::Delay.min, ParamRanges::Delay.max, ParamRanges::Delay.step});
        m_fixKnown = true;
    }
    return m_fix;
}

QString SumPreview::fixText(const EQSumFix& fix)
{
    switch (fix.kind) {
    case EQSumFix::Polarity:
        return tr("Invert %1").arg(DataManager::chnName(fix.channel));
    case EQSumFix::Delay:
        return tr("Delay %1 to %2 ms").arg(DataManager::chnName(fix.channel)).arg(fix.delayMs, 0, 'f', 2);
    default:
        return QString();
    }
}

bool SumPreview::applyFix()
{
    const EQSumFix f = fix();
    if (f.kind == EQSumFix::None || !m_dm)
        return false;
    // The scope groups this write and any follow-up edits it causes into one undo step.
    EditHistory::Action step(m_dm->history());
    if (f.kind == EQSumFix::Polarity)
        m_dm->setChnPhase(f.channel, m_dm->getChnPhase(f.channel) != 0.0 ? 0.0 : ParamRanges::Phase.max);
    else
        m_dm->setChnDelay(f.channel, f.delayMs, false);
    // The fix came from the old values, so the next fix() searches again; the sum itself waits for
    // update().
    m_fixKnown = false;
    return true;
}

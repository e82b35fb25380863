#include "model/tuningslots.h"

#include "device/dspdevice.h"
#include "device/paramimage.h"
#include "protocol/paramtable.h"
#include "model/edithistory.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>

TuningSlots::TuningSlots(EditHistory* history, QObject* parent)
    : QObject(parent)
    , m_history(history)
{
}

bool TuningSlots::store(Slot slot)
{
    DSPDevice* dev = m_history->device();
    if (!dev || dev->paramImage().isEmpty())
        return false;
    m_history->commit();
    Memory& m = m_slots[slot];
    m.image = dev->paramImage();
    m.subMix = dev->subMixBlock();
    m.device = dev;
    m.productCode = dev->productCode();
    m.productId = dev->productId();
    m_active = slot;
    emit changed();
    return true;
}

bool TuningSlots::recall(Slot slot)
{
    DSPDevice* dev = m_history->device();
    const Memory& m = m_slots[slot];
    if (!dev || !has(slot) || m.device != dev)
        return false;
    m_history->beginStep(slot == A ? tr("Switch to A") : tr("Switch to B"));
    dev->moveToImage(m.image);
    dev->moveSubMixTo(m.subMix);
    m_history->endStep();
    m_active = slot;
    emit changed();
    emit valuesMoved();
    return true;
}

bool TuningSlots::toggle() { return recall(m_active == A ? B : A); }

void TuningSlots::clear()
{
    m_slots[A] = Memory();
    m_slots[B] = Memory();
    m_active = -1;
    emit changed();
}

void TuningSlots::checkIdentity(DSPDevice* dev)
{
    for (const Memory& m : m_slots) {
        if (m.image.isEmpty())
            continue;
        if (m.device != dev || !dev || m.productCode != dev->productCode()
            || (dev->productId() != 0 && m.productId != 0 && m.productId != dev->productId())) {
            clear();
            return;
        }
    }
}

// ---- readable differences ---------------------------------------------------------------------

namespace {

// The context of this file's texts in the translation files.
struct Texts { Q_DECLARE_TR_FUNCTIONS(TuningSlots) };

// Decimals added to a shown number when two values that differ would read alike.
constexpr int kMostExtraDecimals = 6;

struct Lister
{
    const QByteArray& tool;
    const QByteArray& amp;
    SourceNames names;
    QStringList out;

    void value(const ParamValue& v)
    {
        const int off = v.offset;
        if (off < 0 || off + 4 > tool.size() || off + 4 > amp.size())
            return;
        if (std::equal(tool.constData() + off, tool.constData() + off + 4, amp.constData() + off))
            return;
        const ParamField& f = *v.field;
        const double a = ParamTable::read(f, tool, off), b = ParamTable::read(f, amp, off);
        // Two values that differ below the shown precision get more decimals; values that
        // still read alike (0 and -0, two "on" flags) mean the same to the amplifier.
        for (int extra = 0; extra <= kMostExtraDecimals; ++extra) {
            const QString ta = ParamTable::show(f, a, names, extra), tb = ParamTable::show(f, b, names, extra);
            if (ta != tb) {
                out.append(Texts::tr("%1: tool %2, amplifier %3").arg(v.label(), ta, tb));
                return;
            }
        }
    }
};

} // namespace

QStringList describeDifferences(const ImageLayout& l, const QByteArray& tool, const QByteArray& amp,
                                const QByteArray& toolSubMix, const QByteArray& ampSubMix, int outputs,
                                int inputs, const SourceNames& names)
{
    if (tool.size() != l.imageSize || amp.size() != l.imageSize)
        return {};
    Lister ls{tool, amp, names, {}};
    ParamTable::forEachValue(l, {outputs, inputs}, [&](const ParamValue& v) { ls.value(v); });
    if (toolSubMix.size() == SubMixLayout::Size && ampSubMix.size() == SubMixLayout::Size) {
        Lister sub{toolSubMix, ampSubMix, names, {}};
        ParamTable::forEachSubMixValue([&](const ParamValue& v) { sub.value(v); });
        ls.out += sub.out;
    }
    return ls.out;
}

#include "model/tuningslots.h"

#include "device/dspdevice.h"
#include "device/paramimage.h"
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

enum class Unit { dB, ms, Degrees, Hz, Plain, Flag, Int };

QString format(const QByteArray& img, int off, Unit unit)
{
    if (off < 0 || off + 4 > img.size())
        return QString();
    const float f = qFromLittleEndian<float>(img.constData() + off);
    switch (unit) {
    case Unit::dB: return QStringLiteral("%1 dB").arg(double(f), 0, 'f', 1);
    case Unit::ms: return QStringLiteral("%1 ms").arg(double(f), 0, 'f', 2);
    case Unit::Degrees: return QStringLiteral("%1°").arg(double(f), 0, 'f', 0);
    case Unit::Hz: return QStringLiteral("%1 Hz").arg(ParamImage::toInt(f));
    case Unit::Plain: return QString::number(double(f), 'g', 4);
    case Unit::Flag: return f != 0.0f ? Texts::tr("on") : Texts::tr("off");
    case Unit::Int: return QString::number(qFromLittleEndian<qint32>(img.constData() + off));
    }
    return QString();
}

struct Lister
{
    const QByteArray& tool;
    const QByteArray& amp;
    QStringList out;

    void field(const QString& name, int off, Unit unit)
    {
        if (off < 0 || off + 4 > tool.size() || off + 4 > amp.size())
            return;
        if (std::equal(tool.constData() + off, tool.constData() + off + 4, amp.constData() + off))
            return;
        out.append(Texts::tr("%1: tool %2, amplifier %3").arg(name, format(tool, off, unit), format(amp, off, unit)));
    }
};

QString chn(int c) { return Texts::tr("CH%1").arg(c + 1, 2, 10, QLatin1Char('0')); }

} // namespace

QStringList describeDifferences(const ImageLayout& l, const QByteArray& tool, const QByteArray& amp,
                                const QByteArray& toolSubMix, const QByteArray& ampSubMix, int outputs,
                                int inputs)
{
    if (tool.size() != l.imageSize || amp.size() != l.imageSize)
        return {};
    outputs = std::clamp(outputs, 0, l.channels);
    inputs = std::clamp(inputs, 0, l.maxInputs);
    Lister ls{tool, amp, {}};
    const int db = l.deviceBlock();
    ls.field(Texts::tr("Source volume"), db + 0, Unit::dB);
    ls.field(Texts::tr("Main volume"), db + 4, Unit::dB);
    ls.field(Texts::tr("Source volume switch"), db + 8, Unit::Flag);
    ls.field(Texts::tr("Main volume switch"), db + 12, Unit::Flag);
    ls.field(Texts::tr("Source"), db + l.dbSource, Unit::Int);
    ls.field(Texts::tr("Source priority"), db + l.dbPriority, Unit::Int);
    ls.field(Texts::tr("Remote time"), db + l.dbRemoteTime, Unit::Int);
    for (int i = 0; i < std::min(inputs, l.relayCount); ++i)
        ls.field(Texts::tr("Input %1 relay").arg(i + 1), db + l.dbRelay + 4 * i, Unit::Flag);
    for (int c = 0; c < outputs; ++c) {
        const int r = c * l.recordSize;
        if (std::equal(tool.constData() + r, tool.constData() + r + l.recordSize, amp.constData() + r))
            continue;
        const QString n = chn(c);
        ls.field(Texts::tr("%1 gain").arg(n), r + 0, Unit::dB);
        ls.field(Texts::tr("%1 delay").arg(n), r + 4, Unit::ms);
        ls.field(Texts::tr("%1 phase").arg(n), r + 8, Unit::Degrees);
        ls.field(Texts::tr("%1 output").arg(n), r + 12, Unit::Flag);
        ls.field(Texts::tr("%1 EQ bypass").arg(n), r + 16, Unit::Flag);
        ls.field(Texts::tr("%1 speaker role").arg(n), r + l.speakerType, Unit::Int);
        ls.field(Texts::tr("%1 speaker extra").arg(n), r + l.speakerExtra, Unit::Int);
        for (int src = 0; src < 2; ++src) {
            const int lv = r + (src == 0 ? l.src0Level : l.src1Level);
            const int fl = r + (src == 0 ? l.src0Flag : l.src1Flag);
            for (int i = 0; i < l.mixInputs; ++i)
                ls.field(Texts::tr("%1 source %2 input %3 level").arg(n).arg(src).arg(i + 1), lv + 4 * i, Unit::dB);
            for (int i = 0; i < std::min(inputs, l.mixInputs); ++i)
                ls.field(Texts::tr("%1 source %2 input %3 routed").arg(n).arg(src).arg(i + 1), fl + 4 * i, Unit::Flag);
        }
        for (int src = 2; src <= 4; ++src) {
            const int pb = r + l.pairBlock + 16 * (src - 2);
            ls.field(Texts::tr("%1 source %2 left level").arg(n).arg(src), pb, Unit::dB);
            ls.field(Texts::tr("%1 source %2 right level").arg(n).arg(src), pb + 4, Unit::dB);
            ls.field(Texts::tr("%1 source %2 left routed").arg(n).arg(src), pb + 8, Unit::Flag);
            ls.field(Texts::tr("%1 source %2 right routed").arg(n).arg(src), pb + 12, Unit::Flag);
        }
        for (int slot = 0; slot < 33; ++slot) {
            const int o = r + l.bands + 20 * slot;
            const QString band = slot == 31 ? Texts::tr("%1 high-pass").arg(n)
                : slot == 32                ? Texts::tr("%1 low-pass").arg(n)
                                            : Texts::tr("%1 EQ band %2").arg(n).arg(slot + 1);
            ls.field(slot >= 31 ? Texts::tr("%1 slope").arg(band) : Texts::tr("%1 on").arg(band), o, Unit::Plain);
            ls.field(Texts::tr("%1 frequency").arg(band), o + 4, Unit::Hz);
            ls.field(Texts::tr("%1 gain").arg(band), o + 8, Unit::dB);
            ls.field(Texts::tr("%1 Q").arg(band), o + 12, Unit::Plain);
            ls.field(Texts::tr("%1 type").arg(band), o + 16, Unit::Plain);
        }
    }
    if (toolSubMix.size() == DSPDevice::kSubMixSize && ampSubMix.size() == DSPDevice::kSubMixSize) {
        Lister sub{toolSubMix, ampSubMix, {}};
        sub.field(Texts::tr("Sub mix"), 4, Unit::Flag);
        sub.field(Texts::tr("Sub mix channel"), 8, Unit::Int);
        sub.field(Texts::tr("Sub mix gain"), 12, Unit::Plain);
        for (int w = 4; w <= 7; ++w)
            sub.field(Texts::tr("Sub mix word %1").arg(w), 4 * w, Unit::Int);
        sub.field(Texts::tr("Microphone"), 48, Unit::Int);
        sub.field(Texts::tr("Microphone volume"), 52, Unit::dB);
        sub.field(Texts::tr("Microphone echo"), 56, Unit::dB);
        sub.field(Texts::tr("Microphone treble"), 60, Unit::dB);
        sub.field(Texts::tr("Microphone bass"), 64, Unit::dB);
        for (int f = 0; f < 7; ++f) {
            const int o = 4 * (17 + 5 * f);
            const QString name = f == 5 ? Texts::tr("Microphone high-pass") : f == 6 ? Texts::tr("Microphone low-pass")
                                                                              : Texts::tr("Microphone EQ band %1").arg(f + 1);
            sub.field(Texts::tr("%1 slope").arg(name), o, Unit::Plain);
            sub.field(Texts::tr("%1 frequency").arg(name), o + 4, Unit::Hz);
            sub.field(Texts::tr("%1 gain").arg(name), o + 8, Unit::dB);
            sub.field(Texts::tr("%1 Q").arg(name), o + 12, Unit::Plain);
        }
        ls.out += sub.out;
    }
    return ls.out;
}

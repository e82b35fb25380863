/*
 * Holds the amplifier's parameter table as two constant lists, kRecords for the records that
 * commands write and kFields for the values inside them, and answers every question about a field
 * from them. offset turns a field and a ParamIndex into a byte position in an image or in the
 * sub-mix block, giving -1 for a place the layout lacks. forEachValue and forEachSubMixValue walk
 * the field instances through offset and hand each ParamValue to a callback. read decodes the four
 * bytes at such an offset, show turns the number into text and ParamValue::label names the
 * instance. Lookups scan the lists in table order.
 */
#include "protocol/paramtable.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The context of the table's texts in the translation files.
struct Texts { Q_DECLARE_TR_FUNCTIONS(ParamTable) };

using S = ParamScope;
using R = ParamRecord;
using W = ParamWord;
using V = ParamShow;
namespace PR = ParamRanges;
// A null member pointer: offset reads a zero base for fields that give it, so their offset counts
// from the start of their block, record or slot alone.
constexpr int ImageLayout::*None = nullptr;

// Which payload words name the instance: the output, the slot, the source and the input as
// the commands carry them.
constexpr std::array<int, 3> kNoKey{-1, -1, -1};
// CmdCode 0 fills the unused entries of a record's sharedCmds.
constexpr CmdCode kNoCmd = CmdCode(0);

// One entry per ParamRecord, thirteen in all, so record() finds each. The band record's {0, 1, -1}
// says payload words 0 and 1 name the instance, and the mix level needs three words, 0, 2 and 5.
const QList<ParamRecordInfo> kRecords = {
    {R::Volume, CmdMainVolume, {CmdSourceVolume, kNoCmd}, ParamOrder::Any, "volume", kNoKey},
    {R::Source, CmdSource, {kNoCmd, kNoCmd}, ParamOrder::Any, "source", kNoKey},
    {R::Priority, CmdSourcePriority, {kNoCmd, kNoCmd}, ParamOrder::Any, "source priority", kNoKey},
    {R::RemoteTime, CmdRemoteTime, {kNoCmd, kNoCmd}, ParamOrder::Any, "remote time", kNoKey},
    {R::Relays, CmdRelay, {kNoCmd, kNoCmd}, ParamOrder::Any, "relays", kNoKey},
    {R::OutputHead, CmdOutputChannel, {kNoCmd, kNoCmd}, ParamOrder::Any, "output", {0, -1, -1}},
    {R::Speaker, CmdSpeakerType, {kNoCmd, kNoCmd}, ParamOrder::Any, "speaker role", {0, -1, -1}},
    {R::MixRouting, CmdInputEnable, {kNoCmd, kNoCmd}, ParamOrder::WhileSourceCurrent, "mix routing", {0, 5, -1}},
    {R::MixLevel, CmdInputVolume, {kNoCmd, kNoCmd}, ParamOrder::WhileSourceCurrent, "mix level", {0, 2, 5}},
    {R::Band, CmdEQBand, {CmdHighPass, CmdLowPass}, ParamOrder::WhileBypassLifted, "band", {0, 1, -1}},
    {R::SubMix, CmdSubMix, {kNoCmd, kNoCmd}, ParamOrder::AfterSource, "sub mix", kNoKey},
    {R::Mic, CmdMicSettings, {kNoCmd, kNoCmd}, ParamOrder::Any, "microphone", kNoKey},
    {R::MicFilter, CmdMicEQBand, {CmdMicHighPass, CmdMicLowPass}, ParamOrder::Any, "microphone filter", {1, -1, -1}},
};

// Labels are composed by ParamValue::label: the output, band, source or filter in front.
const QList<ParamField> kFields = {
    // device block
    {"volume.source", S::Device, R::Volume, None, VolumeRecord::SourceVolume, W::F32, PR::Volume, V::Decibel,
     QT_TRANSLATE_NOOP("ParamTable", "Source volume"), "", ""},
    {"volume.main", S::Device, R::Volume, None, VolumeRecord::MainVolume, W::F32, PR::Volume, V::Decibel,
     QT_TRANSLATE_NOOP("ParamTable", "Main volume"), "", ""},
    {"volume.sourceSwitch", S::Device, R::Volume, None, VolumeRecord::SourceSwitch, W::F32, PR::Switch, V::Switch,
     QT_TRANSLATE_NOOP("ParamTable", "Source volume switch"), "", ""},
    {"volume.mainSwitch", S::Device, R::Volume, None, VolumeRecord::MainSwitch, W::F32, PR::Switch, V::Switch,
     QT_TRANSLATE_NOOP("ParamTable", "Main volume switch"), "", ""},
    {"source", S::Device, R::Source, &ImageLayout::dbSource, 0, W::I32, PR::SourceNumber, V::Source,
     QT_TRANSLATE_NOOP("ParamTable", "Source"), "source", ""},
    {"priority", S::Device, R::Priority, &ImageLayout::dbPriority, 0, W::I32, PR::SourceNumber, V::Source,
     QT_TRANSLATE_NOOP("ParamTable", "Source priority"), "", ""},
    {"remoteTime", S::Device, R::RemoteTime, &ImageLayout::dbRemoteTime, 0, W::I32, PR::RemoteTime,
     V::Milliseconds, QT_TRANSLATE_NOOP("ParamTable", "Remote time"), "", ""},
    {"relay", S::Relay, R::Relays, &ImageLayout::dbRelay, 0, W::F32, PR::Switch, V::Switch,
     QT_TRANSLATE_NOOP("ParamTable", "relay"), "", ""},
    // channel record
    {"gain", S::Output, R::OutputHead, None, OutputHead::Volume, W::F32, PR::OutputGain, V::Decibel,
     QT_TRANSLATE_NOOP("ParamTable", "gain"), "out%1.gain", ""},
    {"delay", S::Output, R::OutputHead, None, OutputHead::Delay, W::F32, PR::Delay, V::Millis,
     QT_TRANSLATE_NOOP("ParamTable", "delay"), "out%1.delay", ""},
    {"phase", S::Output, R::OutputHead, None, OutputHead::Phase, W::F32, PR::Phase, V::Degrees,
     QT_TRANSLATE_NOOP("ParamTable", "phase"), "out%1.phase", ""},
    // the command line's path is the inverse, "mute"
    {"enabled", S::Output, R::OutputHead, None, OutputHead::Enabled, W::F32, PR::Switch, V::Switch,
     QT_TRANSLATE_NOOP("ParamTable", "output"), "out%1.mute", ""},
    {"bypass", S::Output, R::OutputHead, None, OutputHead::Bypass, W::F32, PR::Switch, V::Switch,
     QT_TRANSLATE_NOOP("ParamTable", "EQ bypass"), "", ""},
    {"speaker", S::Output, R::Speaker, &ImageLayout::speakerType, 0, W::I32, PR::SpeakerRole, V::SpeakerRole,
     QT_TRANSLATE_NOOP("ParamTable", "speaker role"), "", ""},
    {"speakerExtra", S::Output, R::Speaker, &ImageLayout::speakerExtra, 0, W::I32, PR::Word, V::Integer,
     QT_TRANSLATE_NOOP("ParamTable", "speaker extra"), "", ""},
    {"mix.level", S::Mix, R::MixLevel, None, 0, W::F32, PR::MixLevel, V::Decibel,
     QT_TRANSLATE_NOOP("ParamTable", "level"), "in%2.out%1.level", ""},
    {"mix.routed", S::Mix, R::MixRouting, None, 1, W::F32, PR::Switch, V::Switch,
     QT_TRANSLATE_NOOP("ParamTable", "routed"), "", ""},
    // band slots 0..30
    {"band.enable", S::Band, R::Band, None, BandRecord::Enable, W::F32, PR::Switch, V::Switch,
     QT_TRANSLATE_NOOP("ParamTable", "on"), "", ""},
    {"band.freq", S::Band, R::Band, None, BandRecord::Frequency, W::F32, PR::EQFrequency, V::Hertz,
     QT_TRANSLATE_NOOP("ParamTable", "frequency"), "out%1.eq.%2", "freq"},
    {"band.gain", S::Band, R::Band, None, BandRecord::Gain, W::F32, PR::EQGain, V::Decibel,
     QT_TRANSLATE_NOOP("ParamTable", "gain"), "out%1.eq.%2", "gain"},
    {"band.q", S::Band, R::Band, None, BandRecord::Q, W::F32, PR::EQQ, V::Number,
     QT_TRANSLATE_NOOP("ParamTable", "Q"), "out%1.eq.%2", "q"},
    {"band.type", S::Band, R::Band, None, BandRecord::Type, W::F32, PR::FilterType, V::FilterType,
     QT_TRANSLATE_NOOP("ParamTable", "type"), "out%1.eq.%2.type", ""},
    // crossover slots 31 and 32
    {"xo.slope", S::Crossover, R::Band, None, BandRecord::Enable, W::F32, PR::SlopeCode, V::Slope,
     QT_TRANSLATE_NOOP("ParamTable", "slope"), "out%1.%2", "slope"},
    {"xo.freq", S::Crossover, R::Band, None, BandRecord::Frequency, W::F32, PR::EQFrequency, V::Hertz,
     QT_TRANSLATE_NOOP("ParamTable", "frequency"), "out%1.%2", "freq"},
    {"xo.gain", S::Crossover, R::Band, None, BandRecord::Gain, W::F32, PR::CrossoverGain, V::Decibel,
     QT_TRANSLATE_NOOP("ParamTable", "gain"), "", ""},
    {"xo.characteristic", S::Crossover, R::Band, None, BandRecord::Q, W::F32, PR::EQQ, V::Characteristic,
     QT_TRANSLATE_NOOP("ParamTable", "characteristic"), "out%1.%2", "characteristic"},
    {"xo.type", S::Crossover, R::Band, None, BandRecord::Type, W::F32, PR::FilterType, V::FilterType,
     QT_TRANSLATE_NOOP("ParamTable", "type"), "", ""},
    // sub-mix and microphone block (byte offsets in the block)
    {"sub.enabled", S::SubMix, R::SubMix, None, 4 * SubMixLayout::SubEnabled, W::F32, PR::Switch, V::Switch,
     QT_TRANSLATE_NOOP("ParamTable", "Sub mix"), "", ""},
    {"sub.channel", S::SubMix, R::SubMix, None, 4 * SubMixLayout::SubChannel, W::I32, PR::SourceNumber,
     V::Source, QT_TRANSLATE_NOOP("ParamTable", "Sub mix channel"), "submix", "channel"},
    {"sub.gain", S::SubMix, R::SubMix, None, 4 * SubMixLayout::SubGain, W::F32, PR::SubGain, V::Number,
     QT_TRANSLATE_NOOP("ParamTable", "Sub mix gain"), "submix", "gain"},
    {"sub.word4", S::SubMix, R::SubMix, None, 16, W::I32, PR::Word, V::Integer,
     QT_TRANSLATE_NOOP("ParamTable", "Sub mix word 4"), "", ""},
    {"sub.word5", S::SubMix, R::SubMix, None, 20, W::I32, PR::Word, V::Integer,
     QT_TRANSLATE_NOOP("ParamTable", "Sub mix word 5"), "", ""},
    {"sub.word6", S::SubMix, R::SubMix, None, 24, W::I32, PR::Word, V::Integer,
     QT_TRANSLATE_NOOP("ParamTable", "Sub mix word 6"), "", ""},
    {"sub.word7", S::SubMix, R::SubMix, None, 28, W::I32, PR::Word, V::Integer,
     QT_TRANSLATE_NOOP("ParamTable", "Sub mix word 7"), "", ""},
    {"mic.on", S::SubMix, R::Mic, None, 4 * SubMixLayout::MicFirst, W::I32, PR::Switch, V::Switch,
     QT_TRANSLATE_NOOP("ParamTable", "Microphone"), "mic.on", ""},
    {"mic.volume", S::SubMix, R::Mic, None, 4 * SubMixLayout::MicFirst + 4, W::F32, PR::MicLevel, V::Decibel,
     QT_TRANSLATE_NOOP("ParamTable", "Microphone volume"), "mic.volume", ""},
    {"mic.echo", S::SubMix, R::Mic, None, 4 * SubMixLayout::MicFirst + 8, W::F32, PR::MicLevel, V::Decibel,
     QT_TRANSLATE_NOOP("ParamTable", "Microphone echo"), "mic.echo", ""},
    {"mic.treble", S::SubMix, R::Mic, None, 4 * SubMixLayout::MicFirst + 12, W::F32, PR::MicLevel, V::Decibel,
     QT_TRANSLATE_NOOP("ParamTable", "Microphone treble"), "mic.treble", ""},
    {"mic.bass", S::SubMix, R::Mic, None, 4 * SubMixLayout::MicFirst + 16, W::F32, PR::MicLevel, V::Decibel,
     QT_TRANSLATE_NOOP("ParamTable", "Microphone bass"), "mic.bass", ""},
    {"micfilter.enable", S::MicFilter, R::MicFilter, None, BandRecord::Enable, W::F32, PR::SlopeCode, V::Number,
     QT_TRANSLATE_NOOP("ParamTable", "slope"), "", ""},
    {"micfilter.freq", S::MicFilter, R::MicFilter, None, BandRecord::Frequency, W::F32, PR::EQFrequency,
     V::Hertz, QT_TRANSLATE_NOOP("ParamTable", "frequency"), "", ""},
    {"micfilter.gain", S::MicFilter, R::MicFilter, None, BandRecord::Gain, W::F32, PR::EQGain, V::Decibel,
     QT_TRANSLATE_NOOP("ParamTable", "gain"), "", ""},
    {"micfilter.q", S::MicFilter, R::MicFilter, None, BandRecord::Q, W::F32, PR::EQQ, V::Number,
     QT_TRANSLATE_NOOP("ParamTable", "Q"), "", ""},
};


// Zero-pads the 1-based output number to at least two digits: output 0 gives "CH01", output 11
// "CH12".
QString channelName(int out) { return Texts::tr("CH%1").arg(out + 1, 2, 10, QLatin1Char('0')); }

QString fixed(double v, int decimals)
{
    // Rounding can give a signed zero text: -0.04 with one decimal gives "-0.0", which the next
    // step turns into "0.0".
    QString s = QString::number(v, 'f', decimals);
    // "-0.0" reads as a difference where there is none
    if (s.startsWith(QLatin1Char('-')) && s.toDouble() == 0.0)
        s.remove(0, 1);
    return s;
}

// The integer the amplifier uses for a float: truncated toward zero, 0 for NaN, saturated.
int toInt(double v)
{
    // NaN is caught first because converting it to int is undefined, and it fails both comparisons
    // below.
    if (std::isnan(v))
        return 0;
    // Values at or beyond the int limits saturate instead of reaching the cast, whose result would
    // be undefined; 3e9 gives 2147483647.
    if (v >= 2147483647.0)
        return 2147483647;
    // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit in
    // int.
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    // The cast truncates toward zero: 80.9 gives 80 and -7.9 gives -7.
    return int(v);
}

} // namespace

namespace ParamTable {

const QList<ParamRecordInfo>& records() { return kRecords; }

const ParamRecordInfo& record(ParamRecord r)
{
    for (const ParamRecordInfo& info : kRecords)
        if (info.record == r)
            return info;
    // An unknown record stops debug builds; release builds fall back to the first entry, the
    // Volume record, so callers always get a reference.
    Q_ASSERT(false);
    return kRecords.front();
}

const QList<ParamField>& fields() { return kFields; }

// Compares keys as C strings, so key must be non-null and nul-terminated; the first match in table
// order wins.
const ParamField* field(const char* key)
{
    for (const ParamField& f : kFields)
        if (std::strcmp(f.key, key) == 0)
            return &f;
    return nullptr;
}

int offset(const ImageLayout& l, const ParamField& f, const ParamIndex& i)
{
    // A base adds that layout value, e.g. dbSource for the source field, so an offset of 0 lands
    // on the layout's own position.
    const int base = f.base ? l.*(f.base) : 0;
    // Every scope that names an output checks it against the channel count, so a field of an
    // output the layout lacks gives -1.
    const bool outOk = i.out >= 0 && i.out < l.channels;
    switch (f.scope) {
    case S::Device:
        return l.deviceBlock() + base + f.offset;
    case S::Relay:
        // Relay flags ignore the field's offset: input n's flag is the n-th four-byte word after
        // dbRelay, valid only below relayCount.
        return i.in >= 0 && i.in < l.relayCount ? l.deviceBlock() + base + 4 * i.in : -1;
    case S::Output:
        // The speaker fields use speakerType or speakerExtra as base with offset 0; head fields
        // sit at their offset in the output's record.
        return outOk ? l.record(i.out) + base + f.offset : -1;
    case S::Band:
        // Only EQ slots below EQSlots are accepted here; the crossover slots use the Crossover
        // scope with the same BandRecord offsets.
        return outOk && i.slot >= 0 && i.slot < BandRecord::EQSlots ? l.band(i.out, i.slot) + f.offset : -1;
    case S::Crossover:
        return outOk && (i.slot == BandRecord::HighPassSlot || i.slot == BandRecord::LowPassSlot)
            ? l.band(i.out, i.slot) + f.offset : -1;
    case S::Mix: {
        // offset 0: the level, 1: the routing flag
        const bool flag = f.offset != 0;
        if (!outOk)
            return -1;
        // Sources 0 and 1 hold one array of levels and one of routing flags per source, one word
        // per input below mixInputs.
        if (i.src == 0 || i.src == 1)
            return i.in >= 0 && i.in < l.mixInputs ? l.record(i.out) + l.mixArray(i.src, flag) + 4 * i.in : -1;
        if (i.src < PairBlock::FirstSource || i.src > PairBlock::LastSource)
            return -1;
        // Higher sources are left/right pairs: source s owns inputs 2s-4 and 2s-3, so for source 3
        // input 2 gives side 0 and input 3 side 1; any other input gives -1.
        const int side = i.in - (2 * i.src - 4);
        if (side != 0 && side != 1)
            return -1;
        // The right word sits four bytes after the left one, for the level and for the flag alike.
        return l.record(i.out) + l.pair(i.src) + (flag ? PairBlock::LeftFlag : PairBlock::LeftLevel) + 4 * side;
    }
    case S::SubMix:
        // Sub-mix fields are placed in the separate sub-mix block and ignore both the layout and
        // the index.
        return f.offset;
    case S::MicFilter:
        // micFilter gives a word index, turned into bytes here; the layout is not read in this
        // case.
        return i.slot >= 0 && i.slot < SubMixLayout::MicFilters ? 4 * SubMixLayout::micFilter(i.slot) + f.offset : -1;
    }
    // Reached only by a scope value outside the enum.
    return -1;
}

void forEachValue(const ImageLayout& l, Counts counts, const std::function<void(const ParamValue&)>& fn)
{
    // Keeps the requested counts inside the layout: 20 outputs on a 16-channel layout walk 16, and
    // negative counts walk none.
    const int outputs = std::clamp(counts.outputs, 0, l.channels);
    const int inputs = std::clamp(counts.inputs, 0, l.maxInputs);
    auto each = [&](ParamScope scope, const ParamIndex& i) {
        for (const ParamField& f : kFields)
            if (f.scope == scope) {
                const int off = offset(l, f, i);
                if (off >= 0)
                    fn(ParamValue{&f, i, off});
            }
    };
    // The order of the calls fixes the order of whatever the caller builds: the device block, then
    // the relays, then each output in turn.
    each(S::Device, {});
    for (int in = 0; in < std::min(inputs, l.relayCount); ++in)
        each(S::Relay, {-1, -1, -1, in});
    for (int out = 0; out < outputs; ++out) {
        // Head and speaker fields share the Output scope. The array mix loop below calls fn
        // without the offset check, since out below channels, src 0 or 1 and in below mixInputs
        // always give a valid place.
        each(S::Output, {out});
        // every level of the arrays; routing flags only below the input count (the
        // routing command sets no other)
        for (int src = 0; src < 2; ++src)
            for (int in = 0; in < l.mixInputs; ++in)
                for (const ParamField& f : kFields)
                    if (f.scope == S::Mix && (f.offset == 0 || in < std::min(inputs, l.mixInputs)))
                        fn(ParamValue{&f, {out, -1, src, in}, offset(l, f, {out, -1, src, in})});
        // Each pair source is visited on its two inputs, 2s-4 and 2s-3, the only ones offset
        // accepts for it.
        for (int src = PairBlock::FirstSource; src <= PairBlock::LastSource; ++src)
            for (int side = 0; side < 2; ++side)
                each(S::Mix, {out, -1, src, 2 * src - 4 + side});
        // Slots below EQSlots are EQ bands; the rest go through the Crossover scope, which yields
        // nothing for a slot other than the high-pass and low-pass slots.
        for (int slot = 0; slot < BandRecord::Slots; ++slot)
            each(slot < BandRecord::EQSlots ? S::Band : S::Crossover, {out, slot});
    }
}

void forEachSubMixValue(const std::function<void(const ParamValue&)>& fn)
{
    // Sub-mix and microphone words have no index: their offset is the field's own, already in
    // bytes within the block.
    for (const ParamField& f : kFields)
        if (f.scope == S::SubMix)
            fn(ParamValue{&f, {}, f.offset});
    // Each microphone filter repeats the four MicFilter fields at its own position, with the
    // filter number carried in slot.
    for (int filter = 0; filter < SubMixLayout::MicFilters; ++filter)
        for (const ParamField& f : kFields)
            if (f.scope == S::MicFilter)
                fn(ParamValue{&f, {-1, filter}, offset(ImageLayout::i16o16(), f, {-1, filter})});
}

double read(const ParamField& f, const QByteArray& image, int off)
{
    // An offset of -1, or one whose four bytes run past the image, reads as 0.0.
    if (off < 0 || off + 4 > image.size())
        return 0.0;
    if (f.word == W::I32)
        return double(qFromLittleEndian<qint32>(image.constData() + off));
    return double(qFromLittleEndian<float>(image.constData() + off));
}

QString sourceName(int src, SourceNames names)
{
    // Codes 1 and 4 depend on the model's inputs; codes outside 0 to 4 show as their number.
    switch (src) {
    case 0: return QStringLiteral("HIGH-IN");
    case 1: return names.hasAux ? QStringLiteral("AUX") : QStringLiteral("LOW-IN");
    case 2: return QStringLiteral("BT");
    case 3: return QStringLiteral("SPDIF");
    case 4: return names.hasUsb ? QStringLiteral("USB") : QStringLiteral("DSD");
    default: return QString::number(src);
    }
}

QString speakerRoleName(int code)
{
    // Indexed by the role code, 0 to 20, the same bounds as the SpeakerRole range.
    static const char* const names[] = {
        "NOTUSED", "FL FULL", "FR FULL", "FL TW", "FR TW", "FL MR", "FR MR", "FL WF", "FR WF",
        "CENTER2", "CENTER1", "RL TW", "RR TW", "RL MR", "RR MR", "RL WF", "RR WF", "SUB1",
        "SUB2", "RL FULL", "RR FULL",
    };
    if (code < 0 || code >= int(sizeof(names) / sizeof(names[0])))
        return QString::number(code);
    return QLatin1String(names[code]);
}

int characteristicOf(double q)
{
    // NaN is caught before the int conversion, where it would be undefined, and counts as the
    // first characteristic.
    if (std::isnan(q))
        return 0;
    // Inverts Base + Step * code by truncation: Q 0.75 gives (0.75 - 0.7071) / 0.013 = 3.3,
    // truncated to 3 and clamped to 2, Linkwitz; Q below Base truncates to 0 or less and clamps to
    // 0.
    return std::clamp(int((q - CrossoverQ::Base) / CrossoverQ::Step), 0, 2);
}

QString characteristicName(int code)
{
    switch (code) {
    case 0: return Texts::tr("Butterworth");
    case 1: return Texts::tr("Bessel");
    case 2: return Texts::tr("Linkwitz");
    default: return QString::number(code);
    }
}

QString show(const ParamField& f, double v, SourceNames names, int extra)
{
    // The range's decimals are the base: a 0.1-step gain shows 1 decimal, or 3 with extra 2.
    const int decimals = f.range.decimals + extra;
    switch (f.show) {
    case V::Decibel: return Texts::tr("%1 dB").arg(fixed(v, decimals));
    case V::Millis: return Texts::tr("%1 ms").arg(fixed(v, decimals));
    case V::Degrees: return QStringLiteral("%1°").arg(fixed(v, decimals));
    // Without extra a frequency shows its truncated integer, 80.7 as "80 Hz"; with extra it shows
    // that many decimals, since the range has none.
    case V::Hertz: return extra ? Texts::tr("%1 Hz").arg(fixed(v, extra)) : Texts::tr("%1 Hz").arg(toInt(v));
    // Any nonzero value is on and the text ignores extra, so two different nonzero words always
    // read alike.
    case V::Switch: return v != 0.0 ? Texts::tr("on") : Texts::tr("off");
    case V::Number: return fixed(v, decimals);
    case V::Integer: return QString::number(toInt(v));
    case V::Milliseconds: return Texts::tr("%1 ms").arg(toInt(v));
    case V::Slope: {
        if (extra)
            return fixed(v, extra);
        const int code = toInt(v);
        // The code counts 6 dB/oct steps, 4 giving "24 dB/oct"; the product is 64-bit because a
        // saturated code times 6 would overflow int.
        return code == 0 ? Texts::tr("off") : Texts::tr("%1 dB/oct").arg(6 * qint64(code));
    }
    // With extra the raw Q shows with 7 + extra decimals instead of a name, so Qs that map to one
    // characteristic can still read apart.
    case V::Characteristic: return extra ? fixed(v, 7 + extra) : characteristicName(characteristicOf(v));
    case V::FilterType:
        switch (toInt(v)) {
        case 0: return QStringLiteral("PEAK");
        case 3: return Texts::tr("high-pass");
        case 4: return Texts::tr("low-pass");
        case 8: return QStringLiteral("APF2");
        case 9: return QStringLiteral("APF1");
        // Unnamed codes show as a number: truncated without extra, so 5.5 reads "5", and in full
        // with extra.
        default: return QString::number(extra ? v : toInt(v));
        }
    // With extra, sources and roles show their raw number instead of a name.
    case V::Source: return extra ? fixed(v, extra) : sourceName(toInt(v), names);
    case V::SpeakerRole: return extra ? fixed(v, extra) : speakerRoleName(toInt(v));
    }
    return QString();
}

} // namespace ParamTable

QString ParamValue::label() const
{
    // Texts declares the context ParamTable, the one the QT_TRANSLATE_NOOP markers in kFields use,
    // so the label's translation is found.
    const QString name = Texts::tr(field->label);
    const ParamIndex& i = index;
    switch (field->scope) {
    case S::Device:
    case S::SubMix:
        return name;
    case S::Relay:
        return Texts::tr("Input %1 relay").arg(i.in + 1);
    case S::Output:
        return QStringLiteral("%1 %2").arg(channelName(i.out), name);
    case S::Band:
        // Slots and inputs are shown 1-based: slot 11 of output 0 reads "CH01 EQ band 12
        // frequency".
        return Texts::tr("%1 EQ band %2 %3").arg(channelName(i.out)).arg(i.slot + 1).arg(name);
    case S::Crossover:
        // Any slot other than HighPassSlot is named low-pass; offset lets only the two crossover
        // slots through.
        return QStringLiteral("%1 %2 %3")
            .arg(channelName(i.out),
                 i.slot == BandRecord::HighPassSlot ? Texts::tr("high-pass")
                                                    : Texts::tr("low-pass"),
                 name);
    case S::Mix: {
        // Default names are used, so in labels source 1 always reads LOW-IN and source 4 DSD.
        const QString src = ParamTable::sourceName(i.src);
        if (i.src < PairBlock::FirstSource)
            return Texts::tr("%1 %2 input %3 %4").arg(channelName(i.out), src).arg(i.in + 1).arg(name);
        // The left side of a pair source is input 2s-4, e.g. input 2 of source 3; any other input
        // is taken as right.
        const bool left = i.in == 2 * i.src - 4;
        return QStringLiteral("%1 %2 %3 %4")
            .arg(channelName(i.out), src, left ? Texts::tr("left") : Texts::tr("right"), name);
    }
    case S::MicFilter: {
        // The high-pass and low-pass slots get their own names; any other slot is an EQ band,
        // numbered from 1.
        const QString filter = i.slot == SubMixLayout::MicHighPass ? Texts::tr("Microphone high-pass")
            : i.slot == SubMixLayout::MicLowPass                  ? Texts::tr("Microphone low-pass")
                                                                   : Texts::tr("Microphone EQ band %1").arg(i.slot + 1);
        return QStringLiteral("%1 %2").arg(filter, name);
    }
    }
    return name;
}

/*
 * Computes the ordered live commands that move an amplifier from one parameter image to another,
 * and replays one command onto an image the way the amplifier does. `commands` builds a Planner
 * that holds a working copy of the starting image. Every command it emits is first run through
 * `apply` on that copy, so later decisions (the current source, the bypass state) see the state
 * the amplifier will be in at that point. Field offsets come from the parameter table through
 * recordOffsets, and encode builds each command from the target image's bytes. The sub-mix block
 * has its own pair of functions, and reachableEqual is an empty-list test on `commands`.
 */
#include "device/imagediff.h"

#include "protocol/paramtable.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <functional>

namespace ImageDiff {

namespace {

using R = ParamRecord;

// Per-call limits derived from a Reach and the layout, shared by the comparison, the encoding and
// `apply`.
struct Bounds
{
    // Output channels compared and accepted, in 0..layout channels.
    int outputs;
    int flagInputs;   // routing flags of sources 0/1 the enable command reaches
    // Relay flags compared and written: the clamped input count, capped at the layout's relay
    // count.
    int relays;
};

// Example: reach {outputs 20, inputs -3} gives outputs = l.channels when that is below 20, and
// flagInputs and relays both 0, so no routing flag or relay is ever compared.
Bounds bounds(const ImageLayout& l, Reach r)
{
    const int inputs = std::clamp(r.inputs, 0, l.maxInputs);
    return {std::clamp(r.outputs, 0, l.channels), std::min(inputs, l.mixInputs), std::min(inputs, l.relayCount)};
}

// Compares len bytes at the same offset in both buffers; callers keep the range inside the image.
bool differ(const char* a, const char* b, int off, int len)
{
    return std::memcmp(a + off, b + off, size_t(len)) != 0;
}

// Little-endian readers and writers with no bounds check; offsets come from the layout or the
// table.
float f32(const char* img, int off) { return qFromLittleEndian<float>(img + off); }
qint32 i32(const char* img, int off) { return qFromLittleEndian<qint32>(img + off); }
void putI32(QByteArray& b, int off, qint32 v) { qToLittleEndian<qint32>(v, b.data() + off); }
void putF32(QByteArray& b, int off, float v) { qToLittleEndian<float>(v, b.data() + off); }
float flag(bool on) { return on ? 1.0f : 0.0f; }

// Word i of a payload, or 0 when the payload is shorter than 4*(i+1) bytes; e.g. an 8-byte payload
// reads word 2 as 0.
quint32 word(const QByteArray& p, int i)
{
    return p.size() >= 4 * (i + 1) ? qFromLittleEndian<quint32>(p.constData() + 4 * i) : 0u;
}

bool sized(const ImageLayout& l, const QByteArray& a) { return a.size() == l.imageSize; }

// The image offsets of every field of one record at one index, from the parameter table.
void recordOffsets(const ImageLayout& l, const Bounds& b, R rec, const ParamIndex& at,
                   const std::function<void(int)>& fn)
{
    for (const ParamField& f : ParamTable::fields()) {
        if (f.record != rec)
            continue;
        // Band-scope fields belong only to EQ slots and crossover-scope fields only to slots at or
        // above EQSlots, so one field list serves both kinds of slot.
        if (f.scope == ParamScope::Band && at.slot >= BandRecord::EQSlots)
            continue;
        if (f.scope == ParamScope::Crossover && at.slot < BandRecord::EQSlots)
            continue;
        // Relay fields expand into one offset per reachable relay, whatever index was passed.
        if (f.scope == ParamScope::Relay) {
            for (int in = 0; in < b.relays; ++in)
                fn(ParamTable::offset(l, f, {-1, -1, -1, in}));
        } else if (rec == R::MixRouting && at.src < PairBlock::FirstSource) {
            for (int in = 0; in < b.flagInputs; ++in)
                fn(ParamTable::offset(l, f, {at.out, -1, at.src, in}));
        } else if (rec == R::MixRouting) {
            for (int side = 0; side < 2; ++side)
                fn(ParamTable::offset(l, f, {at.out, -1, at.src, 2 * at.src - 4 + side}));
        } else {
            // The table may give a negative offset for a field that does not exist at this index;
            // such fields are skipped.
            const int off = ParamTable::offset(l, f, at);
            if (off >= 0)
                fn(off);
        }
    }
}

bool recordDiffers(const ImageLayout& l, const Bounds& b, R rec, const ParamIndex& at, const char* a,
                   const char* c)
{
    bool d = false;
    // Once one difference is found the rest are not compared; negative offsets count as equal.
    recordOffsets(l, b, rec, at, [&](int off) { d = d || (off >= 0 && differ(a, c, off, 4)); });
    return d;
}

// A command whose payload is one little-endian 32-bit integer.
ImageEdit intEdit(quint32 cmd, qint32 v)
{
    ImageEdit e{cmd, QByteArray(4, '\0')};
    putI32(e.payload, 0, v);
    return e;
}

// The 24-byte mix payload: channel at 0, mask at 4, input at 8, level at 12, source at 20; bytes
// 16..19 stay zero.
ImageEdit mixEdit(quint32 cmd, int chn, quint32 mask, int in, float level, int src)
{
    ImageEdit e{cmd, QByteArray(24, '\0')};
    putI32(e.payload, 0, chn);
    putI32(e.payload, 4, qint32(mask));
    putI32(e.payload, 8, in);
    putF32(e.payload, 12, level);
    putI32(e.payload, 20, src);
    return e;
}

// The command that writes record `rec` at `at` as `to` holds it.
ImageEdit encode(const ImageLayout& l, const Bounds& b, R rec, const ParamIndex& at, const char* to)
{
    // db is the device block's start; r is the output's record start, 0 for records that name no
    // output.
    const int db = l.deviceBlock();
    const int r = at.out >= 0 ? l.record(at.out) : 0;
    switch (rec) {
    case R::Volume:
        // The whole volume record is copied as it sits at the start of the device block.
        return {CmdMainVolume, QByteArray(to + db, VolumeRecord::Size)};
    case R::Source:
        return intEdit(CmdSource, i32(to, db + l.dbSource));
    case R::Priority:
        return intEdit(CmdSourcePriority, i32(to, db + l.dbPriority));
    case R::RemoteTime:
        return intEdit(CmdRemoteTime, i32(to, db + l.dbRemoteTime));
    // Relay flags are floats in the image but one bit mask on the wire; e.g. flags 1, 0, 1 give
    // mask 5.
    case R::Relays: {
        qint32 mask = 0;
        for (int i = 0; i < b.relays; ++i)
            if (f32(to, db + l.dbRelay + 4 * i) != 0.0f)
                mask |= 1 << i;
        return intEdit(CmdRelay, mask);
    }
    case R::OutputHead: {
        // The channel word comes first, then the head bytes exactly as stored in the record.
        ImageEdit e{CmdOutputChannel, QByteArray(4 + OutputHead::Size, '\0')};
        putI32(e.payload, 0, at.out);
        std::memcpy(e.payload.data() + 4, to + r, OutputHead::Size);
        return e;
    }
    case R::Speaker: {
        ImageEdit e{CmdSpeakerType, QByteArray(12, '\0')};
        putI32(e.payload, 0, at.out);
        std::memcpy(e.payload.data() + 4, to + r + l.speakerType, 4);
        std::memcpy(e.payload.data() + 8, to + r + l.speakerExtra, 4);
        return e;
    }
    // The mask is read from the target's block for at.src, but `apply` writes it to the current
    // source's block, which is why mixAndSource selects the source first.
    case R::MixRouting: {
        quint32 mask = 0;
        if (at.src < PairBlock::FirstSource) {
            const int fl = r + l.mixArray(at.src, true);
            for (int i = 0; i < b.flagInputs; ++i)
                if (f32(to, fl + 4 * i) != 0.0f)
                    mask |= 1u << i;
        } else {
            const int pb = r + l.pair(at.src);
            if (f32(to, pb + PairBlock::LeftFlag) != 0.0f)
                mask |= 1u << (2 * at.src);
            if (f32(to, pb + PairBlock::RightFlag) != 0.0f)
                mask |= 1u << (2 * at.src + 1);
        }
        return mixEdit(CmdInputEnable, at.out, mask, 0, 0.0f, at.src);
    }
    // Sends a single level, read from the target image at the table offset of "mix.level" for this
    // index.
    case R::MixLevel: {
        const ParamField* level = ParamTable::field("mix.level");
        return mixEdit(CmdInputVolume, at.out, 0, at.in, f32(to, ParamTable::offset(l, *level, at)), at.src);
    }
    // The slot chooses the command: the high-pass and low-pass slots have their own codes, every
    // other slot is an EQ band. The payload carries channel, slot and the whole band record at
    // byte 16.
    case R::Band: {
        const quint32 cmd = at.slot == BandRecord::HighPassSlot ? CmdHighPass
            : at.slot == BandRecord::LowPassSlot                ? CmdLowPass
                                                                : CmdEQBand;
        ImageEdit e{cmd, QByteArray(48, '\0')};
        putI32(e.payload, 0, at.out);
        putI32(e.payload, 4, at.slot);
        std::memcpy(e.payload.data() + 16, to + l.band(at.out, at.slot), BandRecord::Size);
        return e;
    }
    // These records have no image command here; the sub-mix block is handled by subMixCommands.
    case R::SubMix:
    case R::Mic:
    case R::MicFilter:
        break;
    }
    Q_ASSERT(false);
    return {};
}

bool bypassOn(const ImageLayout& l, const char* img, int chn)
{
    return f32(img, l.record(chn) + OutputHead::Bypass) != 0.0f;
}

// The amplifier's current source, or -1 when it holds none of 0..4.
int currentSource(const ImageLayout& l, const char* img)
{
    const qint32 s = i32(img, l.deviceBlock() + l.dbSource);
    return s >= 0 && s <= PairBlock::LastSource ? int(s) : -1;
}

// Builds the command list while keeping a copy of what the amplifier then holds, so every
// order rule is decided on the amplifier's state at that point.
struct Planner
{
    // Layout the whole plan is computed against.
    const ImageLayout& l;
    // Passed to every `apply`, so the copy is updated with the same limits as the comparison.
    Reach reach;
    Bounds b;
    // The working copy: starts as the source image and takes every sent command.
    QByteArray amp;
    // Target image bytes, borrowed from the caller for the duration of `commands`.
    const char* to;
    // The commands in the order they must go out.
    QList<ImageEdit> out;

    const char* now() const { return amp.constData(); }
    // The copy is updated before the command is listed, so the next differs() compares against the
    // amplifier's new state.
    void send(const ImageEdit& e)
    {
        apply(l, amp, e, reach);
        out.append(e);
    }
    bool differs(R rec, const ParamIndex& at) const { return recordDiffers(l, b, rec, at, now(), to); }
    void sendIfDiffers(R rec, const ParamIndex& at)
    {
        if (differs(rec, at))
            send(encode(l, b, rec, at, to));
    }
    void selectSource(int src) { send(intEdit(CmdSource, src)); }

    // The mix records of one source, over every output.
    bool mixDiffers(int src) const
    {
        for (int chn = 0; chn < b.outputs; ++chn) {
            if (differs(R::MixRouting, {chn, -1, src}))
                return true;
            if (src < PairBlock::FirstSource) {
                for (int in = 0; in < l.mixInputs; ++in)
                    if (differs(R::MixLevel, {chn, -1, src, in}))
                        return true;
            } else if (differs(R::MixLevel, {chn, -1, src, 2 * src - 4}) || differs(R::MixLevel, {chn, -1, src, 2 * src - 3})) {
                return true;
            }
        }
        return false;
    }
    // Each command is compared again against the copy, so a record already made equal by an
    // earlier command is not sent twice.
    void sendMix(int src)
    {
        for (int chn = 0; chn < b.outputs; ++chn) {
            sendIfDiffers(R::MixRouting, {chn, -1, src});
            if (src < PairBlock::FirstSource) {
                for (int in = 0; in < l.mixInputs; ++in)
                    sendIfDiffers(R::MixLevel, {chn, -1, src, in});
            } else {
                for (int side = 0; side < 2; ++side)
                    sendIfDiffers(R::MixLevel, {chn, -1, src, 2 * src - 4 + side});
            }
        }
    }

    // Mix commands change the current source's block: each source whose mix differs is
    // selected in turn (the amplifier's current one first), the target source last.
    void mixAndSource()
    {
        const int target = i32(to, l.deviceBlock() + l.dbSource);
        QList<int> order;
        const int first = currentSource(l, now());
        // Handling the current source first can save one selection, since it needs no source
        // command.
        if (first >= 0 && first != target)
            order << first;
        for (int src = 0; src <= PairBlock::LastSource; ++src)
            if (src != target && src != first)
                order << src;
        for (int src : order)
            if (mixDiffers(src)) {
                // A source command is sent only when the copy's current source is not already this
                // one.
                if (currentSource(l, now()) != src)
                    selectSource(src);
                sendMix(src);
            }
        sendIfDiffers(R::Source, {});
        // When the target source is outside 0..4, `apply` refuses the source command, the copy
        // keeps its source, and the target's mix is not sent.
        if (currentSource(l, now()) == target)
            sendMix(target);
    }

    // One output: band commands (slots 0..30) are ignored while its EQ bypass is on, so the
    // bypass is lifted before them and set again after them.
    void output(int chn)
    {
        const int r = l.record(chn);
        // An output whose whole record already matches needs no command at all.
        if (!differ(now(), to, r, l.recordSize))
            return;
        bool bandsDiffer = false;
        for (int slot = 0; slot < BandRecord::EQSlots && !bandsDiffer; ++slot)
            bandsDiffer = differs(R::Band, {chn, slot});
        // The amplifier ignores EQ bands while bypass is on: the target's head is sent with bypass
        // cleared so the bands take effect; the last head command then restores the target's
        // bypass.
        if (bandsDiffer && bypassOn(l, now(), chn)) {
            ImageEdit lift = encode(l, b, R::OutputHead, {chn}, to);
            putF32(lift.payload, 4 + OutputHead::Bypass, 0.0f);
            send(lift);
        } else if (!(bandsDiffer && bypassOn(l, to, chn))) {
            sendIfDiffers(R::OutputHead, {chn});
        }
        sendIfDiffers(R::Speaker, {chn});
        // Covers every slot, crossovers included; crossover slots are not blocked by bypass.
        for (int slot = 0; slot < BandRecord::Slots; ++slot)
            sendIfDiffers(R::Band, {chn, slot});
        // Sends the head if it still differs, e.g. the bypass that was lifted above or held back.
        sendIfDiffers(R::OutputHead, {chn});
    }
};

} // namespace

// Order of the list: free device-block records, then mix and source, then the outputs in channel
// order.
QList<ImageEdit> commands(const ImageLayout& l, const QByteArray& fromImage, const QByteArray& toImage, Reach reach)
{
    if (!sized(l, fromImage) || !sized(l, toImage))
        return {};
    // The Planner's amp starts as a copy of fromImage; `to` points into toImage, which outlives
    // the planner.
    Planner p{l, reach, bounds(l, reach), fromImage, toImage.constData(), {}};
    // The device block's records that no order rule binds, in the table's order.
    for (const ParamRecordInfo& rec : ParamTable::records())
        if (rec.order == ParamOrder::Any
            && (rec.record == R::Volume || rec.record == R::Priority || rec.record == R::RemoteTime
                || rec.record == R::Relays))
            p.sendIfDiffers(rec.record, {});
    p.mixAndSource();
    for (int chn = 0; chn < p.b.outputs; ++chn)
        p.output(chn);
    return p.out;
}

QList<ImageEdit> subMixCommands(const QByteArray& fromBlock, const QByteArray& toBlock)
{
    namespace S = SubMixLayout;
    QList<ImageEdit> out;
    if (fromBlock.size() != S::Size || toBlock.size() != S::Size)
        return out;
    const char* from = fromBlock.constData();
    const char* to = toBlock.constData();
    // Each part is compared as one span of words and sent whole from the target block.
    if (differ(from, to, 4 * S::SubMixFirst, 4 * S::SubMixWords))
        out.append({CmdSubMix, toBlock.mid(4 * S::SubMixFirst, 4 * S::SubMixWords)});
    if (differ(from, to, 4 * S::MicFirst, 4 * S::MicWords))
        out.append({CmdMicSettings, toBlock.mid(4 * S::MicFirst, 4 * S::MicWords)});
    // Mic filters are compared one by one over their MicFilterSent words.
    for (int f = 0; f < S::MicFilters; ++f) {
        const int o = 4 * S::micFilter(f);
        if (!differ(from, to, o, 4 * S::MicFilterSent))
            continue;
        // The filter index picks the command: below MicHighPass it is an EQ band, then the high
        // pass, then the low pass.
        ImageEdit e{f < S::MicHighPass ? CmdMicEQBand : f == S::MicHighPass ? CmdMicHighPass : CmdMicLowPass,
                    QByteArray(48, '\0')};
        putI32(e.payload, 4, f);
        std::memcpy(e.payload.data() + 16, to + o, 4 * S::MicFilterSent);
        // The word at 32 is 0 for EQ bands, 3 for the high pass and 4 for the low pass, the same
        // values fillDefaults stores in an output's crossover type words.
        putF32(e.payload, 32, f < S::MicHighPass ? 0.0f : f == S::MicHighPass ? 3.0f : 4.0f);
        out.append(e);
    }
    return out;
}

bool apply(const ImageLayout& l, QByteArray& image, const ImageEdit& e, Reach reach)
{
    if (!sized(l, image))
        return false;
    const Bounds b = bounds(l, reach);
    // For commands that carry no channel, word 0 is the value itself and chnOk is never consulted.
    const quint32 chn = word(e.payload, 0);
    const bool chnOk = chn < quint32(b.outputs);
    const int r = chnOk ? l.record(int(chn)) : 0;
    const int db = l.deviceBlock();
    auto need = [&](int bytes) { return e.payload.size() >= bytes; };
    switch (e.cmd) {
    case CmdMainVolume:
    // Both volume commands write the same record at the start of the device block.
    case CmdSourceVolume:
        if (!need(VolumeRecord::Size))
            return false;
        std::memcpy(image.data() + db, e.payload.constData(), VolumeRecord::Size);
        return true;
    case CmdOutputChannel:
        if (!chnOk || !need(4 + OutputHead::Size))
            return false;
        std::memcpy(image.data() + r, e.payload.constData() + 4, OutputHead::Size);
        return true;
    case CmdSpeakerType:
        if (!chnOk || !need(12))
            return false;
        std::memcpy(image.data() + r + l.speakerType, e.payload.constData() + 4, 4);
        std::memcpy(image.data() + r + l.speakerExtra, e.payload.constData() + 8, 4);
        return true;
    // The block written belongs to the image's current source; the source word at 20 in the
    // payload is not read.
    case CmdInputEnable: {
        // the block of the current source, whatever source the payload names
        const int src = currentSource(l, image.constData());
        const quint32 mask = word(e.payload, 1);
        if (!chnOk || src < 0 || !need(24))
            return false;
        if (src < PairBlock::FirstSource) {
            for (int i = 0; i < b.flagInputs; ++i)
                putF32(image, r + l.mixArray(src, true) + 4 * i, flag((mask >> i) & 1u));
        } else {
            const int pb = r + l.pair(src);
            putF32(image, pb + PairBlock::LeftFlag, flag((mask >> (2 * src)) & 1u));
            putF32(image, pb + PairBlock::RightFlag, flag((mask >> (2 * src + 1)) & 1u));
        }
        return true;
    }
    case CmdInputVolume: {
        const int src = currentSource(l, image.constData());
        const quint32 in = word(e.payload, 2);
        // Channel, current source and input bound are checked first; a negative table offset then
        // refuses the rest.
        if (!chnOk || src < 0 || !need(24) || in > quint32(l.maxInputs))
            return false;
        const int off = ParamTable::offset(l, *ParamTable::field("mix.level"), {int(chn), -1, src, int(in)});
        if (off < 0)
            return false;
        std::memcpy(image.data() + off, e.payload.constData() + 12, 4);
        return true;
    }
    case CmdEQBand:
    case CmdHighPass:
    case CmdLowPass: {
        const quint32 slot = word(e.payload, 1);
        // Example: CmdHighPass is accepted only for HighPassSlot, so CmdHighPass with slot 5 is
        // refused.
        const bool slotOk = e.cmd == CmdEQBand ? slot < quint32(BandRecord::EQSlots)
                                               : slot == quint32(e.cmd == CmdHighPass ? BandRecord::HighPassSlot
                                                                                     : BandRecord::LowPassSlot);
        if (!chnOk || !slotOk || !need(16 + BandRecord::Size))
            return false;
        // an EQ band of an output whose bypass is on is ignored
        if (e.cmd == CmdEQBand && bypassOn(l, image.constData(), int(chn)))
            return false;
        std::memcpy(image.data() + l.band(int(chn), int(slot)), e.payload.constData() + 16, BandRecord::Size);
        return true;
    }
    // Mask bits at or above the reachable relay count are dropped.
    case CmdRelay: {
        if (!need(4))
            return false;
        const quint32 mask = word(e.payload, 0);
        for (int i = 0; i < b.relays; ++i)
            putF32(image, db + l.dbRelay + 4 * i, flag((mask >> i) & 1u));
        return true;
    }
    case CmdSource:
    case CmdSourcePriority:
        // Read unsigned, so -1 becomes a large value and is refused along with anything above
        // LastSource.
        if (!need(4) || word(e.payload, 0) > quint32(PairBlock::LastSource))
            return false;
        std::memcpy(image.data() + db + (e.cmd == CmdSource ? l.dbSource : l.dbPriority), e.payload.constData(), 4);
        return true;
    case CmdRemoteTime:
        // Negative remote times are refused; zero is accepted.
        if (!need(4) || qint32(word(e.payload, 0)) < 0)
            return false;
        std::memcpy(image.data() + db + l.dbRemoteTime, e.payload.constData(), 4);
        return true;
    default:
        return false;
    }
}

bool applySubMix(QByteArray& block, const ImageEdit& e)
{
    namespace S = SubMixLayout;
    if (block.size() != S::Size)
        return false;
    switch (e.cmd) {
    case CmdSubMix:
        if (e.payload.size() < 4 * S::SubMixWords)
            return false;
        std::memcpy(block.data() + 4 * S::SubMixFirst, e.payload.constData(), 4 * S::SubMixWords);
        return true;
    case CmdMicSettings:
        if (e.payload.size() < 4 * S::MicWords)
            return false;
        std::memcpy(block.data() + 4 * S::MicFirst, e.payload.constData(), 4 * S::MicWords);
        return true;
    case CmdMicEQBand:
    case CmdMicHighPass:
    case CmdMicLowPass: {
        const quint32 f = word(e.payload, 1);
        // EQ commands must name an index below MicHighPass; the pass commands must name their own
        // index exactly.
        const bool ok = e.cmd == CmdMicEQBand ? f < quint32(S::MicHighPass)
                                              : f == quint32(e.cmd == CmdMicHighPass ? S::MicHighPass : S::MicLowPass);
        if (!ok || e.payload.size() < 16 + 4 * S::MicFilterSent)
            return false;
        std::memcpy(block.data() + 4 * S::micFilter(int(f)), e.payload.constData() + 16, 4 * S::MicFilterSent);
        return true;
    }
    default:
        return false;
    }
}

bool reachableEqual(const ImageLayout& l, const QByteArray& a, const QByteArray& b, Reach reach)
{
    // The size checks matter because `commands` also returns an empty list for a wrong size, which
    // would otherwise read as equal.
    return sized(l, a) && sized(l, b) && commands(l, a, b, reach).isEmpty();
}

} // namespace ImageDiff

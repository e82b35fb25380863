#include "device/imagediff.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace ImageDiff {

namespace {

constexpr int kBandSize = 20;
constexpr int kBandSlots = 33;
constexpr int kOutputHead = 20;    // volume, delay, phase, enabled, bypass
constexpr int kPairBlockSize = 16;
constexpr int kVolumeRecord = 16;  // device block offset 0

// Sub-mix block words.
constexpr int kSubMixFirst = 1, kSubMixWords = 7;
constexpr int kMicFirst = 12, kMicWords = 5;
constexpr int kMicFilterFirst = 17, kMicFilterWords = 5, kMicFilters = 7;

struct Bounds
{
    int outputs;
    int flagInputs;   // routing flags of sources 0/1 the enable command reaches
    int relays;
};

Bounds bounds(const ImageLayout& l, Reach r)
{
    const int inputs = std::clamp(r.inputs, 0, l.maxInputs);
    return {std::clamp(r.outputs, 0, l.channels), std::min(inputs, l.mixInputs), std::min(inputs, l.relayCount)};
}

bool differ(const char* a, const char* b, int off, int len)
{
    return std::memcmp(a + off, b + off, size_t(len)) != 0;
}

float f32(const char* img, int off) { return qFromLittleEndian<float>(img + off); }
qint32 i32(const char* img, int off) { return qFromLittleEndian<qint32>(img + off); }
void putI32(QByteArray& b, int off, qint32 v) { qToLittleEndian<qint32>(v, b.data() + off); }
void putF32(QByteArray& b, int off, float v) { qToLittleEndian<float>(v, b.data() + off); }
float flag(bool on) { return on ? 1.0f : 0.0f; }

ImageEdit intEdit(quint32 cmd, qint32 v)
{
    ImageEdit e{cmd, QByteArray(4, '\0')};
    putI32(e.payload, 0, v);
    return e;
}

// Offsets of the level and routing arrays of source 0 or 1 within a record.
int levelArray(const ImageLayout& l, int src) { return src == 0 ? l.src0Level : l.src1Level; }
int flagArray(const ImageLayout& l, int src) { return src == 0 ? l.src0Flag : l.src1Flag; }
int pairBlock(const ImageLayout& l, int src) { return l.pairBlock + kPairBlockSize * (src - 2); }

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

// The mix commands of one channel record at `r`.
void mixCommands(const ImageLayout& l, const Bounds& b, const char* from, const char* to, int r, int chn,
                 QList<ImageEdit>& out)
{
    for (int src = 0; src < 2; ++src) {
        const int fl = r + flagArray(l, src);
        if (b.flagInputs > 0 && differ(from, to, fl, 4 * b.flagInputs)) {
            quint32 mask = 0;
            for (int i = 0; i < b.flagInputs; ++i)
                if (f32(to, fl + 4 * i) != 0.0f)
                    mask |= 1u << i;
            out.append(mixEdit(ImageCmd::InputEnable, chn, mask, 0, 0.0f, src));
        }
        const int lv = r + levelArray(l, src);
        for (int i = 0; i < l.mixInputs; ++i)
            if (differ(from, to, lv + 4 * i, 4))
                out.append(mixEdit(ImageCmd::InputVolume, chn, 0, i, f32(to, lv + 4 * i), src));
    }
    for (int src = 2; src <= 4; ++src) {
        const int pb = r + pairBlock(l, src);
        if (differ(from, to, pb + 8, 8)) {
            quint32 mask = 0;
            if (f32(to, pb + 8) != 0.0f)
                mask |= 1u << (2 * src);
            if (f32(to, pb + 12) != 0.0f)
                mask |= 1u << (2 * src + 1);
            out.append(mixEdit(ImageCmd::InputEnable, chn, mask, 0, 0.0f, src));
        }
        for (int side = 0; side < 2; ++side)
            if (differ(from, to, pb + 4 * side, 4))
                out.append(mixEdit(ImageCmd::InputVolume, chn, 0, 2 * src - 4 + side, f32(to, pb + 4 * side), src));
    }
}

ImageEdit bandEdit(int chn, int slot, const char* band)
{
    const quint32 cmd = slot == 31 ? ImageCmd::HighPass : slot == 32 ? ImageCmd::LowPass : ImageCmd::EQBand;
    ImageEdit e{cmd, QByteArray(48, '\0')};
    putI32(e.payload, 0, chn);
    putI32(e.payload, 4, slot);
    std::memcpy(e.payload.data() + 16, band, kBandSize);
    return e;
}

quint32 word(const QByteArray& p, int i)
{
    return p.size() >= 4 * (i + 1) ? qFromLittleEndian<quint32>(p.constData() + 4 * i) : 0u;
}

bool sized(const ImageLayout& l, const QByteArray& a) { return a.size() == l.imageSize; }

} // namespace

QList<ImageEdit> commands(const ImageLayout& l, const QByteArray& fromImage, const QByteArray& toImage, Reach reach)
{
    QList<ImageEdit> out;
    if (!sized(l, fromImage) || !sized(l, toImage))
        return out;
    const char* from = fromImage.constData();
    const char* to = toImage.constData();
    const Bounds b = bounds(l, reach);
    const int db = l.deviceBlock();

    // Device block first: the source before any mix command.
    if (differ(from, to, db, kVolumeRecord)) {
        ImageEdit e{ImageCmd::MainVolume, toImage.mid(db, kVolumeRecord)};
        out.append(e);
    }
    if (differ(from, to, db + l.dbSource, 4))
        out.append(intEdit(ImageCmd::Source, i32(to, db + l.dbSource)));
    if (differ(from, to, db + l.dbPriority, 4))
        out.append(intEdit(ImageCmd::SourcePriority, i32(to, db + l.dbPriority)));
    if (differ(from, to, db + l.dbRemoteTime, 4))
        out.append(intEdit(ImageCmd::RemoteTime, i32(to, db + l.dbRemoteTime)));
    if (b.relays > 0 && differ(from, to, db + l.dbRelay, 4 * b.relays)) {
        qint32 mask = 0;
        for (int i = 0; i < b.relays; ++i)
            if (f32(to, db + l.dbRelay + 4 * i) != 0.0f)
                mask |= 1 << i;
        out.append(intEdit(ImageCmd::Relay, mask));
    }

    for (int chn = 0; chn < b.outputs; ++chn) {
        const int r = chn * l.recordSize;
        if (!differ(from, to, r, l.recordSize))
            continue;
        if (differ(from, to, r, kOutputHead)) {
            ImageEdit e{ImageCmd::OutputChannel, QByteArray(24, '\0')};
            putI32(e.payload, 0, chn);
            std::memcpy(e.payload.data() + 4, to + r, kOutputHead);
            out.append(e);
        }
        if (differ(from, to, r + l.speakerType, 4) || differ(from, to, r + l.speakerExtra, 4)) {
            ImageEdit e{ImageCmd::SpeakerType, QByteArray(12, '\0')};
            putI32(e.payload, 0, chn);
            std::memcpy(e.payload.data() + 4, to + r + l.speakerType, 4);
            std::memcpy(e.payload.data() + 8, to + r + l.speakerExtra, 4);
            out.append(e);
        }
        mixCommands(l, b, from, to, r, chn, out);
        for (int slot = 0; slot < kBandSlots; ++slot) {
            const int o = r + l.bands + kBandSize * slot;
            if (differ(from, to, o, kBandSize))
                out.append(bandEdit(chn, slot, to + o));
        }
    }
    return out;
}

QList<ImageEdit> subMixCommands(const QByteArray& fromBlock, const QByteArray& toBlock)
{
    QList<ImageEdit> out;
    if (fromBlock.size() != kSubMixSize || toBlock.size() != kSubMixSize)
        return out;
    const char* from = fromBlock.constData();
    const char* to = toBlock.constData();
    if (differ(from, to, 4 * kSubMixFirst, 4 * kSubMixWords))
        out.append({SubMixCmd::SubMix, toBlock.mid(4 * kSubMixFirst, 4 * kSubMixWords)});
    if (differ(from, to, 4 * kMicFirst, 4 * kMicWords))
        out.append({SubMixCmd::MicSettings, toBlock.mid(4 * kMicFirst, 4 * kMicWords)});
    for (int f = 0; f < kMicFilters; ++f) {
        const int o = 4 * (kMicFilterFirst + kMicFilterWords * f);
        if (!differ(from, to, o, 16))
            continue;
        ImageEdit e{f < 5 ? SubMixCmd::MicEQBand : f == 5 ? SubMixCmd::MicHighPass : SubMixCmd::MicLowPass,
                    QByteArray(48, '\0')};
        putI32(e.payload, 4, f);
        std::memcpy(e.payload.data() + 16, to + o, 16);
        putF32(e.payload, 32, f < 5 ? 0.0f : f == 5 ? 3.0f : 4.0f);
        out.append(e);
    }
    return out;
}

bool apply(const ImageLayout& l, QByteArray& image, const ImageEdit& e, Reach reach)
{
    if (!sized(l, image))
        return false;
    const Bounds b = bounds(l, reach);
    const quint32 chn = word(e.payload, 0);
    const bool chnOk = chn < quint32(b.outputs);
    const int r = chnOk ? int(chn) * l.recordSize : 0;
    const int db = l.deviceBlock();
    auto need = [&](int bytes) { return e.payload.size() >= bytes; };
    switch (e.cmd) {
    case ImageCmd::MainVolume:
    case ImageCmd::SourceVolume:
        if (!need(kVolumeRecord))
            return false;
        std::memcpy(image.data() + db, e.payload.constData(), kVolumeRecord);
        return true;
    case ImageCmd::OutputChannel:
        if (!chnOk || !need(24))
            return false;
        std::memcpy(image.data() + r, e.payload.constData() + 4, kOutputHead);
        return true;
    case ImageCmd::SpeakerType:
        if (!chnOk || !need(12))
            return false;
        std::memcpy(image.data() + r + l.speakerType, e.payload.constData() + 4, 4);
        std::memcpy(image.data() + r + l.speakerExtra, e.payload.constData() + 8, 4);
        return true;
    case ImageCmd::InputEnable: {
        const quint32 src = word(e.payload, 5), mask = word(e.payload, 1);
        if (!chnOk || src > 4 || !need(24))
            return false;
        if (src < 2) {
            for (int i = 0; i < b.flagInputs; ++i)
                putF32(image, r + flagArray(l, int(src)) + 4 * i, flag((mask >> i) & 1u));
        } else {
            const int pb = r + pairBlock(l, int(src));
            putF32(image, pb + 8, flag((mask >> (2 * src)) & 1u));
            putF32(image, pb + 12, flag((mask >> (2 * src + 1)) & 1u));
        }
        return true;
    }
    case ImageCmd::InputVolume: {
        const quint32 src = word(e.payload, 5), in = word(e.payload, 2);
        if (!chnOk || src > 4 || !need(24))
            return false;
        int off;
        if (src < 2) {
            if (in >= quint32(l.mixInputs))
                return false;
            off = r + levelArray(l, int(src)) + 4 * int(in);
        } else {
            if (in != 2 * src - 4 && in != 2 * src - 3)
                return false;
            off = r + pairBlock(l, int(src)) + (in % 2 ? 4 : 0);
        }
        std::memcpy(image.data() + off, e.payload.constData() + 12, 4);
        return true;
    }
    case ImageCmd::EQBand:
    case ImageCmd::HighPass:
    case ImageCmd::LowPass: {
        const quint32 slot = word(e.payload, 1);
        const bool slotOk = e.cmd == ImageCmd::EQBand ? slot < 31 : slot == (e.cmd == ImageCmd::HighPass ? 31u : 32u);
        if (!chnOk || !slotOk || !need(36))
            return false;
        std::memcpy(image.data() + r + l.bands + kBandSize * int(slot), e.payload.constData() + 16, kBandSize);
        return true;
    }
    case ImageCmd::Relay: {
        if (!need(4))
            return false;
        const quint32 mask = word(e.payload, 0);
        for (int i = 0; i < b.relays; ++i)
            putF32(image, db + l.dbRelay + 4 * i, flag((mask >> i) & 1u));
        return true;
    }
    case ImageCmd::Source:
    case ImageCmd::SourcePriority:
        if (!need(4) || word(e.payload, 0) > 4)
            return false;
        std::memcpy(image.data() + db + (e.cmd == ImageCmd::Source ? l.dbSource : l.dbPriority), e.payload.constData(), 4);
        return true;
    case ImageCmd::RemoteTime:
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
    if (block.size() != kSubMixSize)
        return false;
    switch (e.cmd) {
    case SubMixCmd::SubMix:
        if (e.payload.size() < 4 * kSubMixWords)
            return false;
        std::memcpy(block.data() + 4 * kSubMixFirst, e.payload.constData(), 4 * kSubMixWords);
        return true;
    case SubMixCmd::MicSettings:
        if (e.payload.size() < 4 * kMicWords)
            return false;
        std::memcpy(block.data() + 4 * kMicFirst, e.payload.constData(), 4 * kMicWords);
        return true;
    case SubMixCmd::MicEQBand:
    case SubMixCmd::MicHighPass:
    case SubMixCmd::MicLowPass: {
        const quint32 f = word(e.payload, 1);
        const bool ok = e.cmd == SubMixCmd::MicEQBand ? f < 5 : f == (e.cmd == SubMixCmd::MicHighPass ? 5u : 6u);
        if (!ok || e.payload.size() < 32)
            return false;
        std::memcpy(block.data() + 4 * (kMicFilterFirst + kMicFilterWords * int(f)), e.payload.constData() + 16, 16);
        return true;
    }
    default:
        return false;
    }
}

bool reachableEqual(const ImageLayout& l, const QByteArray& a, const QByteArray& b, Reach reach)
{
    return sized(l, a) && sized(l, b) && commands(l, a, b, reach).isEmpty();
}

} // namespace ImageDiff

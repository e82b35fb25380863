/*
 * Keeps the amplifier's parameters as one byte image (a record per output plus a device block) and
 * turns each setter call into the live command that matches it, writing the same bytes into the
 * image. The constructor builds a defaults image once (m_flat); resetToDefaults returns to it, and
 * the EQ getters read it while an output's bypass is on. The volume and output setters skip the
 * command when the value already matches, unless its key was marked by markUnsynced; sent() clears
 * the mark. Counts come from optional callbacks set by setCountSources and are clamped to the
 * layout's sizes.
 */
#include "device/paramimage.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Frequency fillDefaults writes into EQ slot s of every output.
const int kThirdOctave[31] = {20,   25,   31,   40,   50,   63,   80,    100,   125,   160,  200,
                              250,  315,  400,  500,  630,  800,  1000,  1250,  1600,  2000, 2500,
                              3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
// Default speaker type for outputs 0..5; other outputs get 0.
const int kSpeakerDefaults[6] = {3, 4, 1, 2, 19, 20};
// Q stored in both crossover slots of every output by fillDefaults.
constexpr float kCrossoverQ = 0.7071067690849304f;

// Rejects NaN and infinities so no setter stores them or sends them.
bool isFiniteValue(double v) { return std::isfinite(v); }
float flag(bool on) { return on ? 1.0f : 0.0f; }

} // namespace

// m_flat is kept unchanged after this, for resetToDefaults and for the EQ getters while bypass is
// on.
ParamImage::ParamImage(const ImageLayout& layout)
    : m_l(layout)
{
    m_flat.resize(m_l.imageSize);
    fillDefaults(m_flat);
    m_image = m_flat;
}

// Either callback may be empty; the count then falls back to the layout's maximum.
void ParamImage::setCountSources(std::function<int()> outputs, std::function<int()> inputs)
{
    m_outputs = std::move(outputs);
    m_inputs = std::move(inputs);
}

// Example: a callback returning 20 on a 16-channel layout gives 16, and a negative result gives 0.
int ParamImage::outputCount() const
{
    const int n = m_outputs ? m_outputs() : m_l.channels;
    return qBound(0, n, m_l.channels);
}

int ParamImage::inputCount() const
{
    const int n = m_inputs ? m_inputs() : m_l.maxInputs;
    return qBound(0, n, m_l.maxInputs);
}

// Band slots are 20 bytes each: enable, frequency, gain, Q and type. The record word at 12 is the
// output's enable flag.
void ParamImage::fillDefaults(QByteArray& b) const
{
    b.fill('\0');
    for (int n = 0; n < m_l.channels; ++n) {
        const int r = rec(n);
        putF32(b, r + 12, 1.0f);
        for (int src = 0; src < 2; ++src) {
            const int lv = r + (src == 0 ? m_l.src0Level : m_l.src1Level);
            const int fl = r + (src == 0 ? m_l.src0Flag : m_l.src1Flag);
            // Sources 0 and 1 start as a diagonal: output n hears input n at 0 with its flag on,
            // and every other input at -40 with the flag off.
            for (int i = 0; i < m_l.defaultInputs; ++i) {
                putF32(b, lv + 4 * i, i == n ? 0.0f : -40.0f);
                putF32(b, fl + 4 * i, i == n ? 1.0f : 0.0f);
            }
        }
        // Pair blocks favour the left side on even outputs and the right side on odd ones, with
        // the matching flag on.
        const bool even = (n % 2) == 0;
        for (int p = 0; p < 5; ++p) {
            const int pb = r + m_l.pairBlock + 16 * p;
            putF32(b, pb + 0, even ? -15.0f : -40.0f);
            putF32(b, pb + 4, even ? -40.0f : -15.0f);
            putF32(b, pb + 8, flag(even));
            putF32(b, pb + 12, flag(!even));
        }
        putI32(b, r + m_l.speakerType, n < 6 ? kSpeakerDefaults[n] : 0);
        // EQ slots start enabled, at the table frequency, gain 0 and Q 5.8.
        for (int s = 0; s < 31; ++s) {
            const int o = r + m_l.bands + 20 * s;
            putF32(b, o + 0, 1.0f);
            putF32(b, o + 4, float(kThirdOctave[s]));
            putF32(b, o + 12, 5.8f);
        }
        // Slot 31 is the high pass and slot 32 the low pass, each with type 3 and 4 respectively.
        const int hp = r + m_l.bands + 20 * 31;
        putF32(b, hp + 4, 20.0f);
        putF32(b, hp + 8, -6.0f);
        putF32(b, hp + 12, kCrossoverQ);
        putF32(b, hp + 16, 3.0f);
        const int lp = r + m_l.bands + 20 * 32;
        putF32(b, lp + 4, 20000.0f);
        putF32(b, lp + 8, -6.0f);
        putF32(b, lp + 12, kCrossoverQ);
        putF32(b, lp + 16, 4.0f);
    }
    const int d = m_l.deviceBlock();
    // Device-block words 8 and 12 are the source and main switches the getters read, both on by
    // default.
    putF32(b, d + 8, 1.0f);
    putF32(b, d + 12, 1.0f);
    putI32(b, d + m_l.dbProductCode, qint32(m_l.defaultProductCode));
    putI32(b, d + m_l.dbVersion, qint32(0x20180104u));
}

// detach gives m_image its own buffer at once. replaceImage clears the unsynced marks; adoptImage
// keeps them.
bool ParamImage::replaceImage(const QByteArray& image)
{
    if (image.size() != m_l.imageSize)
        return false;
    m_image = image;
    m_image.detach();
    m_unsynced.clear();
    return true;
}

bool ParamImage::adoptImage(const QByteArray& image)
{
    if (image.size() != m_l.imageSize)
        return false;
    m_image = image;
    m_image.detach();
    return true;
}

// Only the device block is overwritten; the output records stay as they were.
bool ParamImage::replaceDeviceBlock(const QByteArray& block)
{
    if (block.size() != m_l.deviceBlockSize())
        return false;
    std::memcpy(m_image.data() + m_l.deviceBlock(), block.constData(), size_t(block.size()));
    return true;
}

// Longer data is allowed; only the first sceneSize bytes are copied.
bool ParamImage::replaceScene(const char* data, int len)
{
    if (!data || len < m_l.sceneSize)
        return false;
    std::memcpy(m_image.data(), data, size_t(m_l.sceneSize));
    m_unsynced.clear();
    return true;
}

void ParamImage::resetToDefaults()
{
    m_image = m_flat;
    m_image.detach();
    m_unsynced.clear();
}

// ---- raw access -------------------------------------------------------------------------

float ParamImage::f32(int offset) const
{
    // Reads outside the image give 0 instead of touching memory.
    if (offset < 0 || offset + 4 > m_image.size())
        return 0.0f;
    return qFromLittleEndian<float>(m_image.constData() + offset);
}

qint32 ParamImage::i32(int offset) const
{
    if (offset < 0 || offset + 4 > m_image.size())
        return 0;
    return qFromLittleEndian<qint32>(m_image.constData() + offset);
}

quint32 ParamImage::u32(int offset) const { return quint32(i32(offset)); }

// No bounds check; callers pass offsets computed from the layout.
void ParamImage::putF32(QByteArray& b, int offset, float v)
{
    qToLittleEndian<float>(v, b.data() + offset);
}

void ParamImage::putI32(QByteArray& b, int offset, qint32 v)
{
    qToLittleEndian<qint32>(v, b.data() + offset);
}

// NaN gives 0 and out-of-range values saturate; e.g. 3e10 gives INT_MAX.
int ParamImage::toInt(float v)
{
    if (std::isnan(v))
        return 0;
    if (v >= float(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= float(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

// ---- unsynced values ----------------------------------------------------------------------

quint64 ParamImage::key(quint32 cmd, int a, int b, int c)
{
    // The command fills the high 32 bits; only the low 8 bits of a, b and c are kept, so a = 257
    // keys the same as a = 1.
    return (quint64(cmd) << 32) | (quint64(quint8(a)) << 16) | (quint64(quint8(b)) << 8) | quint8(c);
}

// The key is read from the payload the way the setters build it: by channel for output records, by
// output, input and source (words 0, 2, 5) for input volumes, by command alone otherwise. Missing
// words read as 0.
void ParamImage::markUnsynced(quint32 cmd, const QByteArray& payload)
{
    auto word = [&](int i) -> qint32 {
        return payload.size() >= 4 * (i + 1) ? qFromLittleEndian<qint32>(payload.constData() + 4 * i) : 0;
    };
    switch (cmd) {
    case CmdOutputChannel:
        m_unsynced.insert(key(cmd, word(0)));
        break;
    case CmdInputVolume:
        m_unsynced.insert(key(cmd, word(0), word(2), word(5)));
        break;
    default:
        m_unsynced.insert(key(cmd));
        break;
    }
}

// Clears the mark because this edit carries the value, then hands the edit back.
std::optional<ImageEdit> ParamImage::sent(quint64 k, ImageEdit e)
{
    m_unsynced.remove(k);
    return e;
}

// ---- setters ------------------------------------------------------------------------------

std::optional<ImageEdit> ParamImage::volumeRecord(quint32 cmd, int base, double source, double main,
                                                  bool s1, bool s2)
{
    if (!isFiniteValue(source) || !isFiniteValue(main))
        return std::nullopt;
    const int d = m_l.deviceBlock() + base;
    const bool same = float(source) == f32(d) && float(main) == f32(d + 4)
        && s1 == (f32(d + 8) != 0.0f) && s2 == (f32(d + 12) != 0.0f);
    if (same && !unsynced(key(cmd)))
        return std::nullopt;
    ImageEdit e{cmd, QByteArray(16, '\0')};
    putF32(e.payload, 0, float(source));
    putF32(e.payload, 4, float(main));
    putF32(e.payload, 8, flag(s1));
    putF32(e.payload, 12, flag(s2));
    std::memcpy(m_image.data() + d, e.payload.constData(), 16);
    return sent(key(cmd), e);
}

std::optional<ImageEdit> ParamImage::setMainVolume(double source, double main, bool sourceSwitch, bool mainSwitch)
{
    return volumeRecord(CmdMainVolume, 0, source, main, sourceSwitch, mainSwitch);
}

std::optional<ImageEdit> ParamImage::setSourceVolume(double source, double main, bool sourceSwitch, bool mainSwitch)
{
    return volumeRecord(CmdSourceVolume, 0, source, main, sourceSwitch, mainSwitch);
}

// Bytes 4..23 of the payload are copied as the record, so the record order is volume, delay,
// phase, enabled, bypass. The image is written on every call.
ImageEdit ParamImage::outputRecord(int chn, float vol, float delay, float phase, float enabled, float bypass)
{
    ImageEdit e{CmdOutputChannel, QByteArray(24, '\0')};
    putI32(e.payload, 0, chn);
    putF32(e.payload, 4, vol);
    putF32(e.payload, 8, delay);
    putF32(e.payload, 12, phase);
    putF32(e.payload, 16, enabled);
    putF32(e.payload, 20, bypass);
    std::memcpy(m_image.data() + rec(chn), e.payload.constData() + 4, 20);
    return e;
}

// Only volume and enable change; delay, phase and bypass are resent as stored.
std::optional<ImageEdit> ParamImage::setChnVolume(int chn, double volume, bool enabled)
{
    if (!validChn(chn) || !isFiniteValue(volume))
        return std::nullopt;
    const int r = rec(chn);
    const quint64 k = key(CmdOutputChannel, chn);
    if (float(volume) == f32(r) && enabled == (f32(r + 12) != 0.0f) && !unsynced(k))
        return std::nullopt;
    return sent(k, outputRecord(chn, float(volume), f32(r + 4), f32(r + 8), flag(enabled), f32(r + 16)));
}

std::optional<ImageEdit> ParamImage::setChnDelay(int chn, double delay)
{
    if (!validChn(chn) || !isFiniteValue(delay))
        return std::nullopt;
    const int r = rec(chn);
    const quint64 k = key(CmdOutputChannel, chn);
    if (float(delay) == f32(r + 4) && !unsynced(k))
        return std::nullopt;
    return sent(k, outputRecord(chn, f32(r), float(delay), f32(r + 8), f32(r + 12), f32(r + 16)));
}

std::optional<ImageEdit> ParamImage::setChnPhase(int chn, double phase)
{
    if (!validChn(chn) || !isFiniteValue(phase))
        return std::nullopt;
    const int r = rec(chn);
    const quint64 k = key(CmdOutputChannel, chn);
    if (float(phase) == f32(r + 8) && !unsynced(k))
        return std::nullopt;
    return sent(k, outputRecord(chn, f32(r), f32(r + 4), float(phase), f32(r + 12), f32(r + 16)));
}

std::optional<ImageEdit> ParamImage::setChnBypass(int chn, bool bypass)
{
    if (!validChn(chn))
        return std::nullopt;
    const int r = rec(chn);
    const quint64 k = key(CmdOutputChannel, chn);
    if (bypass == (f32(r + 16) != 0.0f) && !unsynced(k))
        return std::nullopt;
    return sent(k, outputRecord(chn, f32(r), f32(r + 4), f32(r + 8), f32(r + 12), flag(bypass)));
}

// Sources 0 and 1 have one array per output of mixInputs entries. Sources 2..4 share a 16-byte
// block each: left level 0, right level 4, flags at 8 and 12. Example: source 3, input 3 gives the
// right level at pairBlock + 16 + 4.
int ParamImage::mixOffset(int chn, int inChn, int src, bool isFlag) const
{
    if (inChn < 0)
        return -1;
    const int r = rec(chn);
    switch (src) {
    case 0:
    case 1:
        if (inChn >= m_l.mixInputs)
            return -1;
        if (src == 0)
            return r + (isFlag ? m_l.src0Flag : m_l.src0Level) + 4 * inChn;
        return r + (isFlag ? m_l.src1Flag : m_l.src1Level) + 4 * inChn;
    case 2:
    case 3:
    case 4: {
        const int pb = r + m_l.pairBlock + 16 * (src - 2);
        const bool left = (inChn % 2) == 0;
        return pb + (isFlag ? 8 : 0) + (left ? 0 : 4);
    }
    default:
        return -1;
    }
}

// Only the current source's mix is set; a pair source accepts just its two inputs, e.g. source 4
// accepts 4 and 5.
std::optional<ImageEdit> ParamImage::setInputVolume(int outChn, int inChn, double level)
{
    const int s = getSourceRaw();
    if (!validChn(outChn) || inChn < 0 || s < 0 || s > 4 || !isFiniteValue(level))
        return std::nullopt;
    if (s >= 2 && inChn != 2 * s - 4 && inChn != 2 * s - 3)
        return std::nullopt;
    const int off = mixOffset(outChn, inChn, s, false);
    if (off < 0)
        return std::nullopt;
    const quint64 k = key(CmdInputVolume, outChn, inChn, s);
    if (float(level) == f32(off) && !unsynced(k))
        return std::nullopt;
    ImageEdit e{CmdInputVolume, QByteArray(24, '\0')};
    putI32(e.payload, 0, outChn);
    putI32(e.payload, 8, inChn);
    putF32(e.payload, 12, float(level));
    putI32(e.payload, 20, s);
    putF32(m_image, off, float(level));
    return sent(k, e);
}

// Writes flags for relays below min(input count, relay count) and always returns the command,
// without a change check.
std::optional<ImageEdit> ParamImage::setRelayMask(int mask)
{
    ImageEdit e{CmdRelay, QByteArray(4, '\0')};
    putI32(e.payload, 0, mask);
    const int n = qMin(inputCount(), m_l.relayCount);
    for (int i = 0; i < n; ++i)
        putF32(m_image, db(m_l.dbRelay) + 4 * i, flag((mask >> i) & 1));
    return e;
}

// Pair sources take bits 2s and 2s+1 of the mask; mixOffset with input 0 or 1 picks the left or
// right flag.
std::optional<ImageEdit> ParamImage::setInputEnableMask(int outChn, int mask)
{
    const int s = getSourceRaw();
    if (!validChn(outChn) || s < 0 || s > 4)
        return std::nullopt;
    ImageEdit e{CmdInputEnable, QByteArray(24, '\0')};
    putI32(e.payload, 0, outChn);
    putI32(e.payload, 4, mask);
    putI32(e.payload, 20, s);
    const quint32 m = quint32(mask);
    if (s <= 1) {
        const int n = qMin(inputCount(), m_l.mixInputs);
        for (int i = 0; i < n; ++i)
            putF32(m_image, mixOffset(outChn, i, s, true), flag((m >> i) & 1u));
    } else {
        putF32(m_image, mixOffset(outChn, 0, s, true), flag((m >> (2 * s)) & 1u));
        putF32(m_image, mixOffset(outChn, 1, s, true), flag((m >> (2 * s + 1)) & 1u));
    }
    return e;
}

// Builds the 48-byte band payload (channel, slot, then the five band words from byte 16) without
// touching the image.
ImageEdit ParamImage::bandEdit(int chn, int band, float enable, float freq, float gain, float q, float type)
{
    const quint32 cmd = band == 31 ? CmdHighPass : band == 32 ? CmdLowPass : CmdEQBand;
    ImageEdit e{cmd, QByteArray(48, '\0')};
    putI32(e.payload, 0, chn);
    putI32(e.payload, 4, band);
    putF32(e.payload, 16, enable);
    putF32(e.payload, 20, freq);
    putF32(e.payload, 24, gain);
    putF32(e.payload, 28, q);
    putF32(e.payload, 32, type);
    return e;
}

// Only the enable word is stored; the command carries the other four words as stored.
std::optional<ImageEdit> ParamImage::setEQEnabled(int chn, int band, double value)
{
    if (!validChn(chn) || !validBand(band) || !isFiniteValue(value))
        return std::nullopt;
    const int o = bandOff(chn, band);
    ImageEdit e = bandEdit(chn, band, float(value), f32(o + 4), f32(o + 8), f32(o + 12), f32(o + 16));
    putF32(m_image, o, float(value));
    return e;
}

std::optional<ImageEdit> ParamImage::setEQFilterType(int chn, int band, int type)
{
    if (!validChn(chn) || !validBand(band))
        return std::nullopt;
    const int o = bandOff(chn, band);
    // An EQ band given a type is sent enabled; the image says so too, so that it shows
    // what the amplifier now runs.
    const float enable = band <= 30 ? 1.0f : f32(o);
    ImageEdit e = bandEdit(chn, band, enable, f32(o + 4), f32(o + 8), f32(o + 12), float(type));
    putF32(m_image, o, enable);
    putF32(m_image, o + 16, float(type));
    return e;
}

// EQ bands are refused while bypass is on, as the amplifier ignores them. With send false the
// image is still updated and nothing is returned; the type word is always kept from the image.
std::optional<ImageEdit> ParamImage::setEQBand(int chn, int band, int freq, double gain, double q, int enable, bool send)
{
    if (!validChn(chn) || !validBand(band) || !isFiniteValue(gain) || !isFiniteValue(q))
        return std::nullopt;
    if (band <= 30 && isChnBypass(chn))
        return std::nullopt;
    const int o = bandOff(chn, band);
    std::optional<ImageEdit> e;
    if (send)
        e = bandEdit(chn, band, float(enable), float(freq), float(gain), float(q), f32(o + 16));
    putF32(m_image, o, float(enable));
    putF32(m_image, o + 4, float(freq));
    putF32(m_image, o + 8, float(gain));
    putF32(m_image, o + 12, float(q));
    return e;
}

// Both words are written to the image and sent together in one command.
std::optional<ImageEdit> ParamImage::setSpeakerType(int chn, int type, int extra)
{
    if (!validChn(chn))
        return std::nullopt;
    ImageEdit e{CmdSpeakerType, QByteArray(12, '\0')};
    putI32(e.payload, 0, chn);
    putI32(e.payload, 4, type);
    putI32(e.payload, 8, extra);
    putI32(m_image, rec(chn) + m_l.speakerType, type);
    putI32(m_image, rec(chn) + m_l.speakerExtra, extra);
    return e;
}

namespace {
ImageEdit intEdit(quint32 cmd, int v)
{
    ImageEdit e{cmd, QByteArray(4, '\0')};
    qToLittleEndian<qint32>(v, e.payload.data());
    return e;
}
} // namespace

// The image is written before the command is sent; values outside 0..4 are refused.
std::optional<ImageEdit> ParamImage::setSource(int src)
{
    if (src < 0 || src > 4)
        return std::nullopt;
    putI32(m_image, db(m_l.dbSource), src);
    return intEdit(CmdSource, src);
}

std::optional<ImageEdit> ParamImage::setDefaultScene(int pos)
{
    if (pos < 0 || pos > 9)
        return std::nullopt;
    storeDefaultScene(pos);
    return intEdit(CmdSetDefaultScene, pos);
}

std::optional<ImageEdit> ParamImage::setSourcePriority(int p)
{
    if (p < 0 || p > 4)
        return std::nullopt;
    putI32(m_image, db(m_l.dbPriority), p);
    return intEdit(CmdSourcePriority, p);
}

std::optional<ImageEdit> ParamImage::setRemoteTime(int ms)
{
    if (ms < 0)
        return std::nullopt;
    putI32(m_image, db(m_l.dbRemoteTime), ms);
    return intEdit(CmdRemoteTime, ms);
}

// Read-modify-write of the presence word; positions outside 0..9 are ignored.
void ParamImage::setPresenceBit(int pos, bool present)
{
    if (pos < 0 || pos > 9)
        return;
    quint32 m = presenceMask();
    if (present)
        m |= (1u << pos);
    else
        m &= ~(1u << pos);
    putI32(m_image, db(m_l.dbPresence), qint32(m));
}

void ParamImage::storeDefaultScene(int pos)
{
    if (pos < 0 || pos > 9)
        return;
    putI32(m_image, db(m_l.dbDefaultScene), pos);
}

// ---- getters ------------------------------------------------------------------------------

double ParamImage::getSourceVolume() const { return f32(db(0)); }
// Switches are floats in the image; any nonzero value counts as on.
double ParamImage::getMainVolume() const { return f32(db(4)); }
bool ParamImage::getSourceSwitch() const { return f32(db(8)) != 0.0f; }
bool ParamImage::getMainSwitch() const { return f32(db(12)) != 0.0f; }

double ParamImage::getChnVolume(int chn) const { return validChn(chn) ? f32(rec(chn)) : 0.0; }
double ParamImage::getChnDelay(int chn) const { return validChn(chn) ? f32(rec(chn) + 4) : 0.0; }
bool ParamImage::isOutputEnabled(int chn) const { return validChn(chn) && f32(rec(chn) + 12) != 0.0f; }
double ParamImage::getChnPhase(int chn) const { return validChn(chn) ? f32(rec(chn) + 8) : 0.0; }
bool ParamImage::isChnBypass(int chn) const { return validChn(chn) && f32(rec(chn) + 16) != 0.0f; }

// The input must be below the reachable input count, and then also valid for the given source.
double ParamImage::getInputVolume(int outChn, int inChn, int src) const
{
    if (!validChn(outChn) || inChn < 0 || inChn >= inputCount())
        return 0.0;
    const int off = mixOffset(outChn, inChn, src, false);
    return off < 0 ? 0.0 : double(f32(off));
}

double ParamImage::getInputVolume(int outChn, int inChn) const
{
    return getInputVolume(outChn, inChn, getSourceRaw());
}

bool ParamImage::isInputEnabled(int outChn, int inChn, int src) const
{
    if (!validChn(outChn) || inChn < 0 || inChn >= inputCount())
        return false;
    const int off = mixOffset(outChn, inChn, src, true);
    return off >= 0 && f32(off) != 0.0f;
}

bool ParamImage::isInputEnabled(int outChn, int inChn) const
{
    return isInputEnabled(outChn, inChn, getSourceRaw());
}

// While bypass is on, EQ slots report the defaults image; the stored values stay in the image
// untouched.
double ParamImage::getEQGain(int chn, int band) const
{
    if (!validChn(chn) || !validBand(band))
        return 0.0;
    const int o = bandOff(chn, band) + 8;
    if (band <= 30 && isChnBypass(chn))
        return qFromLittleEndian<float>(m_flat.constData() + o);
    return f32(o);
}

double ParamImage::getEQQValue(int chn, int band) const
{
    if (!validChn(chn) || !validBand(band))
        return 0.0;
    const int o = bandOff(chn, band) + 12;
    if (band <= 30 && isChnBypass(chn))
        return qFromLittleEndian<float>(m_flat.constData() + o);
    return f32(o);
}

double ParamImage::getEQTypeValue(int chn, int band) const
{
    if (!validChn(chn) || !validBand(band))
        return 0.0;
    const int o = bandOff(chn, band) + 16;
    if (band <= 30 && isChnBypass(chn))
        return qFromLittleEndian<float>(m_flat.constData() + o);
    return f32(o);
}

int ParamImage::getEQFrequency(int chn, int band) const
{
    if (!validChn(chn) || !validBand(band))
        return 0;
    const int o = bandOff(chn, band) + 4;
    if (band <= 30 && isChnBypass(chn))
        return toInt(qFromLittleEndian<float>(m_flat.constData() + o));
    return toInt(f32(o));
}

// Reads the stored type even while bypass is on, unlike getEQTypeValue.
int ParamImage::getEQFilterType(int chn, int band) const
{
    if (!validChn(chn) || !validBand(band))
        return 0;
    return toInt(f32(bandOff(chn, band) + 16));
}

double ParamImage::getEQEnabled(int chn, int band) const
{
    if (!validChn(chn) || !validBand(band))
        return 0.0;
    return f32(bandOff(chn, band));
}

// Raw word 0..4 of a band slot, read without the bypass substitution.
float ParamImage::storedBandWord(int chn, int band, int word) const
{
    if (!validChn(chn) || !validBand(band) || word < 0 || word > 4)
        return 0.0f;
    return f32(bandOff(chn, band) + 4 * word);
}

// Inverse of setRelayMask over the same relay count.
int ParamImage::getRelayMask() const
{
    const int n = qMin(inputCount(), m_l.relayCount);
    int mask = 0;
    for (int i = 0; i < n; ++i)
        if (f32(db(m_l.dbRelay) + 4 * i) != 0.0f)
            mask |= (1 << i);
    return mask;
}

bool ParamImage::isRelayOn(int i) const
{
    if (i < 0 || i >= qMin(inputCount(), m_l.relayCount))
        return false;
    return f32(db(m_l.dbRelay) + 4 * i) != 0.0f;
}

QList<bool> ParamImage::scenePresence() const
{
    QList<bool> list;
    const quint32 m = presenceMask();
    for (int n = 0; n < 10; ++n)
        list.append((m >> n) & 1u);
    return list;
}

int ParamImage::getSourceRaw() const { return i32(db(m_l.dbSource)); }

// A raw source outside 0..4 is reported as 1.
int ParamImage::getSource() const
{
    const int s = getSourceRaw();
    return (s < 0 || s > 4) ? 1 : s;
}

int ParamImage::getSourcePriority() const { return i32(db(m_l.dbPriority)); }

int ParamImage::getSpeakerType(int chn) const
{
    return validChn(chn) ? i32(rec(chn) + m_l.speakerType) : 0;
}

int ParamImage::getSpeakerExtra(int chn) const
{
    return validChn(chn) ? i32(rec(chn) + m_l.speakerExtra) : 0;
}

// -1 when the stored position is outside 0..9; getDefaultScene maps that case to 0.
int ParamImage::storedDefaultScene() const
{
    const int p = i32(db(m_l.dbDefaultScene));
    return (p < 0 || p > 9) ? -1 : p;
}

int ParamImage::getDefaultScene() const
{
    const int p = storedDefaultScene();
    return p < 0 ? 0 : p;
}

int ParamImage::getRemoteTime() const { return i32(db(m_l.dbRemoteTime)); }
quint32 ParamImage::productCode() const { return u32(db(m_l.dbProductCode)); }
quint32 ParamImage::firmwareVersion() const { return u32(db(m_l.dbVersion)); }
quint32 ParamImage::presenceMask() const { return u32(db(m_l.dbPresence)); }

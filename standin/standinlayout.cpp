/*
 * Builds the two family layouts as function-local statics, the 16x16 from the member defaults and
 * the 8x12 by overriding sizes and offsets. It fills a default parameter image by writing floats
 * and words at offsets the layout computes. It also builds the default sub-mix block with the
 * StandinPacket word helpers.
 */
#include "standin/standinlayout.h"

#include "standin/standinprotocol.h"

#include <cstring>

namespace {

StandinLayout make16x16()
{
    return StandinLayout(); // the member defaults describe the 16x16 family
}

StandinLayout make8x12()
{
    StandinLayout l;
    l.family = 0;
    l.channels = 12;
    l.recordSize = 992;
    l.mixInputs = 14;
    l.src0Levels = 20;
    l.src0Flags = 76;
    l.src1Levels = 132;
    l.src1Flags = 188;
    l.pairBlocks = 244;
    l.speakerType = 324;
    l.speakerExtra = 328;
    l.bands = 332;
    // The scene size is 12 records of 992 bytes plus the reserved word, 11908 bytes. Adding the
    // 96-byte device block gives imageSize 12004.
    l.sceneSize = 11908;
    l.deviceBlockSize = 96;
    l.imageSize = 12004;
    l.relayCount = 8;
    l.dbRemoteTime = 68;
    l.dbPriority = 72;
    l.dbSource = 76;
    l.dbDefaultScene = 80;
    l.dbPresence = 84;
    l.dbProductCode = 88;
    l.dbFirmwareVersion = 92;
    return l;
}

void putF(QByteArray& b, int offset, float v)
{
    std::memcpy(b.data() + offset, &v, 4);
}

void putU(QByteArray& b, int offset, quint32 v)
{
    // Bytes are written lowest first, so the word is little-endian whatever the host order.
    for (int i = 0; i < 4; ++i)
        b[offset + i] = char((v >> (8 * i)) & 0xFF);
}

const float kThirdOctave[31] = { 20, 25, 31, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630,
                                 800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000,
                                 12500, 16000, 20000 };

const int kSpeakerDefaults[6] = { 3, 4, 1, 2, 19, 20 };

} // namespace

const StandinLayout& StandinLayout::family16x16()
{
    static const StandinLayout l = make16x16();
    return l;
}

const StandinLayout& StandinLayout::family8x12()
{
    static const StandinLayout l = make8x12();
    return l;
}

const StandinLayout& StandinLayout::forProduct(unsigned short productId)
{
    // Every product ID other than 0x0103 gets the 8x12 layout, including 0 and unknown IDs.
    return productId == 0x0103 ? family16x16() : family8x12();
}

int StandinLayout::mixOffset(int ch, int source, int in, bool flag) const
{
    int base;
    if (source == 0)
        base = flag ? src0Flags : src0Levels;
    else
        base = flag ? src1Flags : src1Levels;
    // For example, on 16x16 the flag of channel 1, source 1, input 2 is at 1028 + 216 + 8 = 1252.
    return channelOffset(ch) + base + 4 * in;
}

QByteArray StandinLayout::defaultImage(quint32 productCode, quint32 firmwareVersion) const
{
    QByteArray img(imageSize, '\0');
    // Inputs with a routed default: all of them on the 16x16 family, the first eight on the
    // 8x12 family (the rest of its arrays stays 0).
    const int routedInputs = family == 1 ? mixInputs : 8;
    for (int ch = 0; ch < channels; ++ch) {
        const int rec = channelOffset(ch);
        putF(img, rec + outputEnable, 1.0f);
        for (int src = 0; src < 2; ++src) {
            for (int in = 0; in < routedInputs; ++in) {
                // Routing is diagonal: the input that matches the channel gets level 0 and flag 1,
                // and every other input gets -40 and flag 0. A channel numbered at or above
                // routedInputs has no routed input.
                putF(img, mixOffset(ch, src, in, false), in == ch ? 0.0f : -40.0f);
                putF(img, mixOffset(ch, src, in, true), in == ch ? 1.0f : 0.0f);
            }
        }
        // For each of sources 2..6, even channels take the left side of the pair and odd channels
        // the right.
        const bool even = ch % 2 == 0;
        for (int src = 2; src <= 6; ++src) {
            const int p = pairOffset(ch, src);
            putF(img, p, even ? -15.0f : -40.0f);
            putF(img, p + 4, even ? -40.0f : -15.0f);
            putF(img, p + 8, even ? 1.0f : 0.0f);
            putF(img, p + 12, even ? 0.0f : 1.0f);
        }
        // Only channels 0..5 get a non-zero speaker type from kSpeakerDefaults.
        putU(img, rec + speakerType, ch < 6 ? quint32(kSpeakerDefaults[ch]) : 0u);
        // Slots 0..30 are bands at the kThirdOctave frequencies. Slots 31 and 32 are set to 20 Hz
        // and 20000 Hz with their own gain, Q and type values.
        for (int slot = 0; slot < 33; ++slot) {
            const int b = bandOffset(ch, slot);
            if (slot < 31) {
                putF(img, b, 1.0f);
                putF(img, b + 4, kThirdOctave[slot]);
                putF(img, b + 8, 0.0f);
                putF(img, b + 12, 5.8f);
                putF(img, b + 16, 0.0f);
            } else {
                putF(img, b, 0.0f);
                putF(img, b + 4, slot == 31 ? 20.0f : 20000.0f);
                putF(img, b + 8, -6.0f);
                putF(img, b + 12, 0.7071067690849304f);
                putF(img, b + 16, slot == 31 ? 3.0f : 4.0f);
            }
        }
    }
    // These are image offsets. On 16x16, dbProductCode 96 lands at 16452 + 96 = 16548.
    putF(img, deviceField(dbSourceSwitch), 1.0f);
    putF(img, deviceField(dbMainSwitch), 1.0f);
    putU(img, deviceField(dbProductCode), productCode);
    putU(img, deviceField(dbFirmwareVersion), firmwareVersion);
    return img;
}

QByteArray standinDefaultSubMixBlock()
{
    // The block is 208 bytes, which is 52 words.
    QByteArray b(208, '\0');
    using StandinPacket::setWord;
    using StandinPacket::setWordF;
    setWord(b, 2, 2);          // sub channel
    setWordF(b, 9, -100.0f);
    setWordF(b, 10, 50.0f);
    setWordF(b, 11, 50.0f);
    const float freqs[5] = { 70, 100, 600, 1000, 8000 };
    for (int f = 0; f < 7; ++f) {
        // Seven groups of five words start at word 17. The last group, f = 6, starts at word 47
        // and ends at word 51, the final word of the block.
        const int w = 17 + 5 * f;
        setWordF(b, w, 1.0f);
        if (f < 5) {
            setWordF(b, w + 1, freqs[f]);
            setWordF(b, w + 2, 0.0f);
            setWordF(b, w + 3, 3.0f);
            setWordF(b, w + 4, 0.0f);
        } else {
            setWordF(b, w + 1, f == 5 ? 20.0f : 20000.0f);
            setWordF(b, w + 2, -3.0f);
            setWordF(b, w + 3, 0.707f);
            setWordF(b, w + 4, f == 5 ? 3.0f : 4.0f);
        }
    }
    return b;
}

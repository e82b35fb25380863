#include "protocol/imagelayout.h"

int ImageLayout::band(int chn, int slot) const { return record(chn) + bands + BandRecord::Size * slot; }

int ImageLayout::mixArray(int src, bool flag) const
{
    if (src == 0)
        return flag ? src0Flag : src0Level;
    return flag ? src1Flag : src1Level;
}

int ImageLayout::pair(int src) const { return pairBlock + PairBlock::Size * (src - PairBlock::FirstSource); }

const ImageLayout& ImageLayout::i16o16()
{
    static const ImageLayout l = {
        16,    // channels
        1028,  // recordSize
        16,    // mixInputs
        16,    // maxInputs
        16,    // defaultInputs
        24, 88, 152, 216,
        280,   // pair blocks of sources 2..6
        360, 364,
        368,
        16452, // sceneSize
        16556, // imageSize
        15,    // relays
        16, 76, 80, 84, 88, 92, 96, 100,
        0xCC00B101u,
    };
    return l;
}

// The 8x12 family: no reserved word after the channel head, 14-entry mix arrays of which
// inputs 0..7 get the diagonal defaults, eight relays and a 96-byte device block whose
// product code defaults to 0.
const ImageLayout& ImageLayout::i8o12()
{
    static const ImageLayout l = {
        12,    // channels
        992,   // recordSize
        14,    // mixInputs
        14,    // maxInputs
        8,     // defaultInputs
        20, 76, 132, 188,
        244,   // pair blocks of sources 2..6
        324, 328,
        332,
        11908, // sceneSize
        12004, // imageSize
        8,     // relays
        16, 68, 72, 76, 80, 84, 88, 92,
        0u,
    };
    return l;
}

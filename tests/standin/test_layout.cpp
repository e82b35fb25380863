// Default images against the tables of the amplifier's layout, with absolute offsets
// written out here rather than taken from the stand-in's own layout code.
#include "standin/standinamp.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

float f32(const QByteArray& b, int off)
{
    float f;
    std::memcpy(&f, b.constData() + off, 4);
    return f;
}

quint32 u32(const QByteArray& b, int off)
{
    return StandinPacket::word(b.mid(off, 4), 0);
}

} // namespace

TEST(StandinLayout, Defaults16x16)
{
    StandinAmp amp(StandinConfig::for16x16());
    const QByteArray img = amp.image();
    ASSERT_EQ(img.size(), 16556);

    // output 1: record at 1028
    EXPECT_EQ(f32(img, 1028 + 12), 1.0f);            // output enabled
    EXPECT_EQ(f32(img, 1028 + 24 + 4 * 1), 0.0f);    // source 0 level of input 1
    EXPECT_EQ(f32(img, 1028 + 24 + 4 * 0), -40.0f);
    EXPECT_EQ(f32(img, 1028 + 88 + 4 * 1), 1.0f);    // source 0 routing of input 1
    EXPECT_EQ(f32(img, 1028 + 216 + 4 * 15), 0.0f);  // source 1 routing of input 15
    EXPECT_EQ(f32(img, 1028 + 152 + 4 * 15), -40.0f);
    // pair blocks of an odd output: right input routed
    EXPECT_EQ(f32(img, 1028 + 296), -40.0f);
    EXPECT_EQ(f32(img, 1028 + 296 + 4), -15.0f);
    EXPECT_EQ(f32(img, 1028 + 296 + 12), 1.0f);
    // the unused pair blocks 5 and 6 get defaults too; output 0 is even
    EXPECT_EQ(f32(img, 344), -15.0f);
    EXPECT_EQ(f32(img, 344 + 8), 1.0f);
    // speaker types
    EXPECT_EQ(u32(img, 4 * 1028 + 360), 19u);
    EXPECT_EQ(u32(img, 5 * 1028 + 360), 20u);
    EXPECT_EQ(u32(img, 6 * 1028 + 360), 0u);
    // band slots of output 15
    const int r15 = 15 * 1028;
    EXPECT_EQ(f32(img, r15 + 368 + 20 * 0 + 4), 20.0f);
    EXPECT_EQ(f32(img, r15 + 368 + 20 * 12 + 4), 315.0f);
    EXPECT_EQ(f32(img, r15 + 368 + 20 * 30 + 4), 20000.0f);
    EXPECT_EQ(f32(img, r15 + 368 + 20 * 30 + 12), 5.8f);
    EXPECT_EQ(f32(img, r15 + 368 + 20 * 31), 0.0f);
    EXPECT_EQ(f32(img, r15 + 368 + 20 * 31 + 8), -6.0f);
    EXPECT_EQ(f32(img, r15 + 368 + 20 * 31 + 12), 0.7071067690849304f);
    EXPECT_EQ(f32(img, r15 + 368 + 20 * 31 + 16), 3.0f);
    EXPECT_EQ(f32(img, r15 + 368 + 20 * 32 + 4), 20000.0f);
    EXPECT_EQ(f32(img, r15 + 368 + 20 * 32 + 16), 4.0f);
    EXPECT_EQ(u32(img, 16448), 0u);                  // reserved word after the records
    // device block
    EXPECT_EQ(f32(img, 16460), 1.0f);
    EXPECT_EQ(f32(img, 16464), 1.0f);
    EXPECT_EQ(u32(img, 16548), 0xCC00B101u);
    EXPECT_EQ(u32(img, 16552), 0x20180104u);
}

TEST(StandinLayout, Defaults8x12)
{
    StandinAmp amp(StandinConfig::for8x12(0x0101));
    const QByteArray img = amp.image();
    ASSERT_EQ(img.size(), 12004);

    // output 2 at 1984: input 2 routed at level 0 in source 0 and 1
    EXPECT_EQ(f32(img, 1984 + 20 + 8), 0.0f);
    EXPECT_EQ(f32(img, 1984 + 76 + 8), 1.0f);
    EXPECT_EQ(f32(img, 1984 + 132 + 8), 0.0f);
    EXPECT_EQ(f32(img, 1984 + 188 + 8), 1.0f);
    EXPECT_EQ(f32(img, 1984 + 20 + 4), -40.0f);
    // output 9: no input of its number among 0..7; inputs 8..13 stay 0
    const int r9 = 9 * 992;
    EXPECT_EQ(f32(img, r9 + 20 + 4 * 7), -40.0f);
    EXPECT_EQ(f32(img, r9 + 20 + 4 * 9), 0.0f);
    EXPECT_EQ(f32(img, r9 + 76 + 4 * 9), 0.0f);
    // pair block of source 4 on output 9 (odd), speaker types, bands
    EXPECT_EQ(f32(img, r9 + 276 + 4), -15.0f);
    EXPECT_EQ(f32(img, r9 + 276 + 12), 1.0f);
    EXPECT_EQ(u32(img, 0 * 992 + 324), 3u);
    EXPECT_EQ(u32(img, 3 * 992 + 324), 2u);
    EXPECT_EQ(f32(img, r9 + 332 + 20 * 17 + 4), 1000.0f);
    EXPECT_EQ(f32(img, r9 + 332 + 20 * 32 + 8), -6.0f);
    // device block at 11908
    EXPECT_EQ(f32(img, 11908 + 8), 1.0f);
    EXPECT_EQ(u32(img, 11908 + 88), 0x6800BB31u);
    EXPECT_EQ(u32(img, 11908 + 92), 0x20180104u);
    EXPECT_EQ(amp.scene(0), img.left(11908));
}

TEST(StandinLayout, SubMixDefaults)
{
    StandinAmp amp;
    const QByteArray b = amp.subMixBlock();
    ASSERT_EQ(b.size(), 208);
    EXPECT_EQ(StandinPacket::word(b, 2), 2u);          // sub channel
    EXPECT_EQ(StandinPacket::wordF(b, 9), -100.0f);
    EXPECT_EQ(StandinPacket::wordF(b, 18), 70.0f);     // mic band 0 frequency
    EXPECT_EQ(StandinPacket::wordF(b, 17 + 5 * 4 + 1), 8000.0f);
    EXPECT_EQ(StandinPacket::wordF(b, 17 + 5 * 5 + 3), 0.707f);
    EXPECT_EQ(StandinPacket::wordF(b, 17 + 5 * 6 + 1), 20000.0f);
    EXPECT_EQ(StandinPacket::wordF(b, 51), 4.0f);      // low-pass type, the last word
}

/*
 * Tests ParamImage, the byte image of a 16x16 amplifier's parameters. It covers the default layout
 * and setters that store a value and return an edit (command and payload), or nothing when the
 * value is equal or out of range. Further tests cover count sources that limit the live outputs,
 * inputs and relays, bypass and pair-source rules, tolerant reads of impossible stored values, and
 * unsynced marks that let a failed edit go out again. ImageProbe turns each setter into a void
 * call so the shared setter table can drive it.
 */
#include "bytes.h"
#include "settercases.h"

#include "device/paramimage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Bytes;

namespace {

// Captures what a setter of the pure image returns, so the shared setter table can drive it.
struct ImageProbe
{
    ParamImage img{ImageLayout::i16o16()};
    // Stays empty when the setter returned nothing; the table test asserts that each case produced
    // an edit.
    std::optional<ImageEdit> last;

    void setMainVolume(double a, double b, bool c, bool d) { last = img.setMainVolume(a, b, c, d); }
    void setSourceVolume(double a, double b, bool c, bool d) { last = img.setSourceVolume(a, b, c, d); }
    void setChnVolume(int c, double v, bool e) { last = img.setChnVolume(c, v, e); }
    void setChnDelay(int c, double d) { last = img.setChnDelay(c, d); }
    void setChnPhase(int c, double p) { last = img.setChnPhase(c, p); }
    void setChnBypass(int c, bool b) { last = img.setChnBypass(c, b); }
    void setInputVolume(int o, int i, double l) { last = img.setInputVolume(o, i, l); }
    void setRelayMask(int m) { last = img.setRelayMask(m); }
    void setInputEnableMask(int o, int m) { last = img.setInputEnableMask(o, m); }
    void setEQEnabled(int c, int b, double v) { last = img.setEQEnabled(c, b, v); }
    void setEQFilterType(int c, int b, int t) { last = img.setEQFilterType(c, b, t); }
    void setEQBand(int c, int b, int f, double g, double q, int e, bool s) { last = img.setEQBand(c, b, f, g, q, e, s); }
    void setSpeakerType(int c, int t, int x) { last = img.setSpeakerType(c, t, x); }
    void setSource(int s) { last = img.setSource(s); }
    void setDefaultScene(int p) { last = img.setDefaultScene(p); }
    void setSourcePriority(int p) { last = img.setSourcePriority(p); }
    void setRemoteTime(int ms) { last = img.setRemoteTime(ms); }
};

} // namespace

TEST(ParamImage, DefaultsSitAtTheAmplifiersOffsets)
{
    const ParamImage img(ImageLayout::i16o16());
    const QByteArray& b = img.bytes();
    // A fresh image is 16556 bytes and equals flat().
    ASSERT_EQ(b.size(), 16556);
    EXPECT_EQ(b, img.flat());
    // EQ slots are 20 bytes apart: slot 0 starts at 368 and slot 31 at 988, as 368 + 31 * 20
    // gives.
    const struct { int off; Word w; } cases[] = {
        {1028, F{0}},     {1040, F{1}},    {1044, F{0}},           // output 1: volume, enabled, bypass
        {1052, F{-40}},   {1056, F{0}},    {1120, F{1}}, {1124, F{0}}, // source 0 level/routing
        {1184, F{0}},     {1248, F{1}},                             // source 1
        {1308, F{-40}},   {1312, F{-15}},  {1316, F{0}}, {1320, F{1}}, // source 2 pair, odd output
        {344, F{-15}},    {348, F{-40}},   {352, F{1}},  {356, F{0}},  // source 6 pair, even output
        {4472, I{19}},    {5500, I{20}},   {6528, I{0}},  {360, I{3}},  // speaker types
        {368, F{1}},      {372, F{20}},    {376, F{0}},  {380, F{5.8f}}, {384, F{0}}, // slot 0
        {972, F{20000}},  {988, F{0}},     {992, F{20}}, {996, F{-6}},
        {1000, F{0.7071067690849304f}},    {1004, F{3}},              // slot 31
        {1012, F{20000}}, {1024, F{4}},    {16444, F{4}}, {16448, I{0}},
        {16460, F{1}},    {16464, F{1}},   {16548, I{qint32(0xCC00B101u)}}, {16552, I{0x20180104}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(imageHolds(b, c.off, c.w)) << "offset " << c.off;
    EXPECT_EQ(img.getEQFrequency(15, 32), 20000);
    EXPECT_EQ(img.getSpeakerType(1), 4);
}

TEST(ParamImage, EverySetterBuildsItsPayloadAndStoresTheValue)
{
    // Each case calls one setter on a fresh probe, then checks the returned command, the payload
    // as hex, and every word the case expects in the image.
    for (const auto& c : i16o16SetterCases<ImageProbe>()) {
        SCOPED_TRACE(c.name.toStdString());
        ImageProbe p;
        c.call(p);
        ASSERT_TRUE(p.last.has_value());
        EXPECT_EQ(p.last->cmd, c.cmd);
        EXPECT_EQ(p.last->payload.toHex(), c.payload.toHex());
        for (const auto& [off, w] : c.image)
            EXPECT_TRUE(imageHolds(p.img.bytes(), off, w)) << "offset " << off;
    }
}

TEST(ParamImage, EqualValuesAndOutOfRangeCallsSendNothing)
{
    ParamImage img(ImageLayout::i16o16());
    const QByteArray before = img.bytes();
    // Each call below either repeats a default value or passes a NaN volume or a channel, band,
    // source, scene, priority, time or input outside its range; all return nothing, and the final
    // comparison shows that no byte moved.
    EXPECT_FALSE(img.setMainVolume(0, 0, true, true));
    EXPECT_FALSE(img.setSourceVolume(0, 0, true, true));
    EXPECT_FALSE(img.setChnVolume(0, 0.0, true));
    EXPECT_FALSE(img.setChnDelay(1, 0.0));
    EXPECT_FALSE(img.setChnPhase(1, 0.0));
    EXPECT_FALSE(img.setChnBypass(1, false));
    EXPECT_FALSE(img.setInputVolume(0, 0, 0.0));
    EXPECT_FALSE(img.setChnVolume(16, -3.0, true));
    EXPECT_FALSE(img.setChnVolume(-1, -3.0, true));
    EXPECT_FALSE(img.setChnVolume(0, std::nan(""), true));
    EXPECT_FALSE(img.setEQBand(0, 33, 100, 0, 1, 1, true));
    EXPECT_FALSE(img.setEQEnabled(0, -1, 1));
    EXPECT_FALSE(img.setSource(5));
    EXPECT_FALSE(img.setDefaultScene(10));
    EXPECT_FALSE(img.setSourcePriority(-1));
    EXPECT_FALSE(img.setRemoteTime(-1));
    EXPECT_FALSE(img.setInputVolume(0, 16, -3.0));
    EXPECT_EQ(img.bytes(), before);

    // Changing only the enable flag sends the full record.
    auto e = img.setChnVolume(0, 0.0, false);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->payload, words({I{0}, F{0}, F{0}, F{0}, F{0}, F{0}}));
}

TEST(ParamImage, CountsFromTheManagerAreClampedToTheFamily)
{
    ParamImage img(ImageLayout::i16o16());
    int outputs = 200, inputs = 99;
    // The count sources are lambdas read on each call, so the later changes to outputs and inputs
    // take effect without calling setCountSources again; 200 and 99 read back as 16.
    img.setCountSources([&] { return outputs; }, [&] { return inputs; });
    EXPECT_EQ(img.outputCount(), 16);
    EXPECT_EQ(img.inputCount(), 16);
    EXPECT_FALSE(img.setChnVolume(16, -1.0, true));
    EXPECT_EQ(img.getRelayMask(), 0);
    img.setRelayMask(-1);
    EXPECT_EQ(img.getRelayMask(), 0x7FFF); // 15 relays at most

    // With 4 outputs, channel 4 is refused and channel 3 accepted; with 2 inputs, input 2 reads
    // 0.0 and the relay mask reads 0x3.
    outputs = 4;
    inputs = 2;
    EXPECT_FALSE(img.setChnVolume(4, -1.0, true));
    EXPECT_TRUE(img.setChnVolume(3, -1.0, true));
    EXPECT_EQ(img.getInputVolume(0, 2, 0), 0.0);       // input beyond the count
    EXPECT_EQ(img.getInputVolume(0, 1, 0), -40.0);
    EXPECT_FALSE(img.isRelayOn(2));
    EXPECT_EQ(img.getRelayMask(), 0x3);
}

TEST(ParamImage, BypassReadsTheFlatImageForEqBandsOnly)
{
    ParamImage img(ImageLayout::i16o16());
    img.setEQBand(0, 0, 40, 6.0, 2.0, 0, false);
    img.setEQBand(0, 31, 80, -3.0, 1.0, 2, false);
    img.setChnBypass(0, true);
    // While bypassed, slots 0..30 read gain, frequency and Q from the flat image (here 0, 20 and
    // 5.8), not the values set above.
    EXPECT_EQ(img.getEQGain(0, 0), 0.0);
    EXPECT_EQ(img.getEQFrequency(0, 0), 20);
    EXPECT_FLOAT_EQ(img.getEQQValue(0, 0), 5.8f);
    EXPECT_EQ(img.getEQEnabled(0, 0), 0.0);      // enable value always from the image
    EXPECT_EQ(img.getEQGain(0, 31), -3.0);       // crossover slots are not bypassed
    EXPECT_EQ(img.getEQFrequency(0, 31), 80);

    // While bypassed, edits of slots 0..30 are ignored; slot 31 still works.
    EXPECT_FALSE(img.setEQBand(0, 5, 1000, 3.0, 1.0, 1, true));
    // 368 + 100 is slot 5 at 20 bytes per slot; its word at +8 keeps its default 0, so the refused
    // edit stored nothing.
    EXPECT_EQ(Bytes::f32At(img.bytes(), 368 + 100 + 8), 0.0f);
    auto hp = img.setEQBand(0, 31, 90, -3.0, 1.0, 2, true);
    ASSERT_TRUE(hp);
    EXPECT_EQ(hp->cmd, CmdHighPass);
    img.setChnBypass(0, false);
    // Lifting the bypass shows the 6.0 gain stored before it, so bypass hides EQ values without
    // losing them.
    EXPECT_EQ(img.getEQGain(0, 0), 6.0);
}

TEST(ParamImage, FilterTypeOfAnEqBandIsSentEnabled)
{
    ParamImage img(ImageLayout::i16o16());
    img.setEQEnabled(0, 3, 0.0);
    // Band 3 was disabled, but the filter-type edit carries enable 1.0 at payload byte 16 and the
    // type at byte 32, and the image follows.
    auto e = img.setEQFilterType(0, 3, 2);
    ASSERT_TRUE(e);
    EXPECT_EQ(f32At(e->payload, 16), 1.0f);
    EXPECT_EQ(f32At(e->payload, 32), 2.0f);
    EXPECT_EQ(img.getEQEnabled(0, 3), 1.0);  // as the amplifier has it now
    EXPECT_EQ(img.getEQFilterType(0, 3), 2);
}

TEST(ParamImage, PairSourceMixRules)
{
    ParamImage img(ImageLayout::i16o16());
    img.setSource(3);
    // Source 3 mixes a pair, and even input 2 is its left side, so the level lands at offset 296
    // and the payload ends with the source number 3.
    auto e = img.setInputVolume(0, 2, -10.0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->payload, words({I{0}, I{0}, I{2}, F{-10}, I{0}, I{3}}));
    EXPECT_EQ(f32At(img.bytes(), 296), -10.0f);       // left level of the source 3 pair
    EXPECT_EQ(img.getInputVolume(0, 2), -10.0);
    EXPECT_EQ(img.getInputVolume(0, 0, 3), -10.0);    // getters read left for any even input
    EXPECT_FALSE(img.setInputVolume(0, 4, -10.0));    // input 4 is not source 3's
    EXPECT_FALSE(img.setInputVolume(0, 2, -10.0));    // equal: nothing

    // The mask is applied to the pair's two flags: on output 0 it clears the left flag and sets
    // the right one.
    auto m = img.setInputEnableMask(0, 0x80);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->payload, words({I{0}, I{0x80}, I{0}, I{0}, I{0}, I{3}}));
    EXPECT_EQ(f32At(img.bytes(), 304), 0.0f);         // left flag cleared (was 1 on output 0)
    EXPECT_EQ(f32At(img.bytes(), 308), 1.0f);         // right flag set
    EXPECT_FALSE(img.isInputEnabled(0, 2));
    EXPECT_TRUE(img.isInputEnabled(0, 3));
}

TEST(ParamImage, StoredValuesOutsideTheirRangesAreReadSafely)
{
    ParamImage img(ImageLayout::i16o16());
    QByteArray b = img.bytes();
    // A source of 7, a default scene of 12, a NaN frequency, and an infinite and a huge negative
    // filter type are written into bytes that replaceImage still accepts.
    putI32(b, 16536, 7);                                   // current source
    putI32(b, 16540, 12);                                  // default scene
    putF32(b, 368 + 4, std::numeric_limits<float>::quiet_NaN());
    putF32(b, 368 + 16, std::numeric_limits<float>::infinity());
    putF32(b, 388 + 16, -1e30f);
    ASSERT_TRUE(img.replaceImage(b));
    // Reads fall back: source 1, default scene 0 with storedDefaultScene -1, frequency 0, and
    // filter types saturated to the int limits.
    EXPECT_EQ(img.getSource(), 1);
    EXPECT_EQ(img.getDefaultScene(), 0);
    EXPECT_EQ(img.storedDefaultScene(), -1);
    EXPECT_EQ(img.getEQFrequency(0, 0), 0);
    EXPECT_EQ(img.getEQFilterType(0, 0), std::numeric_limits<int>::max());
    EXPECT_EQ(img.getEQFilterType(0, 1), std::numeric_limits<int>::min());
    // Mix operations with an impossible current source do nothing.
    EXPECT_FALSE(img.setInputVolume(0, 0, -3.0));
    EXPECT_FALSE(img.setInputEnableMask(0, 1));
    EXPECT_EQ(img.getInputVolume(0, 0), 0.0);

    // An image one byte short of 16556 is refused, as is a 103-byte device block.
    EXPECT_FALSE(img.replaceImage(b.left(16555)));
    EXPECT_FALSE(img.replaceDeviceBlock(QByteArray(103, '\0')));
}

TEST(ParamImage, AFailedSendMakesTheNextEqualEditGoOut)
{
    ParamImage img(ImageLayout::i16o16());
    auto e = img.setChnVolume(1, -6.0, true);
    ASSERT_TRUE(e);
    // An equal edit is dropped; after markUnsynced the next edit on the same record goes out once,
    // even an unchanged delay, while channel 2 is unaffected.
    EXPECT_FALSE(img.setChnVolume(1, -6.0, true));
    img.markUnsynced(e->cmd, e->payload);
    EXPECT_FALSE(img.setChnVolume(2, 0.0, true));  // other channels are not affected
    EXPECT_TRUE(img.setChnDelay(1, 0.0));           // same record: goes out once
    EXPECT_FALSE(img.setChnDelay(1, 0.0));

    img.setSource(1);
    auto iv = img.setInputVolume(0, 5, -3.0);
    ASSERT_TRUE(iv);
    img.markUnsynced(iv->cmd, iv->payload);
    EXPECT_TRUE(img.setInputVolume(0, 5, -3.0));

    auto mv = img.setMainVolume(-1, 0, true, true);
    img.markUnsynced(mv->cmd, mv->payload);
    // replaceImage with the current bytes clears the unsynced mark, so the equal main volume is
    // dropped again.
    ASSERT_TRUE(img.replaceImage(img.bytes()));      // a reload brings the truth back
    EXPECT_FALSE(img.setMainVolume(-1, 0, true, true));
}

TEST(ParamImage, ScenePresenceAndDefault)
{
    ParamImage img(ImageLayout::i16o16());
    // Scene indices 10 and -1 are ignored; bits 1 and 9 give 0x202, and scenePresence lists 10
    // scenes.
    img.setPresenceBit(1, true);
    img.setPresenceBit(9, true);
    img.setPresenceBit(10, true);
    img.setPresenceBit(-1, true);
    EXPECT_EQ(img.presenceMask(), 0x202u);
    const QList<bool> p = img.scenePresence();
    ASSERT_EQ(p.size(), 10);
    EXPECT_TRUE(p[1]);
    EXPECT_TRUE(p[9]);
    EXPECT_FALSE(p[0]);
    img.setPresenceBit(1, false);
    EXPECT_EQ(img.presenceMask(), 0x200u);
}

/*
 * Checks the 8x12 parameter image in three ways. First, the default image's words against offsets
 * written out by hand. Second, each live setter's command, payload and landing offsets, in both
 * the program's and the amplifier's copy of the image. Third, the limits and the pair-source and
 * bypass rules that make a call send nothing. The setter table is consumed by one fixture test,
 * which runs it in order on a single loaded device and then reloads to show that the edits reached
 * the amplifier.
 */
#include "fixture8x12.h"

#include "device/settercases.h"

#include "core/qeventwaiter.h"

#include <cmath>

using namespace Bytes;

namespace {

// Band 31's default Q word, both in the default image and in the setEQFilterType payload, where
// the band's other current values travel along.
constexpr float kQ = 0.7071067690849304f;

// Every live setter of the 8x12 image, from the default image with source 0: the command and
// payload it must send and where the value must land. Offsets are written out from the
// amplifier's 8x12 layout (records of 992 bytes, mix arrays at 20/76/132/188, speaker type at
// 324, band slots at 332, device block at 11908), independently of the device code.
std::vector<SetterCase<I8O12Param>> setterCases()
{
    // The cases run in order on one device, and each touches fields no earlier case changed, so
    // the untouched words of each payload are still defaults. Worked offsets: output n's record
    // starts at n*992, so setChnDelay(3) lands at 2976+4=2980. Band b's 20-byte slot starts at
    // 332+b*20, so setEQFilterType(1,31) writes at 992+332+620+16=1960.
    return {
        {"setMainVolume", [](I8O12Param& t) { t.setMainVolume(-3.0, -6.0, true, false); }, 0x20000002,
         words({F{-3}, F{-6}, F{1}, F{0}}), {{11908, F{-3}}, {11912, F{-6}}, {11916, F{1}}, {11920, F{0}}}},
        {"setSourceVolume", [](I8O12Param& t) { t.setSourceVolume(-1.0, 0.0, false, true); }, 0x2000001F,
         words({F{-1}, F{0}, F{0}, F{1}}), {{11908, F{-1}}, {11916, F{0}}, {11920, F{1}}}},
        {"setChnVolume", [](I8O12Param& t) { t.setChnVolume(2, -10.0, false); }, 0x20000009,
         words({I{2}, F{-10}, F{0}, F{0}, F{0}, F{0}}), {{1984, F{-10}}, {1996, F{0}}}},
        {"setChnDelay", [](I8O12Param& t) { t.setChnDelay(3, 2.5); }, 0x20000009,
         words({I{3}, F{0}, F{2.5}, F{0}, F{1}, F{0}}), {{2980, F{2.5}}}},
        {"setChnPhase", [](I8O12Param& t) { t.setChnPhase(4, 180.0); }, 0x20000009,
         words({I{4}, F{0}, F{0}, F{180}, F{1}, F{0}}), {{3976, F{180}}}},
        {"setChnBypass", [](I8O12Param& t) { t.setChnBypass(11, true); }, 0x20000009,
         words({I{11}, F{0}, F{0}, F{0}, F{1}, F{1}}), {{10928, F{1}}}},
        {"setInputVolume", [](I8O12Param& t) { t.setInputVolume(1, 3, -12.0); }, 0x20000004,
         words({I{1}, I{0}, I{3}, F{-12}, I{0}, I{0}}), {{1024, F{-12}}}},
        {"setInputVolume last level entry", [](I8O12Param& t) { t.setInputVolume(0, 13, -5.0); }, 0x20000004,
         words({I{0}, I{0}, I{13}, F{-5}, I{0}, I{0}}), {{72, F{-5}}, {76, F{1}}}},
        {"setRelayMask", [](I8O12Param& t) { t.setRelayMask(0x185); }, 0x20000019, words({I{0x185}}),
         {{11924, F{1}}, {11928, F{0}}, {11932, F{1}}, {11952, F{1}}, {11956, I{0}}}},
        {"setInputEnableMask", [](I8O12Param& t) { t.setInputEnableMask(2, 0x6); }, 0x20000003,
         words({I{2}, I{6}, I{0}, I{0}, I{0}, I{0}}), {{2060, F{0}}, {2064, F{1}}, {2068, F{1}}, {2072, F{0}}}},
        {"setEQEnabled", [](I8O12Param& t) { t.setEQEnabled(0, 4, 0.0); }, 0x20000005,
         words({I{0}, I{4}, I{0}, I{0}, F{0}, F{50}, F{0}, F{5.8f}, F{0}}, 48), {{412, F{0}}}},
        {"setEQFilterType", [](I8O12Param& t) { t.setEQFilterType(1, 31, 2); }, 0x20000006,
         words({I{1}, I{31}, I{0}, I{0}, F{0}, F{20}, F{-6}, F{kQ}, F{2}}, 48), {{1960, F{2}}}},
        {"setEQBand lowpass", [](I8O12Param& t) { t.setEQBand(2, 32, 15000, -12.0, 0.5, 3, true); }, 0x20000007,
         words({I{2}, I{32}, I{0}, I{0}, F{3}, F{15000}, F{-12}, F{0.5}, F{4}}, 48),
         {{2956, F{3}}, {2960, F{15000}}, {2964, F{-12}}, {2968, F{0.5}}, {2972, F{4}}}},
        {"setEQBand peaking", [](I8O12Param& t) { t.setEQBand(0, 10, 1200, 4.5, 2.0, 1, true); }, 0x20000005,
         words({I{0}, I{10}, I{0}, I{0}, F{1}, F{1200}, F{4.5}, F{2}, F{0}}, 48),
         {{536, F{1200}}, {540, F{4.5}}, {544, F{2}}}},
        {"setSpeakerType", [](I8O12Param& t) { t.setSpeakerType(7, 5, 2); }, 0x2000001B, words({I{7}, I{5}, I{2}}),
         {{7268, I{5}}, {7272, I{2}}}},
        {"setSource", [](I8O12Param& t) { t.setSource(2); }, 0x2000001A, words({I{2}}), {{11984, I{2}}}},
        {"setDefaultScene", [](I8O12Param& t) { t.setDefaultScene(4); }, 0x1712005A, words({I{4}}), {{11988, I{4}}}},
        {"setSourcePriority", [](I8O12Param& t) { t.setSourcePriority(3); }, 0x20000020, words({I{3}}), {{11980, I{3}}}},
        {"setRemoteTime", [](I8O12Param& t) { t.setRemoteTime(5000); }, 0x20000025, words({I{5000}}), {{11976, I{5000}}}},
    };
}

} // namespace

TEST(Image8x12, DefaultsSitAtTheAmplifiersOffsets)
{
    // A freshly built image needs no device; it must fill 12004 bytes and equal flat().
    const ParamImage img(ImageLayout::i8o12());
    const QByteArray& b = img.bytes();
    ASSERT_EQ(b.size(), 12004);
    EXPECT_EQ(b, img.flat());
    // Output 1's record starts at 992, with volume, enabled and bypass at +0, +12 and +16. Level
    // entries start at +20 and routing entries at +76, four bytes each, so entry 7 is at +48 or
    // +104. Output 11 has no own input among the eight, so entry 0 stays -40 and unrouted. Band
    // slot 32 ends at 332+33*20=992, where the next record begins.
    const struct { int off; Word w; } cases[] = {
        {992, F{0}},     {1004, F{1}},    {1008, F{0}},                  // output 1: volume, enabled, bypass
        {1012, F{-40}},  {1016, F{0}},    {1040, F{-40}}, {1044, I{0}},  // source 0 levels: 0, 1, 7, 8
        {1068, F{0}},    {1072, F{1}},    {1096, F{0}},   {1100, I{0}},  // source 0 routing: 0, 1, 7, 8
        {1128, F{0}},    {1184, F{1}},                                   // source 1 level/routing of input 1
        {10932, F{-40}}, {10960, F{-40}}, {10964, I{0}},  {11016, F{0}}, // output 11: no own input
        {1236, F{-40}},  {1240, F{-15}},  {1244, F{0}},   {1248, F{1}},  // source 2 pair, odd output
        {308, F{-15}},   {312, F{-40}},   {316, F{1}},    {320, F{0}},   // source 6 pair, even output
        {324, I{3}},     {1316, I{4}},    {1984 + 324, I{1}}, {3968 + 324, I{19}}, {4960 + 324, I{20}},
        {5952 + 324, I{0}}, {328, I{0}},                                  // speaker types and extra
        {332, F{1}},     {336, F{20}},    {340, F{0}},    {344, F{5.8f}}, {348, F{0}}, // slot 0
        {936, F{20000}}, {952, F{0}},     {956, F{20}},   {960, F{-6}},   {964, F{kQ}}, {968, F{3}}, // 30, 31
        {976, F{20000}}, {988, F{4}},     {11888, F{20000}}, {11900, F{4}}, {11904, I{0}},  // 32, reserved
        {11916, F{1}},   {11920, F{1}},   {11924, F{0}},  {11996, I{0}},  {12000, I{0x20180104}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(imageHolds(b, c.off, c.w)) << "offset " << c.off;
    // The image's last two words carry the product code and the version word, and the accessors
    // read them back.
    EXPECT_EQ(img.productCode(), 0u);
    EXPECT_EQ(img.firmwareVersion(), 0x20180104u);
}

TEST_F(Fixture8x12, EverySetterReachesTheAmplifierAndSurvivesAReload)
{
    start();
    for (const auto& c : setterCases()) {
        SCOPED_TRACE(c.name.toStdString());
        // Counting per command shows that each call produced exactly one request of its own
        // command.
        const int before = amp->requestCount(c.cmd);
        c.call(*dev);
        ASSERT_TRUE(settle());
        ASSERT_EQ(amp->requestCount(c.cmd), before + 1);
        QByteArray expected = c.payload;
        // Payloads travel as 48 bytes and the table lists only the meaningful words, so the rest
        // is padded with zeros before comparing.
        expected.append(QByteArray(48 - expected.size(), '\0'));
        EXPECT_EQ(amp->lastPayload(c.cmd).toHex(), expected.toHex());
        for (const auto& [off, w] : c.image) {
            EXPECT_TRUE(imageHolds(dev->image().bytes(), off, w)) << "program image, offset " << off;
            EXPECT_TRUE(imageHolds(amp->image(), off, w)) << "amplifier image, offset " << off;
        }
    }
    EXPECT_EQ(amp->rejectedRequests(), 0);
    const QByteArray edited = dev->image().bytes();
    // A reload replaces the program's image with the amplifier's, so equality here proves every
    // edit was stored on the amplifier, not only locally.
    dev->loadDspConfigs();
    ASSERT_TRUE(waitLoad());
    EXPECT_EQ(dev->image().bytes(), edited);
    EXPECT_EQ(dev->getChnVolume(2), -10.0);
    EXPECT_EQ(dev->getEQFrequency(2, 32), 15000);
    EXPECT_EQ(dev->getSpeakerType(7), 5);
    // setRelayMask(0x185) sets bits 0, 2, 7 and 8; only eight relay flags exist, so bit 8 is
    // dropped and 0x85 reads back.
    EXPECT_EQ(dev->getRelayMask(), 0x85);  // eight relays
}

TEST_F(Fixture8x12, TheFamilysLimitsBoundEveryCall)
{
    start();
    ASSERT_EQ(manager->outputCount(), 12);
    ASSERT_EQ(manager->firstInputCount(), 8);
    const QByteArray before = dev->image().bytes();
    // Requests are counted from this mark so that the loading traffic is ignored.
    const size_t mark = amp->requestLog().size();
    dev->setChnVolume(12, -3.0, true);          // thirteenth output
    dev->setChnDelay(-1, 1.0);
    dev->setInputVolume(0, 14, -3.0);           // beyond the 14-entry level array
    dev->setEQBand(0, 33, 100, 0.0, 1.0, 1, true);
    dev->setSpeakerType(12, 1, 0);
    dev->setSource(5);
    dev->setSourcePriority(5);
    dev->setRemoteTime(-1);
    EXPECT_FALSE(dev->setDefaultScene(10));
    dev->setChnVolume(0, 0.0, true);            // equal to the stored values
    dev->setMainVolume(0.0, 0.0, true, true);
    dev->setChnVolume(1, std::nan(""), true);
    // A real-time wait, so any queued request has time to reach the log before it is checked.
    idle(100);
    EXPECT_EQ(dev->image().bytes(), before);
    EXPECT_TRUE(requestCodes(mark).isEmpty());

    // Getters out of range, and inputs beyond the manager's count.
    EXPECT_EQ(dev->getChnVolume(12), 0.0);
    EXPECT_FALSE(dev->isOutputEnabled(12));
    // Input 8 lies inside the 14-entry level array but beyond the manager's eight inputs, so the
    // getter returns 0 rather than the stored word; input 7 reads its default of -40.
    EXPECT_EQ(dev->getInputVolume(1, 8, 0), 0.0);
    EXPECT_EQ(dev->getInputVolume(1, 7, 0), -40.0);
    EXPECT_TRUE(dev->isInputEnabled(7, 7, 1));
    EXPECT_FALSE(dev->isRelayOn(8));
    EXPECT_EQ(dev->getSpeakerType(12), 0);
    EXPECT_EQ(dev->getEQGain(11, 33), 0.0);

    // A relay mask with every bit set touches eight flags only: the reserved bytes behind
    // them are carried as received.
    dev->setRelayMask(-1);
    EXPECT_EQ(dev->getRelayMask(), 0xFF);
    // 11908+48=11956 lies just past relay flag 7 at 11952; the 20 bytes up to the remote-time word
    // at 11976 must match the image from before.
    EXPECT_EQ(dev->image().bytes().mid(11908 + 48, 20), before.mid(11908 + 48, 20));
}

TEST_F(Fixture8x12, PairSourcesAndBypassFollowTheSharedRules)
{
    start();
    // For output 0, source 3's left-input level sits at 260, and its left and right flags sit at
    // 268 and 272.
    dev->setSource(3);
    dev->setInputVolume(0, 2, -10.0);          // left input of source 3
    dev->setInputVolume(0, 4, -10.0);          // not an input of source 3: nothing
    dev->setInputEnableMask(0, 0x80);          // right flag of source 3 on, left off
    ASSERT_TRUE(settle());
    // Mask 0x80 sets only bit 7, so the left flag at 268 becomes 0 and the right flag at 272
    // becomes 1.
    EXPECT_EQ(f32At(dev->image().bytes(), 260), -10.0f);
    EXPECT_EQ(f32At(dev->image().bytes(), 268), 0.0f);
    EXPECT_EQ(f32At(dev->image().bytes(), 272), 1.0f);
    EXPECT_EQ(f32At(amp->image(), 260), -10.0f);
    // Only the input-2 call reached the amplifier.
    EXPECT_EQ(amp->requestCount(0x20000004), 1);

    dev->setEQBand(5, 3, 500, 6.0, 2.0, 1, true);
    dev->setChnBypass(5, true);
    ASSERT_TRUE(settle());
    // The baseline is taken with bypass already on, so any later 0x20000005 request could only
    // come from the ignored edit.
    const int sent = amp->requestCount(0x20000005);
    dev->setEQBand(5, 3, 800, 3.0, 1.0, 1, true);  // ignored while bypassed
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp->requestCount(0x20000005), sent);
    EXPECT_EQ(dev->getEQGain(5, 3), 0.0);          // the flat image while bypassed
    EXPECT_EQ(dev->getEQEnabled(5, 3), 1.0);
    // Leaving bypass brings back the band stored before it (frequency 500, gain 6.0), not the
    // ignored edit.
    dev->setChnBypass(5, false);
    EXPECT_EQ(dev->getEQGain(5, 3), 6.0);
    EXPECT_EQ(dev->getEQFrequency(5, 3), 500);
}

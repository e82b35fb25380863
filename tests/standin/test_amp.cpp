#include "standinclient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace StandinPacket;
namespace Cmd = StandinCmd;

namespace {

// memcpy gives the float's IEEE-754 bit pattern, e.g. 1.0f gives 0x3F800000.
quint32 bits(float f)
{
    quint32 w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Word i of the list goes to bytes 4i to 4i+3 through setWord.
QByteArray words(std::initializer_list<quint32> ws)
{
    QByteArray b(int(ws.size()) * 4, '\0');
    int i = 0;
    for (quint32 w : ws)
        setWord(b, i++, w);
    return b;
}

// A one-word payload, used for scene positions.
QByteArray pos(quint32 p) { return words({ p }); }

} // namespace

// --- identity and the whole image ----------------------------------------------------------

struct IdentityCase {
    unsigned short pid;
    int imageBytes;
    // `chunks` is how many 10-word requests readChunked needs; `lastChunkWords` is what the final
    // one carries.
    int chunks;
    int lastChunkWords;
};

class StandinIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(StandinIdentity, AnswersIdentityAndServesTheImageInChunks)
{
    const IdentityCase c = GetParam();
    // Product 0x0103 selects the 16x16 configuration; any other product gets the 8x12 one with
    // that product id.
    StandinAmp amp(c.pid == 0x0103 ? StandinConfig::for16x16() : StandinConfig::for8x12(c.pid));
    StandinClient cl(amp.connect());
    ASSERT_TRUE(cl.isOpen());

    const QByteArray info = cl.ask(Cmd::ReadDevInfo);
    ASSERT_EQ(info.size(), 48);
    EXPECT_EQ(info.at(2), '\x00');
    EXPECT_EQ(info.at(3), '\x01');    // format mark 0x0100, little-endian
    EXPECT_EQ(info.at(14), 8);
    EXPECT_EQ(quint8(info.at(16)), amp.config().outputs);
    EXPECT_EQ(info.at(23), 10);
    // The first 28 bytes of the 48-byte reply are the amp's device record.
    EXPECT_EQ(info.left(28), amp.deviceInfoRecord());

    const QByteArray model = cl.ask(Cmd::ReadProductModel);
    EXPECT_EQ(model.left(32), amp.config().modelString.leftJustified(32, '\0'));

    int chunks = 0;
    const QByteArray img = cl.readChunked(Cmd::ReadParams, c.imageBytes, &chunks);
    EXPECT_EQ(chunks, c.chunks);
    EXPECT_EQ(img, amp.image());

    // the last chunk carries only what is left
    const int totalWords = c.imageBytes / 4;
    // For 16x16, (414 − 1) × 10 = 4130 and 4130 + 9 = 4139 = 16556 / 4. For 8x12, 3000 + 1 = 3001
    // = 12004 / 4.
    const int lastOffset = (c.chunks - 1) * 10;
    const QByteArray last = cl.ask(Cmd::ReadParams, chunk(quint32(lastOffset), 10));
    EXPECT_EQ(word(last, 0), quint32(lastOffset));
    EXPECT_EQ(word(last, 1), quint32(c.lastChunkWords));
    EXPECT_EQ(lastOffset + c.lastChunkWords, totalWords);
    // beyond the end: nothing
    EXPECT_EQ(word(cl.ask(Cmd::ReadParams, chunk(quint32(totalWords), 10)), 1), 0u);

    // The device block is the tail of the image: 16556 − 104 = 16452, the size of a 16x16 scene.
    const int blockBytes = c.pid == 0x0103 ? 104 : 96;
    EXPECT_EQ(cl.readChunked(Cmd::ReadDeviceBlock, blockBytes), amp.image().right(blockBytes));
}

INSTANTIATE_TEST_SUITE_P(Products, StandinIdentity,
                         ::testing::Values(IdentityCase { 0x0103, 16556, 414, 9 },
                                           IdentityCase { 0x0101, 12004, 301, 1 },
                                           IdentityCase { 0x0102, 12004, 301, 1 }));

TEST(StandinAmp, DeviceInfoOverrideAndModelAreSentVerbatim)
{
    StandinConfig cfg = StandinConfig::for8x12(0x0101);
    // An all-zero 28-byte record with only byte 2 set.
    cfg.devInfoOverride = QByteArray(28, '\0');
    cfg.devInfoOverride[2] = 1;   // byte order reversed: a record the program must reject
    cfg.modelString = QByteArray(40, 'M');
    StandinAmp amp(cfg);
    StandinClient cl(amp.connect());
    EXPECT_EQ(cl.ask(Cmd::ReadDevInfo).left(28), cfg.devInfoOverride);
    const QByteArray model = cl.ask(Cmd::ReadProductModel);
    // A 40-byte model string is cut to 31 bytes so that the 32-byte field ends in a zero.
    EXPECT_EQ(model.left(32), QByteArray(31, 'M') + QByteArray(1, '\0'));   // always zero-terminated
}

// --- live parameters --------------------------------------------------------------------------

struct LiveCase {
    const char* name;
    quint32 command;
    // Built with words(), so floats are given as bits().
    QByteArray payload;
    std::vector<std::pair<int, quint32>> expect;   // image offset, word
};

// All cases go over one connection in order, so a Source case changes where later mix cases land.
// The expected words are checked only after the whole image has been read back in chunks and
// matched against amp.image().
static void runLiveCases(StandinAmp& amp, const std::vector<LiveCase>& cases)
{
    StandinClient cl(amp.connect());
    for (const LiveCase& c : cases) {
        // acknowledged with the same code
        EXPECT_FALSE(cl.transact(c.command, c.payload).isEmpty()) << c.name;
    }
    // No case may have been refused by the amp.
    EXPECT_EQ(amp.rejectedRequests(), 0);
    const QByteArray reloaded = cl.readChunked(Cmd::ReadParams, amp.layout().imageSize);
    ASSERT_EQ(reloaded, amp.image());
    for (const LiveCase& c : cases) {
        for (const auto& [offset, value] : c.expect)
            EXPECT_EQ(word(reloaded.mid(offset, 4), 0), value) << c.name << " at " << offset;
    }
}

TEST(StandinAmp, LiveCommandsReachTheImage16x16)
{
    StandinAmp amp(StandinConfig::for16x16());
    // Offsets are output index × 1028 plus a field offset; r3 is 3084.
    const int r3 = 3 * 1028, r1 = 1028;
    std::vector<LiveCase> cases = {
        { "output", Cmd::OutputChannel, words({ 3, bits(-12.5f), bits(2.0f), bits(180.0f), bits(0.0f), bits(1.0f) }),
          { { r3, bits(-12.5f) }, { r3 + 4, bits(2.0f) }, { r3 + 8, bits(180.0f) }, { r3 + 12, 0 }, { r3 + 16, bits(1.0f) } } },
        { "eq band", Cmd::EQBand, words({ 2, 5, 0, 0, bits(0.0f), bits(123.0f), bits(4.5f), bits(2.0f), bits(1.0f) }),
          { { 2 * 1028 + 368 + 100, 0 }, { 2 * 1028 + 368 + 104, bits(123.0f) }, { 2 * 1028 + 368 + 116, bits(1.0f) } } },
        { "high-pass", Cmd::HighPass, words({ 0, 31, 0, 0, bits(2.0f), bits(80.0f), bits(-6.0f), bits(0.5f), bits(3.0f) }),
          { { 368 + 620, bits(2.0f) }, { 368 + 624, bits(80.0f) }, { 368 + 632, bits(0.5f) } } },
        { "low-pass", Cmd::LowPass, words({ 15, 32, 0, 0, bits(1.0f), bits(9000.0f), bits(-6.0f), bits(0.7f), bits(4.0f) }),
          { { 15 * 1028 + 368 + 640 + 4, bits(9000.0f) } } },
        // the mix commands change the current source's block
        { "select source 3", Cmd::Source, words({ 3 }), {} },
        { "routing, pair source 3", Cmd::InputEnable, words({ 0, 0x80, 0, 0, 0, 3 }),
          { { 296 + 8, bits(0.0f) }, { 296 + 12, bits(1.0f) } } },
        { "level, pair source 3", Cmd::InputVolume, words({ 0, 0, 2, bits(-10.0f), 0, 3 }), { { 296, bits(-10.0f) } } },
        { "select source 0", Cmd::Source, words({ 0 }), {} },
        { "routing, source 0", Cmd::InputEnable, words({ 1, 0x5, 0, 0, 0, 0 }),
          { { r1 + 88, bits(1.0f) }, { r1 + 92, bits(0.0f) }, { r1 + 96, bits(1.0f) } } },
        { "select source 1", Cmd::Source, words({ 1 }), {} },
        { "level, source 1 input 15", Cmd::InputVolume, words({ 4, 0, 15, bits(-3.0f), 0, 1 }),
          { { 4 * 1028 + 152 + 60, bits(-3.0f) } } },
        { "main volume", Cmd::MainVolume, words({ bits(-1.0f), bits(-2.0f), bits(0.0f), bits(1.0f) }),
          { { 16452, bits(-1.0f) }, { 16456, bits(-2.0f) }, { 16460, 0 }, { 16464, bits(1.0f) } } },
        { "relays", Cmd::Relay, words({ 0x4005 }),
          { { 16468, bits(1.0f) }, { 16472, 0 }, { 16476, bits(1.0f) }, { 16468 + 4 * 14, bits(1.0f) } } },
        { "remote time", Cmd::RemoteTime, words({ 5000 }), { { 16528, 5000 } } },
        { "priority", Cmd::SourcePriority, words({ 2 }), { { 16532, 2 } } },
        { "source", Cmd::Source, words({ 3 }), { { 16536, 3 } } },
        { "default scene", Cmd::SetDefaultScene, words({ 4 }), { { 16540, 4 } } },
        { "speaker", Cmd::SpeakerType, words({ 7, 12, 1 }), { { 7 * 1028 + 360, 12 }, { 7 * 1028 + 364, 1 } } },
    };
    // The relay mask 0x4005 has bits 0, 2 and 14 set. So 16468, 16476 and 16468 + 56 become 1.0
    // and bit 1's word at 16472 stays 0.
    runLiveCases(amp, cases);
}

TEST(StandinAmp, LiveCommandsReachTheImage8x12)
{
    StandinAmp amp(StandinConfig::for8x12(0x0101));
    // db = 11908 = 12004 − 96 is where the 8x12 device block starts; r11 = 10912.
    const int r11 = 11 * 992, db = 11908;
    std::vector<LiveCase> cases = {
        { "output", Cmd::OutputChannel, words({ 11, bits(-3.0f), bits(1.5f), 0, bits(1.0f), 0 }),
          { { r11, bits(-3.0f) }, { r11 + 4, bits(1.5f) } } },
        { "level, source 0 input 13", Cmd::InputVolume, words({ 0, 0, 13, bits(-7.0f), 0, 0 }), { { 20 + 52, bits(-7.0f) } } },
        { "select source 2", Cmd::Source, words({ 2 }), {} },
        { "routing, pair source 2", Cmd::InputEnable, words({ 11, 0x10, 0, 0, 0, 2 }),
          { { r11 + 244 + 8, bits(1.0f) }, { r11 + 244 + 12, 0 } } },
        { "eq band", Cmd::EQBand, words({ 11, 30, 0, 0, bits(1.0f), bits(18000.0f), bits(-3.0f), bits(4.0f), 0 }),
          { { r11 + 332 + 600 + 4, bits(18000.0f) } } },
        // eight relays at most; the reserved bytes after them stay as they are
        { "relays", Cmd::Relay, words({ 0x1FF }), { { db + 16, bits(1.0f) }, { db + 44, bits(1.0f) }, { db + 48, 0 } } },
        { "source", Cmd::Source, words({ 4 }), { { db + 76, 4 } } },
        { "priority", Cmd::SourcePriority, words({ 1 }), { { db + 72, 1 } } },
        { "remote time", Cmd::RemoteTime, words({ 30 }), { { db + 68, 30 } } },
        { "speaker", Cmd::SpeakerType, words({ 10, 9, 2 }), { { 10 * 992 + 324, 9 }, { 10 * 992 + 328, 2 } } },
    };
    // Relay mask 0x1FF has nine bits set, but only db + 16 through db + 44 (eight words) change;
    // db + 48 stays 0.
    runLiveCases(amp, cases);
}

TEST(StandinAmp, OutOfRangeCommandsAreAcknowledgedButNotApplied)
{
    StandinAmp amp(StandinConfig::for16x16());
    StandinClient cl(amp.connect());
    amp.setU32At(amp.layout().deviceField(amp.layout().dbSource), 3);   // S/PDIF: inputs 2 and 3
    const QByteArray before = amp.image();
    // Each of these is outside the ranges the layout takes: output 16 and input 16 of 16, slot 32,
    // source 5, scene 10, and the word-per-band mic EQ position 5.
    const std::vector<std::pair<quint32, QByteArray>> bad = {
        { Cmd::OutputChannel, words({ 16, bits(-1.0f) }) },
        { Cmd::EQBand, words({ 0, 31, 0, 0, bits(1.0f) }) },         // slot 31 belongs to the high-pass
        { Cmd::HighPass, words({ 0, 32 }) },
        { Cmd::InputVolume, words({ 0, 0, 4, bits(-10.0f), 0, 3 }) }, // input 4 is not in source 3's pair
        { Cmd::InputVolume, words({ 0, 0, 16, bits(-10.0f), 0, 0 }) },
        { Cmd::InputEnable, words({ 16, 1, 0, 0, 0, 3 }) },
        { Cmd::Source, words({ 5 }) },
        { Cmd::SourcePriority, words({ 0xFFFFFFFF }) },
        { Cmd::LoadScene, words({ 10 }) },
        { Cmd::MicEQBand, words({ 0, 5 }) },
    };
    for (const auto& [cmd, pl] : bad)
        EXPECT_FALSE(cl.transact(cmd, pl).isEmpty()) << std::hex << cmd;
    // Every one of the ten requests is counted as rejected exactly once, and none changes the
    // image.
    EXPECT_EQ(amp.rejectedRequests(), int(bad.size()));
    EXPECT_EQ(amp.image(), before);
}

// As the amplifier: a mix command changes the block of the current source, whatever source
// it names; an EQ band of an output whose bypass is on is acknowledged and ignored, while its
// crossovers still change.
TEST(StandinAmp, MixFollowsTheCurrentSourceAndBypassedBandsAreIgnored)
{
    StandinAmp amp(StandinConfig::for16x16());
    StandinClient cl(amp.connect());
    const StandinLayout& L = amp.layout();
    // Source 1 is selected first. The level that names source 0 must land in source 1's block. The
    // OutputChannel request puts output 4 in the state in which its band 6 is ignored but its slot
    // 31 still changes.
    const std::vector<std::pair<quint32, QByteArray>> sent = {
        { Cmd::Source, words({ 1 }) },
        { Cmd::InputVolume, words({ 2, 0, 5, bits(-11.0f), 0, 0 }) },   // names source 0
        { Cmd::OutputChannel, words({ 4, 0, 0, 0, bits(1.0f), bits(1.0f) }) },
        { Cmd::EQBand, words({ 4, 6, 0, 0, bits(1.0f), bits(500.0f), bits(5.0f), bits(2.0f), 0 }) },
        { Cmd::HighPass, words({ 4, 31, 0, 0, bits(2.0f), bits(90.0f), bits(-3.0f), bits(0.7f), bits(3.0f) }) },
    };
    const QByteArray before = amp.image();
    for (const auto& [cmd, pl] : sent)
        EXPECT_FALSE(cl.transact(cmd, pl).isEmpty()) << std::hex << cmd;
    EXPECT_EQ(amp.rejectedRequests(), 0);
    EXPECT_EQ(amp.f32At(L.mixOffset(2, 1, 5, false)), -11.0f);
    // Source 0's word for the same output and input keeps its old value.
    EXPECT_EQ(amp.f32At(L.mixOffset(2, 0, 5, false)), wordF(before, L.mixOffset(2, 0, 5, false) / 4));
    // Band 6 of output 4 keeps all 20 bytes; slot 31's frequency word becomes 90.
    EXPECT_EQ(amp.image().mid(L.bandOffset(4, 6), 20), before.mid(L.bandOffset(4, 6), 20));
    EXPECT_EQ(amp.f32At(L.bandOffset(4, 31) + 4), 90.0f);
}

TEST(StandinAmp, SubMixAndMicrophoneBlock)
{
    StandinAmp amp(StandinConfig::for8x12(0x0102));
    StandinClient cl(amp.connect());

    EXPECT_FALSE(cl.transact(Cmd::SubMix, words({ bits(1.0f), 4, bits(0.5f), 0, 0, 0, 7 })).isEmpty());
    EXPECT_FALSE(cl.transact(Cmd::MicSettings, words({ 1, bits(3.0f), bits(-2.0f), bits(1.0f), bits(-1.0f) })).isEmpty());
    EXPECT_FALSE(cl.transact(Cmd::MicLowPass, words({ 0, 6, 0, 0, bits(2.0f), bits(15000.0f), bits(-3.0f), bits(0.9f), bits(4.0f) })).isEmpty());
    EXPECT_FALSE(cl.transact(Cmd::MicEQBand, words({ 0, 2, 0, 0, bits(1.0f), bits(650.0f), bits(5.0f), bits(2.0f), 0 })).isEmpty());

    // 208 bytes are 52 words, the count reported at the end of this test.
    const QByteArray block = cl.readChunked(Cmd::ReadSubMix, 208);
    ASSERT_EQ(block, amp.subMixBlock());
    EXPECT_EQ(word(block, 2), 4u);
    EXPECT_EQ(wordF(block, 3), 0.5f);
    EXPECT_EQ(word(block, 7), 7u);
    // The five MicSettings words land at words 12 to 16: the 1 at 12 and −1.0 at 16.
    EXPECT_EQ(word(block, 12), 1u);
    EXPECT_EQ(wordF(block, 16), -1.0f);
    EXPECT_EQ(wordF(block, 17 + 30 + 1), 15000.0f);
    EXPECT_EQ(wordF(block, 17 + 30 + 4), 4.0f);       // type word kept
    EXPECT_EQ(wordF(block, 17 + 10 + 1), 650.0f);
    // Band 2's last word takes the 0 that was sent, unlike the low-pass type word above.
    EXPECT_EQ(wordF(block, 17 + 10 + 4), 0.0f);

    // A read without a chunk request gets the word count of the block.
    EXPECT_EQ(word(cl.ask(Cmd::ReadSubMix), 0), 52u);
    // Only the reported count changes; the block itself is not resized by this.
    amp.setSubMixWordCount(1000);
    EXPECT_EQ(word(cl.ask(Cmd::ReadSubMix), 0), 1000u);
}

// --- scenes -----------------------------------------------------------------------------------

TEST(StandinAmp, SaveRecallDeleteScene)
{
    StandinAmp amp(StandinConfig::for16x16());
    StandinClient cl(amp.connect());
    // Sets output 0's volume. True when the amp answers with the same code.
    const auto setVolume = [&](float v) {
        return !cl.transact(Cmd::OutputChannel, words({ 0, bits(v), 0, 0, bits(1.0f), 0 })).isEmpty();
    };

    ASSERT_TRUE(setVolume(-5.0f));
    ASSERT_FALSE(cl.transact(Cmd::SaveScene, pos(2)).isEmpty());
    // Position 2 sets presence bit 2, giving 0x4.
    EXPECT_EQ(amp.presenceMask(), 0x4u);
    // A scene is the image before the device block, the first 16452 bytes.
    EXPECT_EQ(amp.scene(2), amp.image().left(16452));

    ASSERT_TRUE(setVolume(-9.0f));
    ASSERT_FALSE(cl.transact(Cmd::LoadScene, pos(2)).isEmpty());
    EXPECT_EQ(amp.f32At(0), -5.0f);
    // A recall also makes the recalled position the default scene.
    EXPECT_EQ(amp.defaultScene(), 2);

    // a recall of an empty position leaves the parameters
    ASSERT_TRUE(setVolume(-9.0f));
    ASSERT_FALSE(cl.transact(Cmd::LoadScene, pos(6)).isEmpty());
    // The parameters stay, yet the reload below shows 6 as the default scene, so the recall of an
    // empty position still sets the default.
    EXPECT_EQ(amp.f32At(0), -9.0f);

    ASSERT_FALSE(cl.transact(Cmd::DeleteScene, pos(2)).isEmpty());
    EXPECT_EQ(amp.presenceMask(), 0u);
    // presence and default come back with a reload
    const QByteArray img = cl.readChunked(Cmd::ReadParams, 16556);
    EXPECT_EQ(word(img.mid(16544, 4), 0), 0u);
    EXPECT_EQ(word(img.mid(16540, 4), 0), 6u);
}

TEST(StandinAmp, SceneTransferOfOnePosition)
{
    StandinAmp amp(StandinConfig::for16x16());
    StandinClient cl(amp.connect());

    // A byte pattern of i × 7, wrapped to 8 bits, so misplaced chunks show.
    QByteArray scene(16452, '\0');
    for (int i = 0; i < scene.size(); ++i)
        scene[i] = char(i * 7);
    ASSERT_FALSE(cl.transact(Cmd::SelectScene, pos(7)).isEmpty());

    // presence is set only when the last word has arrived
    ASSERT_FALSE(cl.ask(Cmd::WriteScene, chunk(0, 10, scene.left(40))).isEmpty());
    // One chunk of the 4113 words is not enough to mark position 7.
    EXPECT_EQ(amp.presenceMask(), 0u);
    ASSERT_TRUE(cl.writeChunked(Cmd::WriteScene, scene));
    EXPECT_EQ(amp.scene(7), scene);
    // Position 7 sets presence bit 7, giving 0x80.
    EXPECT_EQ(amp.presenceMask(), 0x80u);

    ASSERT_FALSE(cl.transact(Cmd::SelectScene, pos(7)).isEmpty());
    EXPECT_EQ(cl.readChunked(Cmd::ReadScene, 16452), scene);
    // the current parameters are not touched by a scene transfer
    EXPECT_EQ(amp.image().left(16452), amp.defaultImage().left(16452));

    // a write that overruns the scene is cut at its end
    const QByteArray ack = cl.ask(Cmd::WriteScene, chunk(4110, 10, QByteArray(40, 'x')));
    // A scene has 16452 / 4 = 4113 words, so a 10-word chunk at word 4110 keeps 3 and the ack says
    // 3.
    EXPECT_EQ(word(ack, 1), 3u);
}

TEST(StandinAmp, SixPartSceneTransfer)
{
    StandinAmp amp(StandinConfig::for8x12(0x0102));
    StandinClient cl(amp.connect());

    // Six parts of 1984 bytes give 11904 bytes, leaving the last 4 bytes of the 11908-byte scene.
    QByteArray scene(11908, '\0');
    for (int i = 0; i < scene.size(); ++i)
        scene[i] = char(i % 251);
    for (quint32 part = 0; part < 6; ++part) {
        ASSERT_FALSE(cl.transact(Cmd::SelectScenePartWrite, words({ 3, part })).isEmpty());
        // Each block is two header words naming scene and part, then the part's bytes, then 4 zero
        // bytes: 1996 bytes, 499 words.
        QByteArray block = words({ 3, part }) + scene.mid(int(part) * 1984, 1984) + QByteArray(4, '\0');
        ASSERT_TRUE(cl.writeChunked(Cmd::WriteScenePart, block)) << part;
        // Presence bit 3 (0x8) appears only once part 5 has been written.
        EXPECT_EQ(amp.presenceMask(), part == 5 ? 0x8u : 0u);
    }
    // the reserved word is not carried
    EXPECT_EQ(amp.scene(3).left(11904), scene.left(11904));
    EXPECT_EQ(amp.scene(3).right(4), QByteArray(4, '\0'));

    for (quint32 part = 0; part < 6; ++part) {
        ASSERT_FALSE(cl.transact(Cmd::SelectScenePartRead, words({ 3, part })).isEmpty());
        const QByteArray block = cl.readChunked(Cmd::ReadScenePart, 1996);
        ASSERT_EQ(block.size(), 1996);
        EXPECT_EQ(word(block, 0), 3u);
        EXPECT_EQ(word(block, 1), part);
        EXPECT_EQ(block.mid(8, 1984), scene.mid(int(part) * 1984, 1984));
        // Word 498 is the trailing word of the 499-word block.
        EXPECT_EQ(word(block, 498), 0u);
    }

    // a block that names another part than the one selected is not stored
    ASSERT_FALSE(cl.transact(Cmd::SelectScenePartWrite, words({ 4, 1 })).isEmpty());
    // The chunks are still acknowledged; the refusal shows only in the counter and in scene 4
    // keeping its defaults.
    ASSERT_TRUE(cl.writeChunked(Cmd::WriteScenePart, words({ 4, 2 }) + QByteArray(1988, 'z')));
    EXPECT_EQ(amp.rejectedRequests(), 1);
    EXPECT_EQ(amp.scene(4), amp.defaultImage().left(11908));
}

TEST(StandinAmp, SixPartTransfersOnlyOn0102)
{
    StandinAmp amp(StandinConfig::for8x12(0x0101));
    StandinClient cl(amp.connect());
    // A 20 ms limit is enough because neither request gets a reply on this product.
    EXPECT_TRUE(cl.transact(Cmd::SelectScenePartRead, words({ 0, 0 }), 20).isEmpty());
    EXPECT_TRUE(cl.transact(Cmd::ReadScenePart, chunk(0, 10), 20).isEmpty());
    // The unanswered ReadScenePart request is still counted.
    EXPECT_EQ(amp.requestCount(Cmd::ReadScenePart), 1);
}

TEST(StandinAmp, FactoryResetRestoresDefaults)
{
    StandinAmp amp(StandinConfig::for16x16());
    StandinClient cl(amp.connect());
    ASSERT_FALSE(cl.transact(Cmd::OutputChannel, words({ 1, bits(-20.0f), 0, 0, 0, 0 })).isEmpty());
    ASSERT_FALSE(cl.transact(Cmd::SaveScene, pos(1)).isEmpty());
    ASSERT_FALSE(cl.transact(Cmd::SetDefaultScene, pos(1)).isEmpty());
    // A one-word MicSettings payload, so the sub mix and microphone block is also off its default
    // before the reset.
    ASSERT_FALSE(cl.transact(Cmd::MicSettings, words({ 1 })).isEmpty());
    ASSERT_NE(amp.image(), amp.defaultImage());

    EXPECT_FALSE(cl.transact(Cmd::FactoryReset).isEmpty());
    EXPECT_EQ(amp.image(), amp.defaultImage());
    EXPECT_EQ(amp.presenceMask(), 0u);
    EXPECT_EQ(amp.defaultScene(), 0);
    // Stored scenes go back to the default parameters too, not only the presence mask.
    EXPECT_EQ(amp.scene(1), amp.defaultImage().left(16452));
    EXPECT_EQ(amp.subMixBlock(), standinDefaultSubMixBlock());
    EXPECT_EQ(cl.readChunked(Cmd::ReadParams, 16556), amp.defaultImage());
}

TEST(StandinAmp, CountersAndLog)
{
    StandinAmp amp;
    StandinClient cl(amp.connect());
    cl.send(Cmd::Source, words({ 2 }));
    cl.send(Cmd::Source, words({ 1 }));
    cl.send(Cmd::ReadDevInfo);
    // malformed: short report, wrong report ID, bad checksum; unknown code
    const unsigned char shortReport[10] = {};
    EXPECT_EQ(cl.connection()->write(shortReport, sizeof shortReport), 10);
    QByteArray r = report(9, Cmd::Source, words({ 1 }));
    r[0] = 1;
    cl.connection()->write(reinterpret_cast<const unsigned char*>(r.constData()), 65);
    r[0] = 0;
    r[20] = 9;
    cl.connection()->write(reinterpret_cast<const unsigned char*>(r.constData()), 65);
    cl.send(0x12345678);

    // Only the two well-formed Source requests count; the malformed copy with the same code does
    // not.
    EXPECT_EQ(amp.requestCount(Cmd::Source), 2);
    EXPECT_EQ(word(amp.lastPayload(Cmd::Source), 0), 1u);
    EXPECT_TRUE(amp.lastPayload(Cmd::Relay).isEmpty());
    // Four well-formed requests: two Source, ReadDevInfo and the unknown code. The three malformed
    // ones are counted only as bad.
    EXPECT_EQ(amp.totalRequests(), 4);
    EXPECT_EQ(amp.badRequests(), 3);
    EXPECT_EQ(amp.repliesSent(), 3);   // the unknown code is not answered
    const auto log = amp.requestLog();
    // The log keeps only the well-formed requests, in the order they were sent.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2].command, Cmd::ReadDevInfo);
    EXPECT_EQ(log[3].command, 0x12345678u);

    amp.resetCounters();
    EXPECT_EQ(amp.totalRequests(), 0);
    EXPECT_TRUE(amp.requestLog().empty());
}

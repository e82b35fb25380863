/*
 * Tests ImageDiff, which turns the difference between two parameter byte images into device edit
 * commands and can apply such commands back onto an image. Each test builds a ParamImage for one
 * family of layout and counts, edits it through its setters, and then either compares
 * ImageDiff::commands with the command the setter returned or applies the list with
 * ImageDiff::apply and compares the bytes. The counts reach the image through setCountSources and
 * reach the diff through the Reach argument, so each family must give both the same numbers. Other
 * cases cover command order, bytes beyond the counts, wrong sizes and the sub-mix block.
 */
#include "device/imagediff.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <functional>
#include <random>

using ImageDiff::Reach;

namespace {

const ImageLayout& layoutOf(bool i16o16) { return i16o16 ? ImageLayout::i16o16() : ImageLayout::i8o12(); }

// One family with the counts of a product of it.
struct Family
{
    const char* name;
    bool i16o16;
    // In kFamilies the brace order matches the names, outputs first and then inputs, so {6, 4} is
    // 6 outputs and 4 inputs.
    Reach reach;
};

const Family kFamilies[] = {
    {"16x16", true, {16, 16}},
    {"8x12 with 8 inputs", false, {12, 8}},
    {"8x12 with 6 outputs, 4 inputs", false, {6, 4}},
};

ParamImage imageFor(const Family& f)
{
    ParamImage img(layoutOf(f.i16o16));
    // The lambdas capture the family by value, so the count sources stay valid after this function
    // returns, even though f is a reference.
    img.setCountSources([f] { return f.reach.outputs; }, [f] { return f.reach.inputs; });
    return img;
}

// The image is taken by value, so the caller's bytes are left as they were. If an edit fails to
// apply, the failure is reported with its command number in hex and the loop goes on with the rest
// of the list.
QByteArray applyAll(const Family& f, QByteArray image, const QList<ImageEdit>& list)
{
    for (const ImageEdit& e : list)
        EXPECT_TRUE(ImageDiff::apply(layoutOf(f.i16o16), image, e, f.reach)) << "cmd " << std::hex << e.cmd;
    return image;
}

// One edit through the image's setters; the setter's own command is what the difference
// must produce for it.
struct SingleEdit
{
    const char* name;
    // Returns the command the setter would send. The tests assert that it has a value before
    // comparing.
    std::function<std::optional<ImageEdit>(ParamImage&)> edit;
};

// Every output index here stays below 6 and every input index below 4, so each edit falls within
// the reach of the smallest family.
const SingleEdit kSingleEdits[] = {
    {"gain", [](ParamImage& p) { return p.setChnVolume(2, -7.5, true); }},
    {"mute", [](ParamImage& p) { return p.setChnVolume(1, 0.0, false); }},
    {"delay", [](ParamImage& p) { return p.setChnDelay(3, 1.25); }},
    {"phase", [](ParamImage& p) { return p.setChnPhase(0, 180.0); }},
    {"bypass", [](ParamImage& p) { return p.setChnBypass(4, true); }},
    {"EQ band", [](ParamImage& p) { return p.setEQBand(1, 7, 180, -4.5, 2.0, 1, true); }},
    {"EQ band off", [](ParamImage& p) { return p.setEQEnabled(0, 30, 0.0); }},
    {"EQ type", [](ParamImage& p) { return p.setEQFilterType(5, 12, 2); }},
    {"high-pass", [](ParamImage& p) { return p.setEQBand(0, 31, 80, -3.0, 0.7, 4, true); }},
    {"low-pass slope", [](ParamImage& p) { return p.setEQEnabled(3, 32, 8.0); }},
    {"speaker role", [](ParamImage& p) { return p.setSpeakerType(5, 7, 1); }},
    {"main volume", [](ParamImage& p) { return p.setMainVolume(-3.0, -10.0, true, false); }},
    {"source", [](ParamImage& p) { return p.setSource(2); }},
    {"priority", [](ParamImage& p) { return p.setSourcePriority(3); }},
    {"remote time", [](ParamImage& p) { return p.setRemoteTime(250); }},
    {"relay", [](ParamImage& p) { return p.setRelayMask(0x5); }},
    {"input level", [](ParamImage& p) { return p.setInputVolume(2, 1, -12.0); }},
    {"input mask", [](ParamImage& p) { return p.setInputEnableMask(3, 0x6); }},
};

} // namespace

TEST(ImageDifference, OfEqualImagesIsEmpty)
{
    for (const Family& f : kFamilies) {
        const ParamImage img = imageFor(f);
        // Diffing an image with itself must give no commands for any family.
        EXPECT_TRUE(ImageDiff::commands(img.layout(), img.bytes(), img.bytes(), f.reach).isEmpty()) << f.name;
    }
}

TEST(ImageDifference, OfOneEditIsTheCommandTheSetterSent)
{
    for (const Family& f : kFamilies) {
        for (const SingleEdit& s : kSingleEdits) {
            SCOPED_TRACE(std::string(f.name) + ": " + s.name);
            ParamImage img = imageFor(f);
            const QByteArray before = img.bytes();
            const auto sent = s.edit(img);
            ASSERT_TRUE(sent.has_value());
            // The diff of the image before and after the setter must be exactly the one command
            // the setter returned.
            const auto list = ImageDiff::commands(img.layout(), before, img.bytes(), f.reach);
            ASSERT_EQ(list.size(), 1);
            EXPECT_EQ(list[0].cmd, sent->cmd);
            // Payloads are compared as hex strings, so a failure prints readable bytes.
            EXPECT_EQ(list[0].payload.toHex(), sent->payload.toHex());
            // and backwards: one command restores the old value exactly
            const auto back = ImageDiff::commands(img.layout(), img.bytes(), before, f.reach);
            ASSERT_EQ(back.size(), 1);
            EXPECT_EQ(applyAll(f, img.bytes(), back), before);
        }
    }
}

// Seeded random edits of every kind: the commands, applied as the amplifier applies them,
// turn the start image into the end image byte for byte, in both directions.
TEST(ImageDifference, AppliedCommandsReproduceTheTargetImage)
{
    for (const Family& f : kFamilies) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(std::string(f.name) + ", seed " + std::to_string(seed));
            std::mt19937 rng(seed);
            // pick(n) returns a value from 0 to n-1 by modulo. The fixed seed per run makes any
            // failure reproducible under its trace.
            auto pick = [&](int n) { return int(rng() % unsigned(n)); };
            ParamImage img = imageFor(f);
            const QByteArray start = img.bytes();
            for (int step = 0; step < 60; ++step) {
                // The channel is drawn below the output count, so random edits never go past the
                // family's reach. The band index pick(33) covers 0 to 32, which includes the
                // high-pass and low-pass slots.
                const int chn = pick(f.reach.outputs);
                switch (pick(11)) {
                case 0: img.setChnVolume(chn, -pick(80) / 2.0, pick(2)); break;
                case 1: img.setChnDelay(chn, pick(300) / 20.0); break;
                case 2: img.setChnPhase(chn, pick(2) * 180.0); break;
                case 3: img.setEQBand(chn, pick(33), 20 + pick(20000), pick(48) / 2.0 - 12, 0.7 + pick(80) / 10.0, pick(2), true); break;
                case 4: img.setEQFilterType(chn, pick(31), pick(5)); break;
                case 5: img.setSpeakerType(chn, pick(21), pick(2)); break;
                case 6: img.setSource(pick(5)); break;
                case 7: img.setInputVolume(chn, pick(f.reach.inputs), -pick(40)); break;
                case 8: img.setInputEnableMask(chn, int(rng() & 0x3ff)); break;
                // Relay mask and main volume share one case, which leaves eleven kinds of edit for
                // pick(11).
                case 9: img.setRelayMask(int(rng() & 0xff)); img.setMainVolume(-pick(40), -pick(40), pick(2), pick(2)); break;
                case 10: img.setChnBypass(chn, pick(2)); break;
                }
            }
            const QByteArray end = img.bytes();
            const auto fwd = ImageDiff::commands(img.layout(), start, end, f.reach);
            EXPECT_EQ(applyAll(f, start, fwd), end);
            const auto back = ImageDiff::commands(img.layout(), end, start, f.reach);
            EXPECT_EQ(applyAll(f, end, back), start);
            // Besides the byte compare, reachableEqual must also accept the result of the forward
            // commands.
            EXPECT_TRUE(ImageDiff::reachableEqual(img.layout(), applyAll(f, start, fwd), end, f.reach));
        }
    }
}

TEST(ImageDifference, SendsTheSourceBeforeAnyMixCommand)
{
    const Family& f = kFamilies[0];
    ParamImage img = imageFor(f);
    const QByteArray before = img.bytes();
    img.setSource(3);
    img.setInputVolume(4, 2, -10.0);  // source 3, left input
    img.setSource(1);
    img.setInputEnableMask(0, 0x3);  // source 1: input 1 routed too
    const auto list = ImageDiff::commands(img.layout(), before, img.bytes(), f.reach);
    // Two sources are touched and the image ends on source 1, so the list needs at least one
    // source command and one mix command per source.
    ASSERT_GE(list.size(), 3);
    EXPECT_EQ(list[0].cmd, CmdSource);
    // the pair-block level carries its own source
    bool sawPair = false;
    for (const ImageEdit& e : list)
        if (e.cmd == CmdInputVolume) {
            // Word 5 (byte 20) of an input-volume payload holds the source it belongs to. Here
            // that must be 3, because the level was set while source 3 was selected.
            EXPECT_EQ(qFromLittleEndian<qint32>(e.payload.constData() + 20), 3);
            sawPair = true;
        }
    EXPECT_TRUE(sawPair);
}

// The order rules, each shown by the command list of one change.
TEST(ImageDifference, KeepsTheOrderTheAmplifierNeeds)
{
    const Family& f = kFamilies[0];
    // Byte 20 of an output-channel payload is a float bypass flag: 0.0 when active, 1.0 when
    // bypassed.
    auto outputBypass = [](const ImageEdit& e) { return qFromLittleEndian<float>(e.payload.constData() + 20); };
    auto word = [](const ImageEdit& e, int i) { return qFromLittleEndian<qint32>(e.payload.constData() + 4 * i); };

    {
        // Output 2 is bypassed both before and after, so the bypass bytes do not differ. The band
        // change must still be wrapped in an unbypass and a re-bypass, which gives three commands.
        SCOPED_TRACE("bands of an output that stays bypassed: lift, bands, bypass again");
        ParamImage img = imageFor(f);
        img.setChnBypass(2, true);
        const QByteArray before = img.bytes();
        img.setChnBypass(2, false);
        img.setEQBand(2, 4, 300, -3.0, 2.0, 1, true);
        img.setChnBypass(2, true);
        const auto list = ImageDiff::commands(img.layout(), before, img.bytes(), f.reach);
        ASSERT_EQ(list.size(), 3);
        EXPECT_EQ(list[0].cmd, CmdOutputChannel);
        EXPECT_EQ(outputBypass(list[0]), 0.0f);
        EXPECT_EQ(list[1].cmd, CmdEQBand);
        EXPECT_EQ(list[2].cmd, CmdOutputChannel);
        EXPECT_EQ(outputBypass(list[2]), 1.0f);
    }
    {
        SCOPED_TRACE("an output bypassed after its bands changed: bands first");
        ParamImage img = imageFor(f);
        const QByteArray before = img.bytes();
        img.setEQBand(1, 0, 30, 2.0, 1.0, 1, true);
        img.setChnBypass(1, true);
        const auto list = ImageDiff::commands(img.layout(), before, img.bytes(), f.reach);
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(list[0].cmd, CmdEQBand);
        EXPECT_EQ(list[1].cmd, CmdOutputChannel);
    }
    {
        // Source 4 was edited before source 1, yet the expected list handles source 1 first. The
        // selection of source 2, the final one, comes last.
        SCOPED_TRACE("the mixes of two other sources: each selected before its mix, the target last");
        ParamImage img = imageFor(f);
        const QByteArray before = img.bytes();   // source 0
        img.setSource(4);
        img.setInputVolume(0, 5, -9.0);
        img.setSource(1);
        img.setInputVolume(0, 2, -8.0);
        img.setSource(2);
        const auto list = ImageDiff::commands(img.layout(), before, img.bytes(), f.reach);
        QList<std::pair<quint32, qint32>> seen;
        for (const ImageEdit& e : list)
            seen.append({e.cmd, e.cmd == CmdSource ? word(e, 0) : word(e, 5)});
        const QList<std::pair<quint32, qint32>> expected{
            {CmdSource, 1}, {CmdInputVolume, 1}, {CmdSource, 4}, {CmdInputVolume, 4}, {CmdSource, 2}};
        EXPECT_EQ(seen, expected);
    }
    {
        SCOPED_TRACE("the amplifier applies a mix command to its current source only");
        ParamImage img = imageFor(f);
        QByteArray amp = img.bytes();
        // The edit was made while source 0 was selected, but the copy amp is first switched to
        // source 1 before the edit is applied.
        const auto edit = img.setInputVolume(3, 1, -11.0);   // source 0
        ASSERT_TRUE(edit.has_value());
        // This moves amp onto source 1, so the following mix edit lands in source 1's block.
        // Source 0 keeps its previous level of -40.
        ImageDiff::apply(img.layout(), amp, *img.setSource(1), f.reach);
        ASSERT_TRUE(ImageDiff::apply(img.layout(), amp, *edit, f.reach));
        EXPECT_EQ(img.getInputVolume(3, 1, 0), -11.0);
        ParamImage held = imageFor(f);
        held.replaceImage(amp);
        EXPECT_EQ(held.getInputVolume(3, 1, 1), -11.0);
        EXPECT_EQ(held.getInputVolume(3, 1, 0), -40.0);
    }
}

// Bytes no live command reaches are never sent: outputs and inputs beyond the counts,
// scene bookkeeping, product code, version, reserved words.
TEST(ImageDifference, LeavesOutWhatNoCommandReaches)
{
    // Output 7 and input 5 lie beyond this family's 6 outputs and 4 inputs.
    const Family& f = kFamilies[2];  // 6 outputs, 4 inputs
    const ImageLayout& l = layoutOf(f.i16o16);
    const ParamImage img = imageFor(f);
    struct Case { const char* name; int offset; };
    const Case cases[] = {
        {"gain of output 7", 7 * l.recordSize},
        {"routing flag of input 5", 0 * l.recordSize + l.src0Flag + 4 * 5},
        {"relay 6", l.deviceBlock() + l.dbRelay + 4 * 6},
        {"presence mask", l.deviceBlock() + l.dbPresence},
        {"default scene", l.deviceBlock() + l.dbDefaultScene},
        {"product code", l.deviceBlock() + l.dbProductCode},
        {"reserved word after the records", l.sceneSize - 4},
        {"pair block of source 5", l.pairBlock + 16 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray other = img.bytes();
        // XOR with 0x5a always changes the byte, so each case makes images that really differ in
        // exactly one byte.
        other[c.offset] = char(other[c.offset] ^ 0x5a);
        EXPECT_TRUE(ImageDiff::commands(l, img.bytes(), other, f.reach).isEmpty());
        EXPECT_TRUE(ImageDiff::reachableEqual(l, img.bytes(), other, f.reach));
    }
}

TEST(ImageDifference, RefusesImagesOfTheWrongSize)
{
    const ImageLayout& l = ImageLayout::i16o16();
    const ParamImage img(l);
    // The image is one byte shorter than the layout's size.
    QByteArray shorter = img.bytes().left(l.imageSize - 1);
    EXPECT_TRUE(ImageDiff::commands(l, img.bytes(), shorter, {}).isEmpty());
    // An image built with the other layout is also refused.
    EXPECT_TRUE(ImageDiff::commands(l, ParamImage(ImageLayout::i8o12()).bytes(), img.bytes(), {}).isEmpty());
    EXPECT_FALSE(ImageDiff::reachableEqual(l, shorter, img.bytes(), {}));
    QByteArray target = img.bytes();
    // An output-channel payload of 8 bytes is too short. Its 20-byte offset alone lies beyond it.
    ImageEdit bad{CmdOutputChannel, QByteArray(8, '\0')};  // payload too short
    EXPECT_FALSE(ImageDiff::apply(l, target, bad, {}));
    ImageEdit outOfRange{CmdEQBand, QByteArray(48, '\0')};
    // Word 1 is the band slot. Slot 31 must be refused by the plain band command.
    qToLittleEndian<qint32>(31, outOfRange.payload.data() + 4);  // slot 31 is the high-pass
    EXPECT_FALSE(ImageDiff::apply(l, target, outOfRange, {}));
    // Neither failed apply may leave partial writes in the target.
    EXPECT_EQ(target, img.bytes());
}

TEST(ImageDifference, OfTheSubMixBlockNamesEachRecord)
{
    QByteArray from(SubMixLayout::Size, '\0');
    for (int i = 0; i < from.size(); i += 4)
        qToLittleEndian<float>(float(i), from.data() + i);
    struct Case { const char* name; int word; quint32 cmd; };
    const Case cases[] = {
        {"sub channel", 2, CmdSubMix},
        {"microphone volume", 13, CmdMicSettings},
        {"mic band 2 gain", 17 + 5 * 2 + 2, CmdMicEQBand},
        {"mic high-pass frequency", 17 + 5 * 5 + 1, CmdMicHighPass},
        {"mic low-pass Q", 17 + 5 * 6 + 3, CmdMicLowPass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray to = from;
        qToLittleEndian<float>(-99.5f, to.data() + 4 * c.word);
        const auto list = ImageDiff::subMixCommands(from, to);
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].cmd, c.cmd);
        QByteArray moved = from;
        EXPECT_TRUE(ImageDiff::applySubMix(moved, list[0]));
        EXPECT_EQ(moved, to);
    }
    // words 0 and 8..11 and the filter type words are not carried by any command
    QByteArray to = from;
    to[0] = 7;
    to[4 * 9] = 7;
    // Word 21 is word 4 of the first mic band, its filter type.
    to[4 * (17 + 4)] = 7;
    EXPECT_TRUE(ImageDiff::subMixCommands(from, to).isEmpty());
    // A block truncated to 100 bytes is the wrong size, so no commands come back.
    EXPECT_TRUE(ImageDiff::subMixCommands(from, to.left(100)).isEmpty());
}

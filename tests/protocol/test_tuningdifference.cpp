// The one comparison of two tunings: live parameters by the table, kept EQ of bypassed
// outputs included, and what no live command sets listed apart with what would set it.
#include "protocol/tuningdifference.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {

// Every case uses the 16x16 layout, while the counts passed to between() vary.
const ImageLayout& L16 = ImageLayout::i16o16();

// A zeroed image. Two of them compare equal, so each case only needs to write the values it
// changes.
QByteArray image16() { return QByteArray(L16.imageSize, '\0'); }
QByteArray subMix() { return QByteArray(SubMixLayout::Size, '\0'); }

// Writes little-endian at a byte offset inside the array, with no bounds check of its own.
void putF32(QByteArray& b, int off, float v) { qToLittleEndian<float>(v, b.data() + off); }
void putI32(QByteArray& b, int off, qint32 v) { qToLittleEndian<qint32>(v, b.data() + off); }

// Formats each line as "path | label: from -> to" so that cases can compare plain strings.
QStringList lines(const TuningDifference& d)
{
    QStringList out;
    for (const TuningLine& l : d.lines)
        out << QStringLiteral("%1 | %2: %3 -> %4").arg(l.path(), l.label(), l.from, l.to);
    return out;
}

// Output -1 marks an entry that belongs to no single output.
QStringList apart(const TuningDifference& d)
{
    QStringList out;
    for (const TuningApart& a : d.apart)
        out << QStringLiteral("%1 (%2): %3").arg(a.what).arg(a.output).arg(a.how);
    return out;
}

} // namespace

TEST(TuningDifferenceTest, EqualTuningsDifferInNothing)
{
    const TuningDifference d = TuningDifference::between(L16, image16(), image16(), subMix(), subMix(), {16, 16});
    EXPECT_TRUE(d.isEmpty());
    // Images of another family give no per-value lines, only one apart entry. Empty sub-mix arrays
    // are passed here.
    const TuningDifference other = TuningDifference::between(L16, image16(), QByteArray(ImageLayout::i8o12().imageSize, '\0'),
                                                             {}, {}, {16, 16});
    EXPECT_TRUE(other.lines.isEmpty());
    EXPECT_EQ(other.apart.size(), 1) << "a foreign image is one difference, not a byte list";
}

// Each case changes `to` and expects these lines (path | label: from -> to) and apart
// entries (what (output): how).
TEST(TuningDifferenceTest, LinesAndWhatNoLiveCommandSets)
{
    struct Case
    {
        const char* name;
        std::function<void(QByteArray& image, QByteArray& sub)> change;
        QStringList lines;
        QStringList apart;
    };
    // Byte offset of the device block within the image. The scene fields below are relative to it.
    const int kDb = L16.deviceBlock();
    const Case cases[] = {
        {"the EQ an output keeps while its bypass is on",
         [&](QByteArray& im, QByteArray&) {
             // Turning bypass on does not hide the output's kept EQ: the band-12 gain change is
             // listed alongside it.
             putF32(im, L16.record(2) + OutputHead::Bypass, 1.0f);
             putF32(im, L16.band(2, 11) + BandRecord::Gain, 4.5f);
         },
         {"CH03 EQ bypass | CH03 EQ bypass: off -> on", "out3.eq.12.gain | CH03 EQ band 12 gain: 0.0 dB -> 4.5 dB"},
         {}},
        {"the default scene position and the stored scenes",
         [&](QByteArray& im, QByteArray&) {
             // No live command sets these two words, so they appear only as apart entries, with
             // output -1.
             putI32(im, kDb + L16.dbDefaultScene, 3);
             putI32(im, kDb + L16.dbPresence, 0x9);
         },
         {},
         {"Default scene position (-1): set the default scene", "Stored scenes (-1): write or delete a scene"}},
        {"an output beyond the counts and a source no command reaches",
         [&](QByteArray& im, QByteArray&) {
             // With counts {8, 8}, output 10 lies beyond the count. Source 6 on CH2 is also not
             // reached by any command. Both are listed apart, under output indexes 9 and 1.
             putF32(im, L16.record(9) + OutputHead::Volume, -3.0f);                 // output 10 of 8
             putF32(im, L16.record(1) + L16.pair(6) + PairBlock::LeftLevel, -6.0f);  // source 6
         },
         {},
         {"CH02 values no live command sets (1): write a scene", "CH10 values no live command sets (9): write a scene"}},
        {"a crossover, a value below the shown precision and -0",
         [&](QByteArray& im, QByteArray&) {
             // Slope code 2 on the high-pass slot shows as 12 dB/oct.
             putF32(im, L16.band(0, BandRecord::HighPassSlot) + BandRecord::Enable, 2.0f);
             // A change smaller than the usual one-decimal gain is shown with enough digits to
             // tell the two values apart. The -0.0 delay yields no line because it counts as equal
             // to 0.
             putF32(im, L16.record(4) + OutputHead::Volume, 0.00001f);
             putF32(im, L16.record(5) + OutputHead::Delay, -0.0f);
         },
         {"out1.hp.slope | CH01 high-pass slope: off -> 12 dB/oct", "out5.gain | CH05 gain: 0.00000 dB -> 0.00001 dB"},
         {}},
        {"the microphone and the sub mix",
         [&](QByteArray&, QByteArray& sub) {
             putF32(sub, 4 * (SubMixLayout::MicFirst + 1), -3.0f);
             putF32(sub, 4 * SubMixLayout::micFilter(1) + BandRecord::Frequency, 500.0f);
             // Word 0 of the sub-mix block is set only by the amplifier.
             putI32(sub, 0, 7);   // word 0: no command carries it
         },
         {"mic.volume | Microphone volume: 0.0 dB -> -3.0 dB",
          "Microphone EQ band 2 frequency | Microphone EQ band 2 frequency: 0 Hz -> 500 Hz"},
         {"Sub-mix block values no live command sets (-1): set by the amplifier only"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray im = image16(), sub = subMix();
        c.change(im, sub);
        // The counts are {8, 8} in every case, which is what sends CH10 apart.
        const TuningDifference d = TuningDifference::between(L16, image16(), im, subMix(), sub, {8, 8});
        EXPECT_EQ(lines(d), c.lines) << qPrintable(lines(d).join('\n'));
        EXPECT_EQ(apart(d), c.apart) << qPrintable(apart(d).join('\n'));
    }
}

TEST(TuningDifferenceTest, CopyLinesMovesOnlyTheChosenParameters)
{
    QByteArray tool = image16(), toolSub = subMix();
    putF32(tool, L16.record(2) + OutputHead::Volume, -7.5f);
    putF32(tool, L16.record(2) + OutputHead::Delay, 1.25f);
    putF32(toolSub, 4 * (SubMixLayout::MicFirst + 1), -3.0f);
    const TuningDifference d = TuningDifference::between(L16, image16(), tool, subMix(), toolSub, {16, 16});
    // The three lines are expected in order: CH3 gain, CH3 delay, then microphone volume.
    ASSERT_EQ(d.lines.size(), 3) << qPrintable(lines(d).join('\n'));

    QByteArray im = image16(), sub = subMix();
    TuningDifference::copyLines({d.lines[0], d.lines[2]}, tool, toolSub, &im, &sub);
    // Comparing again must leave only the delay that was not chosen.
    const TuningDifference left = TuningDifference::between(L16, im, tool, sub, toolSub, {16, 16});
    EXPECT_EQ(lines(left), QStringList{"out3.delay | CH03 delay: 0.00 ms -> 1.25 ms"});
}

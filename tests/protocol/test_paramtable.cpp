// The parameter table against the image layouts: every field lands where the family's own
// image code keeps that value, no two fields share a byte, and every range survives the trip
// through the image's word.
#include "device/paramimage.h"
#include "protocol/cmdrecord.h"
#include "protocol/paramtable.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QtEndian>

#include <functional>

namespace {

struct Family
{
    const char* name;
    const ImageLayout& layout;
};

const Family kFamilies[] = {{"16x16", ImageLayout::i16o16()}, {"8x12", ImageLayout::i8o12()}};

// One field at one place, set through the image's own setter (which writes the value with
// the family's offsets), then read back through the table.
struct Placement
{
    const char* name;
    const char* key;
    ParamIndex index;
    std::function<void(ParamImage&)> set;
    double expected;
};

const Placement kPlacements[] = {
    {"gain of output 3", "gain", {2}, [](ParamImage& p) { p.setChnVolume(2, -7.5, true); }, -7.5},
    {"delay of output 1", "delay", {0}, [](ParamImage& p) { p.setChnDelay(0, 1.25); }, 1.25},
    {"phase of output 2", "phase", {1}, [](ParamImage& p) { p.setChnPhase(1, 180.0); }, 180.0},
    {"output 4 off", "enabled", {3}, [](ParamImage& p) { p.setChnVolume(3, 0.0, false); }, 0.0},
    {"bypass of output 5", "bypass", {4}, [](ParamImage& p) { p.setChnBypass(4, true); }, 1.0},
    {"speaker role of output 6", "speaker", {5}, [](ParamImage& p) { p.setSpeakerType(5, 17, 2); }, 17},
    {"speaker extra of output 6", "speakerExtra", {5}, [](ParamImage& p) { p.setSpeakerType(5, 17, 2); }, 2},
    {"EQ band 12 frequency", "band.freq", {2, 11}, [](ParamImage& p) { p.setEQBand(2, 11, 900, 3.5, 2.5, 1, true); }, 900},
    {"EQ band 12 gain", "band.gain", {2, 11}, [](ParamImage& p) { p.setEQBand(2, 11, 900, 3.5, 2.5, 1, true); }, 3.5},
    {"EQ band 12 Q", "band.q", {2, 11}, [](ParamImage& p) { p.setEQBand(2, 11, 900, 3.5, 2.5, 1, true); }, 2.5},
    {"EQ band 31 off", "band.enable", {0, 30}, [](ParamImage& p) { p.setEQEnabled(0, 30, 0.0); }, 0.0},
    {"EQ band 4 type", "band.type", {1, 3}, [](ParamImage& p) { p.setEQFilterType(1, 3, 9); }, 9},
    {"high-pass slope", "xo.slope", {3, 31}, [](ParamImage& p) { p.setEQEnabled(3, 31, 4.0); }, 4},
    {"low-pass frequency", "xo.freq", {3, 32}, [](ParamImage& p) { p.setEQBand(3, 32, 8000, -3.0, 0.72, 2, true); }, 8000},
    {"low-pass characteristic", "xo.characteristic", {3, 32}, [](ParamImage& p) { p.setEQBand(3, 32, 8000, -3.0, 0.72, 2, true); }, double(0.72f)},
    {"HIGH-IN input 3 level", "mix.level", {1, -1, 0, 2}, [](ParamImage& p) { p.setInputVolume(1, 2, -12.0); }, -12.0},
    {"LOW-IN input 2 routed", "mix.routed", {4, -1, 1, 1}, [](ParamImage& p) { p.setSource(1); p.setInputEnableMask(4, 0x2); }, 1.0},
    {"BT right level", "mix.level", {0, -1, 2, 1}, [](ParamImage& p) { p.setSource(2); p.setInputVolume(0, 1, -9.0); }, -9.0},
    {"SPDIF left routed", "mix.routed", {1, -1, 3, 2}, [](ParamImage& p) { p.setSource(3); p.setInputEnableMask(1, 0x40); }, 1.0},
    {"USB right level", "mix.level", {5, -1, 4, 5}, [](ParamImage& p) { p.setSource(4); p.setInputVolume(5, 5, -3.0); }, -3.0},
    {"source", "source", {}, [](ParamImage& p) { p.setSource(3); }, 3},
    {"priority", "priority", {}, [](ParamImage& p) { p.setSourcePriority(2); }, 2},
    {"remote time", "remoteTime", {}, [](ParamImage& p) { p.setRemoteTime(250); }, 250},
    {"main volume", "volume.main", {}, [](ParamImage& p) { p.setMainVolume(-3.0, -10.0, true, false); }, -10.0},
    {"main volume switch", "volume.mainSwitch", {}, [](ParamImage& p) { p.setMainVolume(-3.0, -10.0, true, false); }, 0.0},
    {"relay 3", "relay", {-1, -1, -1, 2}, [](ParamImage& p) { p.setRelayMask(0x4); }, 1.0},
};

} // namespace

TEST(ParameterTable, PlacesEveryFieldWhereTheImageKeepsItAndNoTwoOverlap)
{
    for (const Family& fam : kFamilies) {
        SCOPED_TRACE(fam.name);
        for (const Placement& c : kPlacements) {
            SCOPED_TRACE(c.name);
            const ParamField* f = ParamTable::field(c.key);
            ASSERT_NE(f, nullptr);
            ParamImage img(fam.layout);
            const QByteArray before = img.bytes();
            c.set(img);
            const int off = ParamTable::offset(fam.layout, *f, c.index);
            ASSERT_GE(off, 0);
            EXPECT_EQ(ParamTable::read(*f, img.bytes(), off), c.expected);
            // the setter changed the field's word (or the value was there already)
            EXPECT_TRUE(before.mid(off, 4) != img.bytes().mid(off, 4) || ParamTable::read(*f, before, off) == c.expected);
        }

        // every listed value: aligned, inside the image, on a byte no other value uses
        QSet<int> used;
        int count = 0;
        ParamTable::forEachValue(fam.layout, {fam.layout.channels, fam.layout.maxInputs}, [&](const ParamValue& v) {
            ++count;
            EXPECT_EQ(v.offset % 4, 0) << v.label().toStdString();
            EXPECT_TRUE(v.offset >= 0 && v.offset + 4 <= fam.layout.imageSize) << v.label().toStdString();
            EXPECT_FALSE(used.contains(v.offset)) << v.label().toStdString() << " overlaps another value";
            used.insert(v.offset);
        });
        // and nothing outside the scene records and the live part of the device block
        for (int off : used)
            EXPECT_TRUE(off < fam.layout.channels * fam.layout.recordSize
                        || (off >= fam.layout.deviceBlock() && off < fam.layout.deviceBlock() + fam.layout.dbDefaultScene))
                << off;
        EXPECT_GT(count, 0);
    }
    QSet<int> sub;
    ParamTable::forEachSubMixValue([&](const ParamValue& v) {
        EXPECT_TRUE(v.offset >= 4 && v.offset + 4 <= SubMixLayout::Size) << v.label().toStdString();
        EXPECT_FALSE(sub.contains(v.offset)) << v.label().toStdString();
        sub.insert(v.offset);
    });
}

// Both ends of every range written into the field's word read back as that end.
TEST(ParameterTable, RangesSurviveTheImageWord)
{
    const ImageLayout& l = ImageLayout::i16o16();
    ParamTable::forEachValue(l, {2, 2}, [&](const ParamValue& v) {
        const ParamField& f = *v.field;
        SCOPED_TRACE(v.label().toStdString());
        ASSERT_LT(f.range.min, f.range.max);
        for (double end : {f.range.min, f.range.max}) {
            QByteArray image(l.imageSize, '\0');
            if (f.word == ParamWord::I32)
                qToLittleEndian<qint32>(qint32(end), image.data() + v.offset);
            else
                qToLittleEndian<float>(float(end), image.data() + v.offset);
            // the word keeps the bound to within half a step (a range too wide for a float,
            // or a fractional one in an integer, would not)
            EXPECT_NEAR(ParamTable::read(f, image, v.offset), end, f.range.step / 2) << end;
        }
    });
}

// What the compare and the command line show for coded values.
TEST(ParameterTable, ShowsCodesByName)
{
    struct Case { const char* key; double value; SourceNames names; const char* shown; };
    const Case cases[] = {
        {"xo.slope", 0, {}, "off"},
        {"xo.slope", 1, {}, "6 dB/oct"},
        {"xo.slope", 8, {}, "48 dB/oct"},
        {"xo.characteristic", CrossoverQ::Base, {}, "Butterworth"},
        {"xo.characteristic", double(float(CrossoverQ::Base + 2 * CrossoverQ::Step)), {}, "Linkwitz"},
        {"band.type", 9, {}, "APF1"},
        {"source", 4, {false, true}, "USB"},
        {"source", 4, {}, "DSD"},
        {"source", 1, {true, false}, "AUX"},
        {"speaker", 20, {}, "RR FULL"},
        {"speaker", 17, {}, "SUB1"},
        {"gain", -7.54, {}, "-7.5 dB"},
        {"delay", 1.256, {}, "1.26 ms"},
        {"band.freq", 99.9, {}, "99 Hz"},
        {"gain", -0.04, {}, "0.0 dB"},
    };
    for (const Case& c : cases) {
        const ParamField* f = ParamTable::field(c.key);
        ASSERT_NE(f, nullptr) << c.key;
        EXPECT_EQ(ParamTable::show(*f, c.value, c.names), QString::fromUtf8(c.shown)) << c.key << " " << c.value;
    }
}

// Two live writes of one record (whichever of its commands they use) share a key, so the
// queue lets the later one replace the earlier; any other pair must not, or a write would be
// dropped in favour of another record's.
TEST(RecordOf, WritesOfOneRecordShareAKeyAndNoOthersDo)
{
    auto words = [](std::initializer_list<quint32> w) {
        QByteArray b(48, '\0');
        int i = 0;
        for (quint32 v : w)
            qToLittleEndian<quint32>(v, b.data() + 4 * i++);
        return b;
    };
    struct Case
    {
        const char* name;
        CmdCode a;
        QByteArray pa;
        CmdCode b;
        QByteArray pb;
        bool same;
    };
    const Case cases[] = {
        {"main and source volume", CmdMainVolume, words({}), CmdSourceVolume, words({1}), true},
        {"band and high-pass of one slot", CmdEQBand, words({2, 31}), CmdHighPass, words({2, 31, 7}), true},
        {"high-pass and low-pass slots", CmdHighPass, words({2, 31}), CmdLowPass, words({2, 32}), false},
        {"one band of two outputs", CmdEQBand, words({1, 4}), CmdEQBand, words({2, 4}), false},
        {"output record, other values", CmdOutputChannel, words({3, 1}), CmdOutputChannel, words({3, 9}), true},
        {"mix level of two sources", CmdInputVolume, words({0, 0, 1, 0, 0, 2}), CmdInputVolume,
         words({0, 0, 1, 0, 0, 3}), false},
        {"mix level of two inputs", CmdInputVolume, words({0, 0, 1}), CmdInputVolume, words({0, 0, 2}), false},
        {"mix routing and mix level", CmdInputEnable, words({0}), CmdInputVolume, words({0}), false},
        {"microphone filters 1 and 6", CmdMicEQBand, words({0, 0}), CmdMicHighPass, words({0, 5}), false},
        {"microphone filter as band or high-pass", CmdMicEQBand, words({0, 5}), CmdMicHighPass, words({0, 5}), true},
        {"the two sub-mix/microphone records", CmdSubMix, words({}), CmdMicSettings, words({}), false},
        {"output record and speaker role", CmdOutputChannel, words({0}), CmdSpeakerType, words({0}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quint64 a = recordOf(c.a, c.pa);
        const quint64 b = recordOf(c.b, c.pb);
        EXPECT_NE(a, 0u);
        EXPECT_NE(b, 0u);
        EXPECT_EQ(a == b, c.same);
    }
    // No record: reads, scene operations, and a payload too short to name the instance.
    EXPECT_EQ(recordOf(CmdReadParams, words({})), 0u);
    EXPECT_EQ(recordOf(CmdSaveScene, words({1})), 0u);
    EXPECT_EQ(recordOf(CmdEQBand, QByteArray(4, '\0')), 0u);
    EXPECT_NE(recordOf(CmdRelay, QByteArray()), 0u) << "a record with one instance needs no key";
}

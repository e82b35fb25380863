#pragma once

#include <QByteArray>
#include <QtGlobal>

// Byte layout of one family's parameter image: the scene part (one record per output and a
// reserved word) followed by the device block. All offsets are in bytes; record offsets are
// relative to the start of a channel record, device block offsets to the start of the block.
//
//     const ImageLayout& l = ImageLayout::i16o16();
//     const int gainOfOutput3 = 2 * l.recordSize + OutputHead::Volume;
struct ImageLayout
{
    int channels;        // channel records in the scene part
    int recordSize;      // bytes per channel record
    int mixInputs;       // entries of the source 0/1 level and routing arrays
    int maxInputs;       // inputs the family can route (bound of every input number)
    int defaultInputs;   // inputs 0..defaultInputs-1 get the diagonal mix defaults
    int src0Level, src0Flag, src1Level, src1Flag;
    int pairBlock;       // first pair block (source 2); sources 3..6 follow at 16 bytes each
    int speakerType, speakerExtra;
    int bands;           // band slot 0; slot n at bands + 20 * n
    int sceneSize;
    int imageSize;
    int relayCount;      // relay flags in the device block
    int dbRelay, dbRemoteTime, dbPriority, dbSource, dbDefaultScene, dbPresence, dbProductCode,
        dbVersion;
    quint32 defaultProductCode;

    int deviceBlock() const { return sceneSize; }
    int deviceBlockSize() const { return imageSize - sceneSize; }
    int record(int chn) const { return chn * recordSize; }
    int band(int chn, int slot) const;
    // Level (flag = false) or routing flag (flag = true) array of source 0 or 1.
    int mixArray(int src, bool flag) const;
    // Pair block of source 2..6 within a record.
    int pair(int src) const;

    static const ImageLayout& i16o16();
    static const ImageLayout& i8o12();
};

// The head of a channel record: five words that one output command carries.
namespace OutputHead {
constexpr int Volume = 0, Delay = 4, Phase = 8, Enabled = 12, Bypass = 16;
constexpr int Size = 20;
} // namespace OutputHead

// A band slot: enable value (slope code for the crossovers), frequency, gain, Q, type.
namespace BandRecord {
constexpr int Enable = 0, Frequency = 4, Gain = 8, Q = 12, Type = 16;
constexpr int Size = 20;
constexpr int Slots = 33;
constexpr int EQSlots = 31;     // slots 0..30; 31 the high-pass, 32 the low-pass
constexpr int HighPassSlot = 31;
constexpr int LowPassSlot = 32;
} // namespace BandRecord

// A pair block: the two inputs of a stereo source.
namespace PairBlock {
constexpr int LeftLevel = 0, RightLevel = 4, LeftFlag = 8, RightFlag = 12;
constexpr int Size = 16;
constexpr int FirstSource = 2, LastSource = 4;   // the sources that commands reach
} // namespace PairBlock

// The volume record at the start of the device block: source volume, main volume, source
// switch, main switch. Both volume commands write all of it.
namespace VolumeRecord {
constexpr int SourceVolume = 0, MainVolume = 4, SourceSwitch = 8, MainSwitch = 12;
constexpr int Size = 16;
} // namespace VolumeRecord

// The sub-mix and microphone block (shared by both families), in 32-bit words.
namespace SubMixLayout {
constexpr int Size = 208;
constexpr int SubMixFirst = 1, SubMixWords = 7;          // enabled, channel, gain, 4 more
constexpr int SubEnabled = 1, SubChannel = 2, SubGain = 3;
constexpr int MicFirst = 12, MicWords = 5;               // on, volume, echo, treble, bass
constexpr int MicFilterFirst = 17, MicFilterWords = 5, MicFilters = 7;  // 5 bands, HP, LP
constexpr int MicFilterSent = 4;                         // words a filter command carries
constexpr int MicHighPass = 5, MicLowPass = 6;
constexpr int micFilter(int f) { return MicFilterFirst + MicFilterWords * f; }
} // namespace SubMixLayout

// One live command: its code and payload.
struct ImageEdit
{
    quint32 cmd = 0;
    QByteArray payload;
};

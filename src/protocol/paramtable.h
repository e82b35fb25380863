#pragma once

#include "protocol/cmdcode.h"
#include "protocol/imagelayout.h"
#include "protocol/paramranges.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>

// The amplifier's live parameters as one table. Every value a live command can change is a
// field: where it lives in the image (or in the sub-mix block), the record and command that
// carry it, its range and step, how it is shown and its label. Everything that lists
// parameters (the image difference, the compare text, the command line's paths, the edit
// history's step names, the value boxes' ranges) loops over this table.
//
//     ParamTable::forEachValue(layout, {outputs, inputs}, [&](const ParamValue& v) {
//         if (differs(tool, amp, v.offset))
//             lines << v.label() + ": " + ParamTable::show(v.field, toolValue, names);
//     });
//
// Adding a parameter: a field here (and a record when a new command carries it), then the
// widget that edits it.

// How a value is shown.
enum class ParamShow {
    Decibel,        // "-7.5 dB"
    Millis,         // "1.25 ms"
    Degrees,        // "180°"
    Hertz,          // "80 Hz" (the integer the amplifier uses)
    Switch,         // "on" / "off"
    Number,         // a plain number with the range's decimals (Q, sub gain)
    Integer,        // an i32 word
    Slope,          // "off", "6 dB/oct" ... "48 dB/oct"
    Characteristic, // "Butterworth", "Bessel", "Linkwitz" from a crossover Q
    FilterType,     // "PEAK", "APF1", "APF2", "high-pass", "low-pass"
    Source,         // "HIGH-IN", "LOW-IN"/"AUX", "BT", "SPDIF", "DSD"/"USB"
    SpeakerRole,    // "NOTUSED" ... "RR FULL"
    Milliseconds,   // an i32 number of ms
};

// What holds a field.
enum class ParamScope {
    Device,     // the device block
    Output,     // a channel record
    Band,       // a band slot of a channel record (slots 0..30)
    Crossover,  // slot 31 or 32
    Mix,        // the mix of one source and input of a channel record
    Relay,      // a relay flag of the device block, one per input
    SubMix,     // the sub-mix and microphone block
    MicFilter,  // a filter of the microphone (5 bands, high-pass, low-pass)
};

// The records live commands carry; each is written whole by its command(s).
enum class ParamRecord {
    Volume,      // device block 0..15: CmdMainVolume and CmdSourceVolume write the same record
    Source,      // CmdSource
    Priority,    // CmdSourcePriority
    RemoteTime,  // CmdRemoteTime
    Relays,      // CmdRelay: the mask of all relay flags
    OutputHead,  // CmdOutputChannel: volume, delay, phase, enabled, bypass
    Speaker,     // CmdSpeakerType: role and extra value
    MixRouting,  // CmdInputEnable: the routing mask of one source of an output
    MixLevel,    // CmdInputVolume: one input's level in one source of an output
    Band,        // CmdEQBand / CmdHighPass / CmdLowPass: one band slot, type and enable together
    SubMix,      // CmdSubMix: words 1..7 of the sub-mix block
    Mic,         // CmdMicSettings: words 12..16
    MicFilter,   // CmdMicEQBand / CmdMicHighPass / CmdMicLowPass: four words of a filter
};

// The order rules of a change of several parameters, as the amplifier needs them.
enum class ParamOrder {
    Any,
    // Mix commands change the block of the amplifier's current source, whatever source
    // they name: a source's mix goes out only while that source is selected, and the
    // target source is selected last.
    WhileSourceCurrent,
    // The amplifier ignores EQ band commands (slots 0..30) of an output whose EQ bypass is
    // on: the bypass is lifted before the bands are sent and set again after them.
    WhileBypassLifted,
    // Sent after the source: the sub mix keeps the sub source in the other family than
    // the main source, so it follows the main source's change.
    AfterSource,
};

struct ParamRecordInfo
{
    ParamRecord record;
    CmdCode cmd;          // the command (for bands and microphone filters: of the EQ slots)
    // The other commands that write the same record whole (the source volume beside the
    // main volume, the crossover slots beside the band slots); code 0 for none.
    std::array<CmdCode, 2> sharedCmds;
    ParamOrder order;
    const char* name;     // for traces and the command line
    // The payload words (their low 16 bits) that name which instance of the record a write
    // carries, e.g. the output and the slot of a band; -1 for none.
    std::array<int, 3> keyWords;
};

// How a field is stored: a single-precision float or a 32-bit integer (little-endian).
enum class ParamWord { F32, I32 };

struct ParamField
{
    const char* key;          // stable identifier, e.g. "gain", "band.freq"
    ParamScope scope;
    ParamRecord record;
    int ImageLayout::*base;   // the layout's offset this field is relative to, or null
    int offset;               // in the record, band slot, pair or block (see ParamTable::offset)
    ParamWord word;
    ParamRange range;
    ParamShow show;
    const char* label;        // translatable (context "ParamTable")
    const char* path;         // command-line path: %1 output, %2 band or input (1-based)
    const char* part;         // the part of the path's value this field is, or ""
};

// One instance of a field: which output, band slot, source and input.
struct ParamIndex
{
    int out = -1;
    int slot = -1;
    int src = -1;
    int in = -1;
};

// A field at one place of one image.
struct ParamValue
{
    const ParamField* field;
    ParamIndex index;
    int offset;   // byte offset in the image (or in the sub-mix block for its scopes)

    // The readable name, e.g. "CH03 gain", "CH01 EQ band 12 frequency", "CH02 high-pass slope".
    QString label() const;
};

// The names a source has on the current model.
struct SourceNames
{
    bool hasAux = false;
    bool hasUsb = false;
};

namespace ParamTable {

const QList<ParamRecordInfo>& records();
const ParamRecordInfo& record(ParamRecord r);
const QList<ParamField>& fields();
// The field with this key; a null pointer when there is none.
const ParamField* field(const char* key);

// The byte offset of a field at an index, in the image (or in the sub-mix block); -1 when
// the index names no place of this layout.
int offset(const ImageLayout& l, const ParamField& f, const ParamIndex& i);

// Every reachable field instance, grouped: device block, then output by output (head, role,
// mix source by source, band slots), then the sub-mix block. Counts are clamped to the
// layout's sizes.
struct Counts
{
    int outputs = 16;
    int inputs = 16;
};
void forEachValue(const ImageLayout& l, Counts counts, const std::function<void(const ParamValue&)>& fn);
// Every field of the sub-mix and microphone block (offsets in the block).
void forEachSubMixValue(const std::function<void(const ParamValue&)>& fn);

// The value as shown, with `extraDecimals` more decimals for numbers.
QString show(const ParamField& f, double value, SourceNames names = {}, int extraDecimals = 0);
// The value of a field in a little-endian image (f32, or i32 for integer displays).
double read(const ParamField& f, const QByteArray& image, int offset);

// Names used by the displays and the command line.
QString sourceName(int src, SourceNames names = {});
QString speakerRoleName(int code);
QString characteristicName(int code);
int characteristicOf(double q);

} // namespace ParamTable

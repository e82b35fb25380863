#pragma once

#include "device/paramimage.h"

#include <QByteArray>
#include <QList>

// Moves an amplifier from one parameter image to another with live commands.
//
// Every whole-tuning operation (undo and redo, A/B, sending the tool's values after a
// compare, copies and imports) is "make the amplifier hold image B where it holds image A".
// `commands` turns that into the fewest live commands, in the order they must go out;
// `apply` is what the amplifier does with one of them, so a caller can keep its own copy
// equal to what was sent. Both are pure: no device, no queue.
//
//     const auto list = ImageDiff::commands(layout, current, wanted, reach);
//     for (const ImageEdit& e : list)
//         device->postCmd(CmdCode(e.cmd), e.payload.constData(), e.payload.size());
//
// Only bytes a live command can set are compared: channels below the output count, mix
// routing flags and relays below the input count, the volume record, source, priority and
// remote time of the device block. Scene bookkeeping (presence, default position), product
// code, firmware version and reserved words are never sent.
//
// The two mix commands carry the source whose block they change; the source command goes
// out before any mix command, so an amplifier that applies mix edits to its current source
// is also served right for the target source.
namespace ImageDiff {

// The counts the commands can reach (the device manager's output and first-input counts);
// both are clamped to the family's sizes.
struct Reach
{
    int outputs = 16;
    int inputs = 16;
};

// Commands of the sub-mix and microphone block (208 bytes, shared by both families).
namespace SubMixCmd {
constexpr quint32 SubMix = 0x20000021;
constexpr quint32 MicSettings = 0x20010002;
constexpr quint32 MicEQBand = 0x20010004;
constexpr quint32 MicHighPass = 0x20010006;
constexpr quint32 MicLowPass = 0x20010007;
} // namespace SubMixCmd

constexpr int kSubMixSize = 208;

// The ordered commands that move an amplifier holding `from` to `to`. Empty when the two
// agree on every reachable byte, or when either image is not layout.imageSize bytes long.
QList<ImageEdit> commands(const ImageLayout& layout, const QByteArray& from, const QByteArray& to, Reach reach);

// The same for the sub-mix/microphone block; empty unless both blocks are 208 bytes.
QList<ImageEdit> subMixCommands(const QByteArray& from, const QByteArray& to);

// Applies one live command to an image as the amplifier does; false (image unchanged) when
// the command is not an image command or names a channel, band or source out of range.
bool apply(const ImageLayout& layout, QByteArray& image, const ImageEdit& edit, Reach reach);
bool applySubMix(QByteArray& block, const ImageEdit& edit);

// Whether the two images agree on every byte `commands` would look at.
bool reachableEqual(const ImageLayout& layout, const QByteArray& a, const QByteArray& b, Reach reach);

} // namespace ImageDiff

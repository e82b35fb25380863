#pragma once

#include "device/paramimage.h"
#include "protocol/imagelayout.h"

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
// The commands follow the order rules of the parameter table (protocol/paramtable.h), which
// `apply` enforces the way the amplifier does:
//  - a mix command changes the block of the amplifier's current source, whatever source it
//    names: each source whose mix differs is selected before its mix, the target source last;
//  - EQ band commands (slots 0..30) of an output whose EQ bypass is on are ignored: the
//    bypass is lifted before the bands and set again after them;
//  - a band slot (type and enable with it) is one command;
//  - the sub-mix block's commands go out after the image's (the sub source follows the main
//    source).
namespace ImageDiff {

// The counts the commands can reach (the device manager's output and first-input counts);
// both are clamped to the family's sizes.
struct Reach
{
    int outputs = 16;
    int inputs = 16;
};


// The ordered commands that move an amplifier holding `from` to `to`. Empty when the two
// agree on every reachable byte, or when either image is not layout.imageSize bytes long.
QList<ImageEdit> commands(const ImageLayout& layout, const QByteArray& from, const QByteArray& to, Reach reach);

// The same for the sub-mix/microphone block; empty unless both blocks are 208 bytes.
QList<ImageEdit> subMixCommands(const QByteArray& from, const QByteArray& to);

// Applies one live command to an image as the amplifier does; false (image unchanged) when
// the command is not an image command, names a channel, band or source out of range, is a
// mix command while the image's current source is none of 0..4, or is an EQ band of an
// output whose bypass is on (the amplifier ignores those).
bool apply(const ImageLayout& layout, QByteArray& image, const ImageEdit& edit, Reach reach);
bool applySubMix(QByteArray& block, const ImageEdit& edit);

// Whether the two images agree on every byte `commands` would look at.
bool reachableEqual(const ImageLayout& layout, const QByteArray& a, const QByteArray& b, Reach reach);

} // namespace ImageDiff

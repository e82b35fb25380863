#pragma once

#include "standin/standinamp.h"

#include <QString>

// The stand-in amplifier of the demo mode (`tavo --demo`, `tavoctl --demo`). It keeps its
// state between runs: one demo amplifier per family and user, its image, scenes and sub-mix
// block in a file of the user's state folder, read when a program starts and written when
// it is done with the amplifier. The programs reach it under the same lock as a real one.
namespace StandinDemo {

// The firmware version the demo amplifier reports (V1.2.0): a real one, so the firmware
// file-name check of an upgrade applies as it does with hardware.
constexpr quint32 kFirmwareVersion = 0x00010200;

// The demo configuration of a family ("16x16" or "8x12"); productId and productCode 0 keep
// the family's own.
StandinConfig config(const QString& family, unsigned short productId = 0, quint32 productCode = 0);

// The file the demo amplifier of a family is kept in:
// $XDG_STATE_HOME/tavo/demo-FAMILY.state (~/.local/state when XDG_STATE_HOME is unset).
QString statePath(const QString& family);

// Reads the kept state into amp; false (amp untouched) when there is none or the file does
// not fit amp's layout.
bool load(StandinAmp& amp, const QString& path);
// Writes amp's state, replacing the file as a whole.
bool save(const StandinAmp& amp, const QString& path);
// Starts the family's demo amplifier fresh: its file is removed.
bool reset(const QString& family);

} // namespace StandinDemo

#pragma once

#include "protocol/cmdcode.h"

#include <QByteArray>

// Which record of the amplifier a live write replaces. Every live write carries a whole
// record, so two writes with the same key carry two copies of one record and the later one
// holds the newer values, whichever command codes they use: the main and the source volume
// commands write the same volume record; a band of an output is one record whether its
// slot goes out as a band, high-pass or low-pass command; the microphone's filters alike.
// The parameter table says which commands write which record and which payload words name
// its instance. 0 for a command that writes no record (reads, scene operations, upgrade
// steps) and for a payload too short to name its record.
quint64 recordOf(CmdCode cmd, const QByteArray& payload);

#pragma once

#include "protocol/cmdcode.h"

#include <QByteArray>
#include <QtEndian>

// Which record of the amplifier a live write replaces. Every live write carries a whole
// record, so two writes with the same key carry two copies of one record and the later one
// holds the newer values, whichever command codes they use: the main and the source volume
// commands write the same volume record; a band of an output is one record whether its
// slot goes out as a band, high-pass or low-pass command; the microphone's filters alike.
// 0 for a command that writes no record (reads, scene operations, upgrade steps) and for a
// payload too short to name its record.
inline quint64 recordOf(CmdCode cmd, const QByteArray& payload)
{
    enum Record : quint64 {
        None, Volume, InputEnable, InputVolume, OutputBand, OutputChannel, Relay, Source, SpeakerType,
        SourcePriority, SubMix, RemoteTime, MicSettings, MicBand
    };
    bool whole = true;
    auto word = [&](int i) -> quint64 {
        if (payload.size() < 4 * (i + 1)) {
            whole = false;
            return 0;
        }
        return qFromLittleEndian<quint32>(payload.constData() + 4 * i) & 0xFFFFu;
    };
    auto key = [&](Record r, quint64 a = 0, quint64 b = 0, quint64 c = 0) -> quint64 {
        return whole ? (quint64(r) << 48) | (a << 32) | (b << 16) | c : 0;
    };
    switch (cmd) {
    case CmdMainVolume:
    case CmdSourceVolume:
        return key(Volume);
    case CmdInputEnable:
        return key(InputEnable, word(0), word(5));
    case CmdInputVolume:
        return key(InputVolume, word(0), word(2), word(5));
    case CmdEQBand:
    case CmdHighPass:
    case CmdLowPass:
        return key(OutputBand, word(0), word(1));
    case CmdOutputChannel:
        return key(OutputChannel, word(0));
    case CmdRelay:
        return key(Relay);
    case CmdSource:
        return key(Source);
    case CmdSpeakerType:
        return key(SpeakerType, word(0));
    case CmdSourcePriority:
        return key(SourcePriority);
    case CmdSubMix:
        return key(SubMix);
    case CmdRemoteTime:
        return key(RemoteTime);
    case CmdMicSettings:
        return key(MicSettings);
    case CmdMicEQBand:
    case CmdMicHighPass:
    case CmdMicLowPass:
        return key(MicBand, word(1));
    default:
        return None;
    }
}

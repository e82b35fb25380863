#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

class DSPDevice;

// The live parameters of the command line by readable path, with the ranges of the
// window's controls. Outputs, inputs and EQ bands count from 1 as the window shows them:
//   outN.gain      dB, -40..0            outN.delay   ms, 0..15
//   outN.mute      on|off                outN.phase   0|180
//   outN.eq.B      freq,gain,q           (B 1..31; 20..20000 Hz, -12..12 dB, 0.7..9)
//   outN.eq.B.type PEAK|APF2|APF1
//   outN.hp, outN.lp  characteristic,freq,slope  (BUTTERWOTH|BESSEL|LINKWITZ, Hz,
//                                                 dB/oct 0 (off), 6, 12 ... 48)
//   inI.outN.level dB, -40..0 (the current source's mix)
//   source         0..4 or HIGH-IN|LOW-IN|BT|SPDIF|DSD
//   submix         channel,gain          (source 0..4, 0..1)
//   mic.on         on|off                mic.volume|echo|treble|bass  dB, -12..12
struct ParamPath
{
    enum Kind {
        Gain, Delay, Mute, Phase, EQBand, EQType, HighPass, LowPass, InputLevel, Source, SubMix,
        MicOn, MicVolume, MicEcho, MicTreble, MicBass,
    };
    Kind kind = Gain;
    int out = -1;   // 0-based
    int in = -1;    // 0-based
    int band = -1;  // 0-based slot
    QString text;   // as written

    // Parses a path; the indexes are checked against the counts given (outputs, inputs),
    // not against the device. Null with a one-line reason otherwise.
    static std::optional<ParamPath> parse(const QString& path, int outputs, int inputs, QString* error);
    // Every path of an amplifier with these counts, in a stable order.
    static QStringList all(int outputs, int inputs, bool mic, bool subMix);
};

// The value of a path as text (what `get` prints) and as JSON (numbers, booleans, strings
// and small objects).
QString paramText(const DSPDevice& dev, const ParamPath& p);
QJsonValue paramJson(const DSPDevice& dev, const ParamPath& p);

// Checks value against the path's range and, with apply, hands it to the device when it
// differs from the value the device holds (nothing is sent for an equal value). False with
// a reason when the value is not one the window would allow; nothing is changed then.
bool setParam(DSPDevice& dev, const ParamPath& p, const QString& value, QString* error, bool apply = true);

// Source names as the window shows them (0..4).
QString sourceName(int src);

/*
 * Turns tavoctl's text paths, such as out2.eq.3 or in1.out4.level, into a ParamPath made of a kind
 * and zero-based indexes, and reads or writes that parameter in a DSPDevice's image. parse()
 * checks a path against the amplifier's output and input counts, and all() lists the paths in the
 * same spelling. paramText() and paramJson() read one value. setParam() checks a value against the
 * parameter table's ranges, then writes it only when apply is set and the value differs from the
 * image.
 */
#include "ctl/parampath.h"

#include "device/dspdevice.h"
#include "eq/eqtypes.h"
#include "model/datamanager.h"
#include "protocol/paramtable.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

namespace {

// The ranges of the window's controls: the parameter table's.
constexpr double kGainMin = ParamRanges::OutputGain.min, kGainMax = ParamRanges::OutputGain.max;
constexpr double kLevelMin = ParamRanges::MixLevel.min, kLevelMax = ParamRanges::MixLevel.max;
constexpr double kDelayMin = ParamRanges::Delay.min, kDelayMax = ParamRanges::Delay.max;
constexpr double kEqFreqMin = ParamRanges::EQFrequency.min, kEqFreqMax = ParamRanges::EQFrequency.max;
constexpr double kEqGainMin = ParamRanges::EQGain.min, kEqGainMax = ParamRanges::EQGain.max;
constexpr double kEqQMin = ParamRanges::EQQ.min, kEqQMax = ParamRanges::EQQ.max;
constexpr double kMicMin = ParamRanges::MicLevel.min, kMicMax = ParamRanges::MicLevel.max;
constexpr double kSubGainMin = ParamRanges::SubGain.min, kSubGainMax = ParamRanges::SubGain.max;
// Slopes are stored as a code and shown as six times that code.
constexpr int kSlopeMaxCode = int(ParamRanges::SlopeCode.max);
// A crossover's characteristic index ch is stored as the Q value kCharQBase + kCharQStep * ch.
constexpr double kCharQBase = CrossoverQ::Base;
constexpr double kCharQStep = CrossoverQ::Step;
// Every high- or low-pass band is written with this gain.
constexpr float kCrossoverGain = -3.0f;

// Indexed by characteristic: setParam turns an index into a Q value, and the readers map the Q
// back to an index through characteristicOf. BUTTERWOTH is printed as written here.
const QStringList& characteristicNames()
{
    static const QStringList names{QStringLiteral("BUTTERWOTH"), QStringLiteral("BESSEL"),
                                   QStringLiteral("LINKWITZ")};
    return names;
}

struct TypeName { int code; const char* name; };
// The band types a value may name. Any other code read from the image is printed as its number.
constexpr TypeName kBandTypes[] = {{EQ_PEAK, "PEAK"}, {EQ_APF2, "APF2"}, {EQ_APF1, "APF1"}};

// Drops the sign of a rounded negative zero: -0.04 with one decimal prints "-0.0" and becomes
// "0.0".
QString num(double v, int decimals)
{
    QString s = QString::number(v, 'f', decimals);
    if (s.startsWith(QLatin1Char('-')) && s.toDouble() == 0.0)
        s.remove(0, 1);
    return s;
}

// The range check includes both ends. Infinity and NaN fail as not numbers. The message quotes the
// text as given and prints the bounds with two decimals.
bool toNumber(const QString& text, double lo, double hi, double* out, QString* error, const QString& what)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        *error = QStringLiteral("%1: '%2' is not a number").arg(what, text);
        return false;
    }
    if (v < lo || v > hi) {
        *error = QStringLiteral("%1: %2 is outside %3..%4").arg(what, text, num(lo, 2), num(hi, 2));
        return false;
    }
    *out = v;
    return true;
}

// Accepts on, 1 or true and off, 0 or false, in any case and ignoring surrounding spaces.
bool toSwitch(const QString& text, bool* out, QString* error, const QString& what)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("on") || t == QLatin1String("1") || t == QLatin1String("true")) {
        *out = true;
        return true;
    }
    if (t == QLatin1String("off") || t == QLatin1String("0") || t == QLatin1String("false")) {
        *out = false;
        return true;
    }
    *error = QStringLiteral("%1: '%2' is not on or off").arg(what, text);
    return false;
}

int characteristicOf(double q) { return ParamTable::characteristicOf(q); }

QString bandTypeName(int code)
{
    for (const TypeName& t : kBandTypes)
        if (t.code == code)
            return QLatin1String(t.name);
    return QString::number(code);
}

} // namespace

QString sourceName(int src) { return ParamTable::sourceName(src); }

// p.text keeps the path as typed for error messages, while matching uses the trimmed lowercase
// form, so " OUT1.Gain" parses.
std::optional<ParamPath> ParamPath::parse(const QString& path, int outputs, int inputs, QString* error)
{
    ParamPath p;
    p.text = path;
    const QString s = path.trimmed().toLower();
    static const QHash<QString, Kind> simple{
        {QStringLiteral("source"), Source},       {QStringLiteral("submix"), SubMix},
        {QStringLiteral("mic.on"), MicOn},        {QStringLiteral("mic.volume"), MicVolume},
        {QStringLiteral("mic.echo"), MicEcho},    {QStringLiteral("mic.treble"), MicTreble},
        {QStringLiteral("mic.bass"), MicBass},
    };
    if (simple.contains(s)) {
        p.kind = simple.value(s);
        return p;
    }
    // Group 2 is the field. An EQ band puts its number in group 3 and ".type" in group 4.
    static const QRegularExpression outRe(
        QStringLiteral("^out(\\d+)\\.(gain|delay|mute|phase|hp|lp|eq\\.(\\d+)(\\.type)?)$"));
    static const QRegularExpression inRe(QStringLiteral("^in(\\d+)\\.out(\\d+)\\.level$"));
    QRegularExpressionMatch m = outRe.match(s);
    if (m.hasMatch()) {
        // Paths count from 1: out1 becomes index 0, and out0 gives -1, which the check rejects
        // along with any output beyond the amplifier's count.
        p.out = m.captured(1).toInt() - 1;
        if (p.out < 0 || p.out >= outputs) {
            *error = QStringLiteral("%1: this amplifier has outputs 1..%2").arg(path).arg(outputs);
            return std::nullopt;
        }
        const QString what = m.captured(2);
        if (what == QLatin1String("gain")) p.kind = Gain;
        else if (what == QLatin1String("delay")) p.kind = Delay;
        else if (what == QLatin1String("mute")) p.kind = Mute;
        else if (what == QLatin1String("phase")) p.kind = Phase;
        else if (what == QLatin1String("hp")) { p.kind = HighPass; p.band = EQSlot::HighPass; }
        else if (what == QLatin1String("lp")) { p.kind = LowPass; p.band = EQSlot::LowPass; }
        else {
            // eq.1 is band 0. The band is checked only after the output has passed.
            p.band = m.captured(3).toInt() - 1;
            if (p.band < 0 || p.band >= EQSlot::BandCount) {
                *error = QStringLiteral("%1: EQ bands are 1..%2").arg(path).arg(EQSlot::BandCount);
                return std::nullopt;
            }
            // out1.eq.2.type gives EQType, and out1.eq.2 gives EQBand.
            p.kind = m.captured(4).isEmpty() ? EQBand : EQType;
        }
        return p;
    }
    m = inRe.match(s);
    if (m.hasMatch()) {
        p.kind = InputLevel;
        p.in = m.captured(1).toInt() - 1;
        p.out = m.captured(2).toInt() - 1;
        // Both indexes are checked, and the message names both ranges.
        if (p.in < 0 || p.in >= inputs || p.out < 0 || p.out >= outputs) {
            *error = QStringLiteral("%1: this amplifier has inputs 1..%2 and outputs 1..%3")
                         .arg(path).arg(inputs).arg(outputs);
            return std::nullopt;
        }
        return p;
    }
    *error = QStringLiteral("%1: unknown parameter (see tavoctl --help)").arg(path);
    return std::nullopt;
}

// Per output: its six fields, then eq.N and eq.N.type for each band. Then all input-to-output
// levels, then source. That is outputs × (6 + 2 × BandCount) + inputs × outputs + 1 paths, plus 1
// for the sub-mix and 5 for the microphone.
QStringList ParamPath::all(int outputs, int inputs, bool mic, bool subMix)
{
    QStringList list;
    for (int o = 1; o <= outputs; ++o) {
        const QString b = QStringLiteral("out%1.").arg(o);
        for (const char* n : {"gain", "delay", "mute", "phase", "hp", "lp"})
            list << b + QLatin1String(n);
        for (int band = 1; band <= EQSlot::BandCount; ++band) {
            list << b + QStringLiteral("eq.%1").arg(band);
            list << b + QStringLiteral("eq.%1.type").arg(band);
        }
    }
    for (int i = 1; i <= inputs; ++i)
        for (int o = 1; o <= outputs; ++o)
            list << QStringLiteral("in%1.out%2.level").arg(i).arg(o);
    list << QStringLiteral("source");
    if (subMix)
        list << QStringLiteral("submix");
    if (mic)
        for (const char* n : {"on", "volume", "echo", "treble", "bass"})
            list << QStringLiteral("mic.") + QLatin1String(n);
    return list;
}

QJsonValue paramJson(const DSPDevice& dev, const ParamPath& p)
{
    switch (p.kind) {
    case ParamPath::Gain: return dev.getChnVolume(p.out);
    case ParamPath::Delay: return dev.getChnDelay(p.out);
    // Mute is reported as the inverse of the output being enabled.
    case ParamPath::Mute: return !dev.isOutputEnabled(p.out);
    case ParamPath::Phase: return dev.getChnPhase(p.out);
    case ParamPath::EQBand:
        return QJsonObject{{QStringLiteral("freq"), dev.getEQFrequency(p.out, p.band)},
                           {QStringLiteral("gain"), dev.getEQGain(p.out, p.band)},
                           {QStringLiteral("q"), dev.getEQQValue(p.out, p.band)}};
    case ParamPath::EQType: return bandTypeName(dev.getEQFilterType(p.out, p.band));
    case ParamPath::HighPass:
    case ParamPath::LowPass: {
        // For crossovers the enabled code is the slope code: 4 reads as slope 24, and 0 means off.
        const int code = int(dev.getEQEnabled(p.out, p.band));
        return QJsonObject{
            {QStringLiteral("characteristic"), characteristicNames().at(characteristicOf(dev.getEQQValue(p.out, p.band)))},
            {QStringLiteral("freq"), dev.getEQFrequency(p.out, p.band)},
            {QStringLiteral("slope"), code * 6}};
    }
    case ParamPath::InputLevel: return dev.getInputVolume(p.out, p.in);
    case ParamPath::Source: return sourceName(dev.getSource());
    case ParamPath::SubMix:
        return QJsonObject{{QStringLiteral("channel"), sourceName(dev.getSubChn())},
                           {QStringLiteral("gain"), double(dev.getSubGain())}};
    case ParamPath::MicOn: return dev.isMicOn();
    case ParamPath::MicVolume: return double(dev.getMicVolume());
    case ParamPath::MicEcho: return double(dev.getMicEcho());
    case ParamPath::MicTreble: return double(dev.getMicTreble());
    case ParamPath::MicBass: return double(dev.getMicBass());
    }
    return QJsonValue();
}

// Numbers are rounded per kind: gains and levels to 1 decimal, delay to 2, phase to 0. Bands and
// crossovers print comma-separated triples in the order setParam takes them.
QString paramText(const DSPDevice& dev, const ParamPath& p)
{
    switch (p.kind) {
    case ParamPath::Gain: return num(dev.getChnVolume(p.out), 1);
    case ParamPath::Delay: return num(dev.getChnDelay(p.out), 2);
    case ParamPath::Mute: return dev.isOutputEnabled(p.out) ? QStringLiteral("off") : QStringLiteral("on");
    case ParamPath::Phase: return num(dev.getChnPhase(p.out), 0);
    case ParamPath::EQBand:
        return QStringLiteral("%1,%2,%3").arg(dev.getEQFrequency(p.out, p.band))
            .arg(num(dev.getEQGain(p.out, p.band), 1), num(dev.getEQQValue(p.out, p.band), 2));
    case ParamPath::EQType: return bandTypeName(dev.getEQFilterType(p.out, p.band));
    case ParamPath::HighPass:
    case ParamPath::LowPass:
        return QStringLiteral("%1,%2,%3")
            .arg(characteristicNames().at(characteristicOf(dev.getEQQValue(p.out, p.band))))
            .arg(dev.getEQFrequency(p.out, p.band))
            .arg(int(dev.getEQEnabled(p.out, p.band)) * 6);
    case ParamPath::InputLevel: return num(dev.getInputVolume(p.out, p.in), 1);
    case ParamPath::Source: return sourceName(dev.getSource());
    case ParamPath::SubMix: return QStringLiteral("%1,%2").arg(sourceName(dev.getSubChn()), num(dev.getSubGain(), 2));
    case ParamPath::MicOn: return dev.isMicOn() ? QStringLiteral("on") : QStringLiteral("off");
    case ParamPath::MicVolume: return num(dev.getMicVolume(), 1);
    case ParamPath::MicEcho: return num(dev.getMicEcho(), 1);
    case ParamPath::MicTreble: return num(dev.getMicTreble(), 1);
    case ParamPath::MicBass: return num(dev.getMicBass(), 1);
    }
    return QString();
}

namespace {
// Matches, in upper case, the source name, its digit 0..4, AUX for 1 and USB for 4.
bool parseSource(const QString& text, int* src, QString* error, const QString& what)
{
    const QString t = text.trimmed().toUpper();
    for (int i = 0; i < 5; ++i)
        if (t == sourceName(i) || t == QString::number(i) ||
            (i == 1 && t == QLatin1String("AUX")) || (i == 4 && t == QLatin1String("USB"))) {
            *src = i;
            return true;
        }
    *error = QStringLiteral("%1: '%2' is no source (HIGH-IN, LOW-IN, BT, SPDIF, DSD or 0..4)").arg(what, text);
    return false;
}
} // namespace

// With apply false the value is only checked and nothing is sent. With apply true a setter runs
// only when the new value differs from the image.
bool setParam(DSPDevice& dev, const ParamPath& p, const QString& value, QString* error, bool apply)
{
    // The image holds single-precision values.
    auto same = [](double a, double b) { return float(a) == float(b); };
    const QString what = p.text;
    const QStringList parts = value.split(QLatin1Char(','));
    double v = 0.0;
    bool on = false;
    switch (p.kind) {
    case ParamPath::Gain:
        if (!toNumber(value, kGainMin, kGainMax, &v, error, what))
            return false;
        // The current enabled state is passed along, so setting the gain leaves the mute as it is.
        if (apply && !same(v, dev.getChnVolume(p.out)))
            dev.setChnVolume(p.out, v, dev.isOutputEnabled(p.out));
        return true;
    case ParamPath::Delay:
        if (!toNumber(value, kDelayMin, kDelayMax, &v, error, what))
            return false;
        if (apply && !same(v, dev.getChnDelay(p.out)))
            dev.setChnDelay(p.out, v);
        return true;
    case ParamPath::Mute:
        if (!toSwitch(value, &on, error, what))
            return false;
        // A write is needed only when on equals the enabled state: mute on with the output enabled
        // re-sends the current gain with the enabled state false.
        if (apply && on == dev.isOutputEnabled(p.out))
            dev.setChnVolume(p.out, dev.getChnVolume(p.out), !on);
        return true;
    case ParamPath::Phase:
        if (!toNumber(value, 0, 180, &v, error, what))
            return false;
        // The range check has already rejected values such as 200. Inside the range, only 0 and
        // 180 pass, so 90 fails here.
        if (v != 0.0 && v != 180.0) {
            *error = QStringLiteral("%1: the phase is 0 or 180").arg(what);
            return false;
        }
        if (apply && !same(v, dev.getChnPhase(p.out)))
            dev.setChnPhase(p.out, v);
        return true;
    case ParamPath::EQBand: {
        double f = 0, g = 0, q = 0;
        if (parts.size() != 3) {
            *error = QStringLiteral("%1: give freq,gain,q").arg(what);
            return false;
        }
        if (!toNumber(parts[0], kEqFreqMin, kEqFreqMax, &f, error, what + QStringLiteral(" freq")) ||
            !toNumber(parts[1], kEqGainMin, kEqGainMax, &g, error, what + QStringLiteral(" gain")) ||
            !toNumber(parts[2], kEqQMin, kEqQMax, &q, error, what + QStringLiteral(" q")))
            return false;
        // The frequency is rounded to an integer: 1000.4 becomes 1000. The band keeps its enabled
        // code.
        const int freq = int(std::lround(f));
        if (apply && (freq != dev.getEQFrequency(p.out, p.band) || !same(g, dev.getEQGain(p.out, p.band)) ||
                      !same(q, dev.getEQQValue(p.out, p.band))))
            dev.setEQBand(p.out, p.band, freq, g, q, int(dev.getEQEnabled(p.out, p.band)), true);
        return true;
    }
    case ParamPath::EQType: {
        const QString t = value.trimmed().toUpper();
        for (const TypeName& n : kBandTypes)
            if (t == QLatin1String(n.name)) {
                if (apply && n.code != dev.getEQFilterType(p.out, p.band))
                    dev.setEQFilterType(p.out, p.band, n.code);
                return true;
            }
        *error = QStringLiteral("%1: the type is PEAK, APF2 or APF1").arg(what);
        return false;
    }
    case ParamPath::HighPass:
    case ParamPath::LowPass: {
        if (parts.size() != 3) {
            *error = QStringLiteral("%1: give characteristic,freq,slope").arg(what);
            return false;
        }
        const QString c = parts[0].trimmed().toUpper();
        // BUTTERWORTH is accepted as another spelling of the first entry. Failing a name, the
        // digits 0, 1 or 2 give the index directly.
        int ch = characteristicNames().indexOf(c == QLatin1String("BUTTERWORTH") ? QStringLiteral("BUTTERWOTH") : c);
        if (ch < 0) {
            bool ok = false;
            ch = parts[0].trimmed().toInt(&ok);
            if (!ok || ch < 0 || ch > 2) {
                *error = QStringLiteral("%1: the characteristic is BUTTERWOTH, BESSEL or LINKWITZ").arg(what);
                return false;
            }
        }
        double f = 0, slope = 0;
        if (!toNumber(parts[1], kEqFreqMin, kEqFreqMax, &f, error, what + QStringLiteral(" freq")) ||
            !toNumber(parts[2], 0, kSlopeMaxCode * 6, &slope, error, what + QStringLiteral(" slope")))
            return false;
        // Only multiples of 6 pass: 24 gives code 4, 20 fails here, and 0 switches the filter off.
        if (std::fmod(slope, 6.0) != 0.0) {
            *error = QStringLiteral("%1: the slope is 0 (off) or a multiple of 6 up to 48").arg(what);
            return false;
        }
        const float q = float(kCharQBase + kCharQStep * ch);
        const int freq = int(std::lround(f));
        const int code = int(slope / 6);
        // The band is also rewritten when its gain differs from the crossover gain, even with the
        // other values unchanged.
        if (apply && (freq != dev.getEQFrequency(p.out, p.band) || code != int(dev.getEQEnabled(p.out, p.band)) ||
                      !same(q, dev.getEQQValue(p.out, p.band)) || !same(kCrossoverGain, dev.getEQGain(p.out, p.band))))
            dev.setEQBand(p.out, p.band, freq, kCrossoverGain, double(q), code, true);
        return true;
    }
    case ParamPath::InputLevel:
        if (!toNumber(value, kLevelMin, kLevelMax, &v, error, what))
            return false;
        if (apply && !same(v, dev.getInputVolume(p.out, p.in)))
            dev.setInputVolume(p.out, p.in, v);
        return true;
    case ParamPath::Source: {
        int src = 0;
        if (!parseSource(value, &src, error, what))
            return false;
        if (apply && src != dev.getSource())
            dev.setSource(src);
        return true;
    }
    case ParamPath::SubMix: {
        int src = 0;
        double g = 0;
        if (parts.size() != 2) {
            *error = QStringLiteral("%1: give channel,gain").arg(what);
            return false;
        }
        if (!parseSource(parts[0], &src, error, what) || !toNumber(parts[1], kSubGainMin, kSubGainMax, &g, error, what + QStringLiteral(" gain")))
            return false;
        // Channel and gain are sent separately, each only when it changed.
        if (apply && src != dev.getSubChn())
            dev.setSubChn(src);
        if (apply && float(g) != dev.getSubGain())
            dev.setSubGain(float(g));
        return true;
    }
    case ParamPath::MicOn:
        if (!toSwitch(value, &on, error, what))
            return false;
        if (apply && on != dev.isMicOn())
            dev.setMicOn(on);
        return true;
    case ParamPath::MicVolume:
    case ParamPath::MicEcho:
    case ParamPath::MicTreble:
    case ParamPath::MicBass: {
        if (!toNumber(value, kMicMin, kMicMax, &v, error, what))
            return false;
        const float f = float(v);
        // The range is shared by the four microphone values. Without apply nothing more is done.
        if (!apply)
            return true;
        if (p.kind == ParamPath::MicVolume && f != dev.getMicVolume()) dev.setMicVolume(f);
        if (p.kind == ParamPath::MicEcho && f != dev.getMicEcho()) dev.setMicEcho(f);
        if (p.kind == ParamPath::MicTreble && f != dev.getMicTreble()) dev.setMicTreble(f);
        if (p.kind == ParamPath::MicBass && f != dev.getMicBass()) dev.setMicBass(f);
        return true;
    }
    }
    // Reached only for a kind that no case above handles.
    return false;
}

/*
 * Reads the filter lists written by room measurement tools, plans how their peaking filters map
 * onto the amplifier's bands, and writes bands back out in the same form. parseEQFilterText()
 * finds "Filter n:" and "Preamp:" lines and hands each filter's tokens to readFilter().
 * planEQImport() then clamps the peaking filters to the limits and builds a translated report of
 * everything skipped, cut or changed. formatEQFilterText() writes lines that parseEQFilterText()
 * reads back as peaking filters.
 */
#include "eq/eqfiltertext.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The context of this file's texts in the translation files.
struct FilterTextTexts { Q_DECLARE_TR_FUNCTIONS(EQFilterText) };

// At most this many entries of one kind are named in the report; the rest are counted.
constexpr int kListed = 8;

bool readNumber(const QString& token, double* out)
{
    if (token.contains(QLatin1Char(',')))
        return false;
    bool ok = false;
    // The C locale always takes a point as the decimal mark, whatever the user's locale. Trailing
    // text makes the conversion fail.
    const double v = QLocale::c().toDouble(token, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// The filter fields after "Filter n:", tokens already split; false when unreadable.
bool readFilter(const QStringList& tokens, EQTextFilter* f, bool* on)
{
    if (tokens.isEmpty())
        return false;
    // The state and type are compared in upper case, so "on", "On" and "ON" are all accepted.
    const QString state = tokens.at(0).toUpper();
    if (state == QLatin1String("OFF")) {
        *on = false;
        return true;
    }
    if (state != QLatin1String("ON") || tokens.size() < 2)
        return false;
    *on = true;
    f->type = tokens.at(1).toUpper();
    // A NONE type counts as off: it is neither imported nor listed as skipped.
    if (f->type == QLatin1String("NONE")) {
        *on = false;
        return true;
    }
    f->peaking = f->type == QLatin1String("PK") || f->type == QLatin1String("PEQ");
    if (!f->peaking)
        return true;  // other types are listed, their values do not matter

    bool haveF = false, haveG = false, haveQ = false;
    for (int i = 2; i < tokens.size(); ++i) {
        const QString key = tokens.at(i).toLower();
        // The index moves onto the value only when there is a token after the key, so a key at the
        // end of the line fails.
        auto next = [&](double* v) { return i + 1 < tokens.size() && readNumber(tokens.at(++i), v); };
        if (key == QLatin1String("fc")) {
            if (!next(&f->freq))
                return false;
            // An optional "kHz" unit after the number scales it: "Fc 2.5 kHz" gives 2500 Hz.
            if (i + 1 < tokens.size() && tokens.at(i + 1).compare(QLatin1String("khz"), Qt::CaseInsensitive) == 0) {
                f->freq *= 1000.0;
                ++i;
            }
            haveF = true;
        } else if (key == QLatin1String("gain")) {
            if (!next(&f->gain))
                return false;
            haveG = true;
        } else if (key == QLatin1String("q")) {
            if (!next(&f->q))
                return false;
            haveQ = true;
        } else if (key == QLatin1String("bw")) {
            // Both "BW Oct 0.50" and "BW 0.50" are accepted.
            if (i + 1 < tokens.size() && tokens.at(i + 1).compare(QLatin1String("oct"), Qt::CaseInsensitive) == 0)
                ++i;
            double n = 0.0;
            // A bandwidth of 0 would make p - 1 zero, so it is refused. For n = 1, p = 2 and Q =
            // 1.414; for n = 0.5, Q ≈ 1.189 / 0.414 ≈ 2.871.
            if (!next(&n) || !(n > 0.0) || n > 100.0)
                return false;
            const double p = std::pow(2.0, n);
            f->q = std::sqrt(p) / (p - 1.0);
            haveQ = true;
        }
        // Units ("Hz", "dB") and anything else are passed over.
    }
    // A key given twice keeps its last value.
    return haveF && haveG && haveQ && std::isfinite(f->freq) && std::isfinite(f->q);
}

QString number(double v, int decimals)
{
    // Very large values are shown with four significant digits, so the report stays short.
    if (std::fabs(v) >= 1.0e7)
        return QString::number(v, 'g', 4);
    return QString::number(v, 'f', decimals);
}

QString listOf(const QStringList& items)
{
    QStringList shown = items.mid(0, kListed);
    QString text = shown.join(QStringLiteral(", "));
    // With 11 items, the first 8 are named and " and 3 more" is added.
    if (items.size() > kListed)
        text += FilterTextTexts::tr(" and %n more", nullptr, int(items.size() - kListed));
    return text;
}

} // namespace

EQFilterText parseEQFilterText(const QByteArray& text)
{
    EQFilterText out;
    // The number after "Filter" is optional, so the second form "Filter:" also matches. The
    // patterns are built once and shared by all calls.
    static const QRegularExpression filterHead(QStringLiteral("^filter\\s*\\d*\\s*:"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression preampHead(QStringLiteral("^preamp\\s*:"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));

    QString all = QString::fromUtf8(text);
    // A leading byte-order mark is dropped so that the first line's head can match.
    if (all.startsWith(QChar(0xfeff)))
        all.remove(0, 1);
    const QStringList lines = all.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        // trimmed() also removes the '\r' of CRLF line ends.
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch head = filterHead.match(line);
        if (head.hasMatch()) {
            const QStringList tokens = line.mid(head.capturedLength()).split(blanks, Qt::SkipEmptyParts);
            EQTextFilter f;
            f.line = n + 1;
            bool on = false;
            if (!readFilter(tokens, &f, &on))
                out.unreadable.append(n + 1);
            else if (on)
                out.filters.append(f);
            continue;
        }
        const QRegularExpressionMatch pre = preampHead.match(line);
        if (pre.hasMatch()) {
            const QStringList tokens = line.mid(pre.capturedLength()).split(blanks, Qt::SkipEmptyParts);
            double v = 0.0;
            // Only the first token is read, and a later Preamp line replaces an earlier one.
            if (!tokens.isEmpty() && readNumber(tokens.at(0), &v)) {
                out.hasPreamp = true;
                out.preamp = v;
                out.preampLine = n + 1;
            } else {
                out.unreadable.append(n + 1);
            }
        }
        // Headers, notes and blank lines are not filters.
    }
    return out;
}

EQImportPlan planEQImport(const EQFilterText& text, const EQImportLimits& limits)
{
    EQImportPlan plan;
    QStringList skips;
    QStringList clamps;
    int firstLeftOverLine = 0;
    for (const EQTextFilter& f : text.filters) {
        if (!f.peaking) {
            skips << FilterTextTexts::tr("%1 at line %2").arg(f.type).arg(f.line);
            continue;
        }
        if (plan.bands.size() >= limits.bands) {
            // The first left-over filter's line is kept for the report; later ones are only
            // counted.
            if (plan.leftOver++ == 0)
                firstLeftOverLine = f.line;
            continue;
        }
        EQBandValues b;
        b.enable = 1.0;
        b.type = EQ_PEAK;
        // The change check compares the clamped value, not the rounded integer, so rounding 274.4
        // to 274 is not reported.
        const double freq = std::clamp(f.freq, limits.freqMin, limits.freqMax);
        b.frequency = int(std::lround(freq));
        b.gain = std::clamp(f.gain, limits.gainMin, limits.gainMax);
        b.q = std::clamp(f.q, limits.qMin, limits.qMax);
        // For example, Fc 25000 is stored as 20000 Hz with the default limits, and a line is added
        // to the report.
        if (freq != f.freq)
            clamps << FilterTextTexts::tr("frequency %1 Hz at line %2 set to %3 Hz")
                          .arg(number(f.freq, 0)).arg(f.line).arg(b.frequency);
        if (b.gain != f.gain)
            clamps << FilterTextTexts::tr("gain %1 dB at line %2 set to %3 dB")
                          .arg(number(f.gain, 1)).arg(f.line).arg(number(b.gain, 1));
        if (b.q != f.q)
            clamps << FilterTextTexts::tr("Q %1 at line %2 set to %3").arg(number(f.q, 3)).arg(f.line).arg(number(b.q, 1));
        plan.bands.append(b);
    }
    // Unreadable lines come after the other skipped types in the list, not in file order.
    for (int line : text.unreadable)
        skips << FilterTextTexts::tr("unreadable line %1").arg(line);
    plan.skipped = int(skips.size());
    // With nothing to import, the report stays empty even if lines were skipped.
    if (plan.bands.isEmpty())
        return plan;

    QStringList report;
    QString head = FilterTextTexts::tr("Imported %n filters", nullptr, int(plan.bands.size()));
    if (!skips.isEmpty())
        head += FilterTextTexts::tr(", %n skipped: ", nullptr, plan.skipped) + listOf(skips);
    report << head;
    if (plan.leftOver > 0)
        report << FilterTextTexts::tr("%n filters from line %1 on left out: the amplifier has %2 bands", nullptr, plan.leftOver)
                      .arg(firstLeftOverLine).arg(limits.bands);
    if (!clamps.isEmpty())
        report << FilterTextTexts::tr("Limited: ") + listOf(clamps);
    // For example, 5 imported filters and 10 bands give "Bands 6 to 10 set flat".
    if (plan.bands.size() < limits.bands)
        report << FilterTextTexts::tr("Bands %1 to %2 set flat").arg(plan.bands.size() + 1).arg(limits.bands);
    // The preamp is only reported; no band or gain takes it.
    if (text.hasPreamp)
        report << FilterTextTexts::tr("Preamp %1 dB at line %2 not applied").arg(number(text.preamp, 1)).arg(text.preampLine);
    plan.report = report.join(QLatin1Char('\n'));
    return plan;
}

QByteArray formatEQFilterText(const QList<EQBandValues>& bands, const QString& title)
{
    QString out = QStringLiteral("Filter Settings file\n\n");
    if (!title.isEmpty())
        out += title + QStringLiteral("\n\n");
    int n = 0;
    for (const EQBandValues& b : bands) {
        ++n;
        // Each band is written as an ON PK line with its frequency, gain and Q, with fixed widths
        // that keep the columns aligned.
        out += QString::asprintf("Filter %2d: ON  PK       Fc %5d Hz  Gain %5.1f dB  Q %6.3f\n", n, b.frequency,
                                 b.gain, b.q);
    }
    return out.toUtf8();
}

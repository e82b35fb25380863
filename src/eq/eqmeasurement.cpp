/*
 * Reads and writes measured frequency responses: text lines of frequency, level and an optional
 * phase column, and samples them on a log-frequency axis. parseEQMeasurement() walks the bytes
 * line by line. It skips blank and '*' lines, allows a single header line before the first point,
 * and lets parseLine() choose the separators and decimal mark for each line. Each point must keep
 * the column count, raise the frequency and stay within the value and point limits; the first
 * failure ends parsing with a message naming the line. formatEQMeasurement() writes a '*' header
 * and tab-separated rows that this parser reads back.
 */
#include "eq/eqmeasurement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The context of this file's texts in the translation files.
struct MeasurementTexts { Q_DECLARE_TR_FUNCTIONS(EQMeasurement) };

// Levels beyond this are not a measurement of a loudspeaker.
constexpr double kMaxAbsLevel = 1000.0;

// A half-open byte range into the input text. It owns nothing and points into the caller's buffer.
struct Field {
    const char* begin;
    const char* end;
};

inline bool isBlank(char c)
{
    // '\n' is left out because lines are already split on it.
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// One number, the whole field; with a decimal comma the one comma stands for the point.
bool parseNumber(Field f, bool decimalComma, double& out)
{
    while (f.begin < f.end && isBlank(*f.begin))
        ++f.begin;
    while (f.end > f.begin && isBlank(f.end[-1]))
        --f.end;
    if (f.begin < f.end && *f.begin == '+')
        ++f.begin;
    const qsizetype len = f.end - f.begin;
    // The 64-byte cap keeps the copy inside buf.
    if (len <= 0 || len > 64)
        return false;
    char buf[65];
    std::memcpy(buf, f.begin, size_t(len));
    if (decimalComma) {
        // Only one comma is allowed, and no point. "1,5" gives 1.5; "1.000,5" and "1,000,5" are
        // refused.
        char* comma = static_cast<char*>(std::memchr(buf, ',', size_t(len)));
        if (comma) {
            if (std::memchr(buf, '.', size_t(len)) || std::memchr(comma + 1, ',', size_t(len - (comma + 1 - buf))))
                return false;
            *comma = '.';
        }
    }
    // from_chars takes no leading '+' (already dropped) and no "0x"; it does take "inf" and
    // "nan", which are refused below.
    const auto res = std::from_chars(buf, buf + len, out);
    // The whole field must be used, so "12Hz" is refused.
    return res.ec == std::errc() && res.ptr == buf + len && std::isfinite(out);
}

// Splits at runs of the given separator characters; empty fields between runs do not occur.
int splitRuns(const char* b, const char* e, const char* seps, Field* fields, int maxFields)
{
    int n = 0;
    const char* p = b;
    while (p < e) {
        while (p < e && std::strchr(seps, *p))
            ++p;
        if (p >= e)
            break;
        const char* start = p;
        while (p < e && !std::strchr(seps, *p))
            ++p;
        // Returns one more than the limit as soon as an extra field appears, without scanning the
        // rest.
        if (n == maxFields)
            return maxFields + 1;
        fields[n++] = {start, p};
    }
    return n;
}

// Splits at every comma (fields may be empty).
int splitCommas(const char* b, const char* e, Field* fields, int maxFields)
{
    int n = 0;
    const char* start = b;
    // Running to p == e closes the last field, so "1,2," gives three fields; its empty third field
    // then fails in parseNumber.
    for (const char* p = b; p <= e; ++p) {
        if (p == e || *p == ',') {
            if (n == maxFields)
                return maxFields + 1;
            fields[n++] = {start, p};
            start = p + 1;
        }
    }
    return n;
}

constexpr int kMaxFields = 3;

// Numbers of one data line; false when the line is not one.
bool parseLine(const char* b, const char* e, double* values, int& count)
{
    // The extra slot holds the field that shows a line has too many columns.
    Field fields[kMaxFields + 1];
    const bool hasSemicolon = std::memchr(b, ';', size_t(e - b)) != nullptr;
    const bool hasComma = std::memchr(b, ',', size_t(e - b)) != nullptr;
    // A line with commas and no semicolon is first read as comma-separated with decimal points.
    // "100,85.2" gives 100 and 85.2. "100,5 85,2" fails here, because the field "5 85" is not one
    // number, and is then read below as 100.5 and 85.2.
    if (hasComma && !hasSemicolon) {
        const int n = splitCommas(b, e, fields, kMaxFields);
        if (n >= 2 && n <= kMaxFields) {
            bool all = true;
            for (int i = 0; i < n && all; ++i)
                all = parseNumber(fields[i], false, values[i]);
            if (all) {
                count = n;
                return true;
            }
        }
    }
    // On a semicolon line, semicolons and blanks both separate and a comma is the decimal mark:
    // "100,5;85,2" gives 100.5 and 85.2.
    const int n = splitRuns(b, e, hasSemicolon ? "; \t\r\f\v" : " \t\r\f\v", fields, kMaxFields);
    if (n < 2 || n > kMaxFields)
        return false;
    for (int i = 0; i < n; ++i) {
        if (!parseNumber(fields[i], hasComma || hasSemicolon, values[i]))
            return false;
    }
    count = n;
    return true;
}

EQMeasurementResult failure(int line, const QString& text)
{
    EQMeasurementResult r;
    r.errorLine = line;
    r.error = line > 0 ? MeasurementTexts::tr("Line %1: %2").arg(line).arg(text) : text;
    return r;
}

} // namespace

EQMeasurementResult parseEQMeasurement(const QByteArray& text)
{
    // The size is checked before anything is parsed.
    if (text.size() > EQMeasurementLimits::kMaxBytes)
        return failure(0, MeasurementTexts::tr("The file is larger than 16 MB."));
    EQMeasurementResult result;
    EQMeasurement& m = result.measurement;
    const char* p = text.constData();
    const char* const end = p + text.size();
    // A UTF-8 byte-order mark is skipped.
    if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;
    int line = 0;
    bool headerSeen = false;
    int columns = 0;
    while (p < end) {
        ++line;
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!eol)
            eol = end;
        const char* b = p;
        const char* e = eol;
        p = eol + 1;
        while (b < e && isBlank(*b))
            ++b;
        // Trailing blank trimming also removes the '\r' of CRLF line ends.
        while (e > b && isBlank(e[-1]))
            --e;
        if (b == e || *b == '*')
            continue;
        // A NUL byte anywhere in the line ends the parse with an error.
        if (std::memchr(b, '\0', size_t(e - b)))
            return failure(line, MeasurementTexts::tr("the line is not text."));
        double v[kMaxFields];
        int n = 0;
        if (!parseLine(b, e, v, n)) {
            // Only one header line is allowed, only before the first point, and only one starting
            // with a letter or a quote. A line like "Freq,SPL" is passed over; a second such line
            // fails.
            const bool word = (*b >= 'A' && *b <= 'Z') || (*b >= 'a' && *b <= 'z') || *b == '"';
            if (m.freq.empty() && !headerSeen && word) {
                headerSeen = true;
                continue;
            }
            return failure(line, MeasurementTexts::tr("expected a frequency and a level, separated by a tab, blank, comma or semicolon."));
        }
        // The first data line fixes the number of columns for the whole file.
        if (columns == 0)
            columns = n;
        else if (n != columns)
            return failure(line, MeasurementTexts::tr("the number of columns differs from the lines before."));
        if (!(v[0] > 0.0))
            return failure(line, MeasurementTexts::tr("the frequency must be above 0 Hz."));
        // Frequencies must rise strictly. eqInterpolateLogFreq() divides by log(f1 / f0), which is
        // zero for equal neighbours.
        if (!m.freq.empty() && !(v[0] > m.freq.back()))
            return failure(line, MeasurementTexts::tr("the frequency is not above the one before."));
        if (std::fabs(v[1]) > kMaxAbsLevel || (n == 3 && std::fabs(v[2]) > 1.0e6))
            return failure(line, MeasurementTexts::tr("the value is out of range."));
        if (int(m.freq.size()) >= EQMeasurementLimits::kMaxPoints)
            return failure(line, MeasurementTexts::tr("the file has more than 200000 points."));
        if (m.freq.empty()) {
            // Reserve from the line length of the first point: no more than the file can hold.
            const qsizetype estimate = std::min<qsizetype>(text.size() / std::max<qsizetype>(4, e - b + 1) + 16,
                                                           EQMeasurementLimits::kMaxPoints);
            m.freq.reserve(size_t(estimate));
            m.spl.reserve(size_t(estimate));
            if (n == 3)
                m.phase.reserve(size_t(estimate));
        }
        m.freq.push_back(v[0]);
        m.spl.push_back(v[1]);
        if (n == 3)
            m.phase.push_back(v[2]);
    }
    // An empty file, or one with only comments, also fails here.
    if (m.freq.size() < 2)
        return failure(0, MeasurementTexts::tr("The file holds fewer than two measurement points."));
    result.ok = true;
    return result;
}

bool readEQMeasurementFile(const QString& path, QByteArray& data, QString* error)
{
    QFile file(path);
    QString text;
    if (!file.open(QIODevice::ReadOnly))
        text = MeasurementTexts::tr("The file cannot be opened.");
    else if (file.size() > EQMeasurementLimits::kMaxBytes)
        text = MeasurementTexts::tr("The file is larger than 16 MB.");
    if (!text.isEmpty()) {
        if (error)
            *error = text;
        return false;
    }
    // Read one byte more than allowed: a file that grew after the check is still refused.
    data = file.read(EQMeasurementLimits::kMaxBytes + 1);
    return true;
}

EQMeasurementResult loadEQMeasurement(const QString& path)
{
    QByteArray data;
    QString error;
    if (!readEQMeasurementFile(path, data, &error))
        return failure(0, error);
    EQMeasurementResult r = parseEQMeasurement(data);
    if (r.ok)
        r.measurement.name = QFileInfo(path).fileName();
    return r;
}

double eqInterpolateLogFreq(const std::vector<double>& freq, const std::vector<double>& values, double f)
{
    if (freq.empty() || values.size() != freq.size())
        return 0.0;
    // Frequencies outside the range take the end values. Because the test is negated, a NaN
    // frequency also returns the first value.
    if (!(f > freq.front()))
        return values.front();
    if (!(f < freq.back()))
        return values.back();
    // Because f lies strictly inside the range, i falls between 1 and size - 1, so both neighbours
    // exist.
    const auto it = std::upper_bound(freq.begin(), freq.end(), f);
    const size_t i = size_t(it - freq.begin());
    const double f0 = freq[i - 1], f1 = freq[i];
    // t is measured in log frequency. With f0 = 100 and f1 = 200, f = 141.42 gives t = 0.5,
    // halfway between the two levels.
    const double t = std::log(f / f0) / std::log(f1 / f0);
    return values[i - 1] + t * (values[i] - values[i - 1]);
}

double EQMeasurement::splAt(double f) const
{
    return eqInterpolateLogFreq(freq, spl, f);
}

double EQMeasurement::meanLevel(double f1, double f2) const
{
    if (freq.empty() || !(f1 > 0.0) || !(f2 > 0.0))
        return 0.0;
    // The bounds may come in either order.
    if (f2 < f1)
        std::swap(f1, f2);
    constexpr int kSamples = 256;
    const double l1 = std::log(f1), l2 = std::log(f2);
    double sum = 0.0;
    for (int i = 0; i < kSamples; ++i)
        sum += splAt(std::exp(l1 + (l2 - l1) * (i + 0.5) / kSamples));
    return sum / kSamples;
}

QByteArray formatEQMeasurement(const EQMeasurement& m)
{
    QString name = m.name;
    // Line breaks in the name become blanks, keeping it on its one '*' line.
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Phase is written only when there is one phase value per frequency.
    const bool phase = m.phase.size() == m.freq.size();
    QByteArray text = "* Measurement: " + name.toUtf8() + '\n';
    text += phase ? "* Freq(Hz)\tSPL(dB)\tPhase(degrees)\n" : "* Freq(Hz)\tSPL(dB)\n";
    text.reserve(text.size() + qsizetype(m.freq.size()) * 36);
    // Rows stop at the shorter of freq and spl.
    for (size_t i = 0; i < m.freq.size() && i < m.spl.size(); ++i) {
        text += QByteArray::number(m.freq[i], 'f', 6) + '\t' + QByteArray::number(m.spl[i], 'f', 4);
        if (phase)
            text += '\t' + QByteArray::number(m.phase[i], 'f', 4);
        text += '\n';
    }
    return text;
}

bool saveEQMeasurement(const EQMeasurement& measurement, const QString& path, QString* error)
{
    // QSaveFile replaces the target only on commit(), so a failed or short write leaves an
    // existing file as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const QByteArray text = formatEQMeasurement(measurement);
        if (file.write(text) == text.size() && file.commit())
            return true;
    }
    if (error)
        *error = MeasurementTexts::tr("The file cannot be written.");
    return false;
}

/*
 * Reads a microphone calibration file. Header lines before the data are scanned for a sensitivity
 * and then turned into comment lines, so the measurement parser reads the rest with the file's own
 * line numbers. The parsed points are checked against the calibration limits and become a
 * MicCalibration, whose curve is interpolated over log frequency. applyCalibration subtracts that
 * curve and the sensitivity from a measured response, and subtracts the calibration's phase when
 * both carry one.
 */
#include "measure/miccalibration.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

struct CalibrationTexts { Q_DECLARE_TR_FUNCTIONS(MicCalibration) };

MicCalibrationResult failure(int line, const QString& text)
{
    MicCalibrationResult r;
    r.errorLine = line;
    r.error = line > 0 ? CalibrationTexts::tr("Line %1: %2").arg(line).arg(text) : text;
    return r;
}

bool isHeaderStart(char c)
{
    // Digits, signs and dots are not header starts, so a line that begins with a number is taken
    // as data.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '"' || c == '#' || c == '*';
}

} // namespace

double MicCalibration::dbAt(double f) const
{
    return eqInterpolateLogFreq(freq, db, f);
}

double MicCalibration::phaseAt(double f) const
{
    return eqInterpolateLogFreq(freq, phaseDeg, f);
}

MicCalibrationResult parseMicCalibration(const QByteArray& text)
{
    if (text.size() > EQMeasurementLimits::kMaxBytes)
        return failure(0, CalibrationTexts::tr("The file is larger than 16 MB."));
    // The header lines become comments of the measurement format, the line count kept, so
    // that the data lines are read, and their faults named, by the one parser of that format.
    QList<QByteArray> lines = text.split('\n');
    static const QRegularExpression sensLine(QStringLiteral("\\bsens(?:itivity)?\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sensValue(
        QStringLiteral("\\bsens(?:itivity)?(?:\\s+factor)?\\s*[=:]?\\s*([-+]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))\\s*db"),
        QRegularExpression::CaseInsensitiveOption);
    MicCalibration cal;
    QList<int> dataLines; // 1-based line of every data line, in order
    bool dataSeen = false;
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray& line = lines[i];
        const QByteArray trimmed = line.trimmed();
        // A leading UTF-8 byte order mark on the first line is removed so that it does not hide
        // the line's first character.
        if (i == 0 && trimmed.startsWith("\xEF\xBB\xBF"))
            line = line.mid(3);
        const QByteArray body = line.trimmed();
        // Blank lines and '*' comments are skipped anywhere, including among the data lines.
        if (body.isEmpty() || body.startsWith('*'))
            continue;
        // Once a data line has been seen, a later line that starts with a letter is no longer a
        // header and goes to the measurement parser as data.
        if (!dataSeen && isHeaderStart(body.front())) {
            const QString header = QString::fromUtf8(body);
            // Only a header that names sens or sensitivity as a whole word must carry a value;
            // e.g. "Sens Factor =-1.25dB" gives -1.25.
            if (header.contains(sensLine)) {
                const QRegularExpressionMatch m = sensValue.match(header);
                if (!m.hasMatch())
                    return failure(i + 1, CalibrationTexts::tr("the sensitivity line holds no level in dB."));
                if (cal.hasSensitivity)
                    return failure(i + 1, CalibrationTexts::tr("a second sensitivity line."));
                cal.sensitivityDb = m.captured(1).toDouble();
                if (std::fabs(cal.sensitivityDb) > MicCalibrationLimits::kMaxAbsSensitivityDb)
                    return failure(i + 1, CalibrationTexts::tr("the sensitivity is out of range."));
                cal.hasSensitivity = true;
            }
            // The line is replaced by a comment rather than removed, so the line count and the
            // numbers in the parser's errors stay those of the file.
            line = "*";
            continue;
        }
        dataSeen = true;
        dataLines.append(i + 1);
    }
    const EQMeasurementResult parsed = parseEQMeasurement(lines.join('\n'));
    if (!parsed.ok) {
        // The measurement parser's own texts name the line already.
        MicCalibrationResult r;
        r.errorLine = parsed.errorLine;
        r.error = parsed.error;
        return r;
    }
    const EQMeasurement& m = parsed.measurement;
    // Equal counts tie each parsed point to its source line in dataLines, which the range errors
    // below name; a mismatch is reported for the whole file.
    if (m.size() != dataLines.size())
        return failure(0, CalibrationTexts::tr("The file holds no calibration."));
    for (int k = 0; k < m.size(); ++k) {
        if (m.freq[size_t(k)] > MicCalibrationLimits::kMaxHz)
            return failure(dataLines[k], CalibrationTexts::tr("the frequency is above 100 kHz."));
        if (std::fabs(m.spl[size_t(k)]) > MicCalibrationLimits::kMaxAbsDb)
            return failure(dataLines[k], CalibrationTexts::tr("the correction is beyond 40 dB."));
    }
    cal.freq = m.freq;
    cal.db = m.spl;
    cal.phaseDeg = m.phase;
    MicCalibrationResult r;
    r.ok = true;
    r.calibration = std::move(cal);
    return r;
}

MicCalibrationResult loadMicCalibration(const QString& path)
{
    QByteArray data;
    QString error;
    if (!readEQMeasurementFile(path, data, &error))
        return failure(0, error);
    MicCalibrationResult r = parseMicCalibration(data);
    if (r.ok)
        r.calibration.name = QFileInfo(path).fileName();
    return r;
}

void applyCalibration(MeasuredResponse& response, const MicCalibration& calibration)
{
    if (calibration.isEmpty())
        return;
    // Phase is corrected only when the calibration has one and the response's phase covers every
    // frequency, which is not the case after averaging positions.
    const bool phase = !calibration.phaseDeg.empty() && response.phaseDeg.size() == response.freq.size();
    for (size_t i = 0; i < response.freq.size() && i < response.db.size(); ++i) {
        const double f = response.freq[i];
        // Example: a microphone that reads 2 dB high, with a -1 dB correction at f, lowers the
        // level there by 1 dB.
        response.db[i] -= calibration.dbAt(f) + calibration.sensitivityDb;
        if (phase) {
            response.phaseDeg[i] = wrapPhaseDegrees(response.phaseDeg[i] - calibration.phaseAt(f));
        }
    }
}

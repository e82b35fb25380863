#include "widgets/doublespinbox.h"

#include <QFontMetrics>
#include <QHash>
#include <QLocale>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

DoubleSpinBox::DoubleSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setDecimals(1);
    setKeyboardTracking(false);
}

void DoubleSpinBox::setKiloNotation(bool on)
{
    if (on == m_kiloNotation)
        return;
    m_kiloNotation = on;
    // Show the current value in the new notation.
    lineEdit()->setText(prefix() + textFromValue(value()) + suffix());
    update();
}

void DoubleSpinBox::setAllFonts(const QFont& font)
{
    setFont(font);
    lineEdit()->setFont(font);
}

namespace {

// The advances of the ten digits as a locale writes them, in one font; measured once per
// font and locale.
struct DigitAdvances {
    QString digit[10];
    int advance[10] = {};
    // The widest digit, and the widest of 1 to 9 (a leading digit).
    int widest = 0;
    int widestLeading = 1;
};

const DigitAdvances& digitAdvances(const QFont& font, const QLocale& locale)
{
    static QHash<QString, DigitAdvances> cache;
    const QString key = font.key() + QLatin1Char('|') + locale.name();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const QFontMetrics fm(font);
    DigitAdvances d;
    for (int i = 0; i < 10; ++i) {
        d.digit[i] = locale.toString(i);
        d.advance[i] = fm.horizontalAdvance(d.digit[i]);
        if (d.advance[i] > d.advance[d.widest])
            d.widest = i;
        if (i > 0 && d.advance[i] > d.advance[d.widestLeading])
            d.widestLeading = i;
    }
    return *cache.insert(key, d);
}

// The integers from 0 to limit whose digits are widest, as candidates: limit itself, for
// each of its digits a smaller one (the widest allowed) followed by widest digits, and one
// digit fewer, all widest. Whatever integer 0..limit is written, one of these is at least
// as wide digit by digit.
QStringList widestIntegers(qint64 limit, const DigitAdvances& d)
{
    const QString s = QString::number(std::max<qint64>(limit, 0));
    auto write = [&](const QString& ascii) {
        QString out;
        for (QChar c : ascii)
            out += d.digit[c.digitValue()];
        return out;
    };
    auto widestBelow = [&](int below, bool leading) {
        int best = -1;
        for (int i = leading ? 1 : 0; i < below; ++i)
            if (best < 0 || d.advance[i] > d.advance[best])
                best = i;
        return best;
    };
    QStringList out{write(s)};
    for (int i = 0; i < s.size(); ++i) {
        const int smaller = widestBelow(s.at(i).digitValue(), i == 0);
        if (smaller < 0)
            continue;
        QString ascii = s.left(i) + QChar(u'0' + smaller);
        ascii += QString(s.size() - i - 1, QChar(u'0' + d.widest));
        out << write(ascii);
    }
    if (s.size() > 1)
        out << write(QChar(u'0' + d.widestLeading) + QString(s.size() - 2, QChar(u'0' + d.widest)));
    return out;
}

} // namespace

QString DoubleSpinBox::widestText() const
{
    const QFont font = lineEdit()->font();
    const double lo = minimum();
    const double hi = maximum();
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                            .arg(font.key())
                            .arg(lo)
                            .arg(hi)
                            .arg(decimals())
                            .arg(m_kiloNotation)
                            .arg(isGroupSeparatorShown())
                            .arg(locale().name())
                            .arg(prefix() + QChar(0) + suffix());
    if (key == m_widestKey)
        return m_widest;

    // Candidates from the range's extremes and digit counts: for each sign the range
    // reaches, the widest integer parts up to its largest magnitude, the widest fraction
    // for the decimals shown, and in kilo notation the widest thousands with a hundreds
    // digit. Values are rounded to the decimals shown, so below 1000 the integer part is at
    // most 999 when kilo notation takes over at 1000.
    const DigitAdvances& d = digitAdvances(font, locale());
    const QLocale loc = locale();
    QString fraction;
    if (decimals() > 0) {
        fraction = loc.decimalPoint();
        for (int i = 0; i < decimals(); ++i)
            fraction += d.digit[d.widest];
    }
    auto grouped = [&](const QString& digits) {
        if (!isGroupSeparatorShown() || digits.size() <= 3)
            return digits;
        QString out = digits;
        for (qsizetype i = out.size() - 3; i > 0; i -= 3)
            out.insert(i, loc.groupSeparator());
        return out;
    };
    constexpr double kLimit = 1e15; // beyond it no box shows values anyway
    QStringList candidates{textFromValue(lo), textFromValue(hi)};
    for (int sign = 0; sign < 2; ++sign) {
        const double reach = sign == 0 ? hi : -lo;
        if (!(reach > 0.0))
            continue;
        const double magnitude = std::min(reach, kLimit);
        const QString minus = sign == 1 ? loc.negativeSign() : QString();
        const bool kilo = m_kiloNotation && magnitude >= 1000.0;
        const double rounded = std::floor(magnitude * std::pow(10.0, decimals()) + 0.5) / std::pow(10.0, decimals());
        const qint64 plainLimit = kilo ? 999 : static_cast<qint64>(std::trunc(rounded));
        for (const QString& digits : widestIntegers(plainLimit, d))
            candidates << minus + grouped(digits) + fraction;
        if (kilo) {
            const QString hundreds = QString(kKilo) + d.digit[d.widestLeading];
            for (const QString& digits : widestIntegers(static_cast<qint64>(std::trunc(magnitude / 1000)), d))
                candidates << minus + digits + hundreds;
        }
    }
    const QFontMetrics fm(font);
    QString widest;
    int widestAdvance = -1;
    for (const QString& c : std::as_const(candidates)) {
        const QString text = prefix() + c + suffix();
        const int advance = fm.horizontalAdvance(text);
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widest = text;
        }
    }
    m_widestKey = key;
    m_widest = widest;
    return widest;
}

int DoubleSpinBox::fittingWidth() const
{
    QLineEdit* edit = lineEdit();
    // Try a wide box: what is not edit field is frame and buttons.
    constexpr int kProbe = 1000;
    QStyleOptionSpinBox box;
    box.initFrom(this);
    box.rect = QRect(0, 0, kProbe, std::max(height(), 1));
    box.buttonSymbols = buttonSymbols();
    box.frame = hasFrame();
    box.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    if (buttonSymbols() != QAbstractSpinBox::NoButtons)
        box.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    const QRect field = style()->subControlRect(QStyle::CC_SpinBox, &box, QStyle::SC_SpinBoxEditField, this);
    const int boxFrame = kProbe - field.width();

    QStyleOptionFrame frame;
    frame.initFrom(edit);
    frame.rect = QRect(0, 0, kProbe, std::max(field.height(), 1));
    frame.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit);
    const QMargins margins = edit->textMargins();
    // The line edit keeps two pixels free on each side of the text and draws the cursor
    // after it.
    constexpr int kEditMargins = 2 * 2 + 1;
    const int editFrame = kProbe - contents.width() + margins.left() + margins.right() + kEditMargins;

    return QFontMetrics(edit->font()).horizontalAdvance(widestText()) + boxFrame + editFrame;
}

void DoubleSpinBox::setFixedSizeFitting(int width, int height)
{
    setFixedHeight(height);
    setFixedWidth(std::max(width, fittingWidth()));
}

QValidator::State DoubleSpinBox::validate(QString& text, int& pos) const
{
    if (!m_kiloNotation)
        return QDoubleSpinBox::validate(text, pos);
    const qsizetype kilos = text.toUpper().count(kKilo);
    if (kilos >= 2)
        return QValidator::Invalid;
    if (kilos == 1)
        return QValidator::Acceptable;
    // Plain numbers follow the standard rules, so nothing unreadable gets past the editor.
    return QDoubleSpinBox::validate(text, pos);
}

double DoubleSpinBox::valueFromText(const QString& text) const
{
    if (!m_kiloNotation)
        return QDoubleSpinBox::valueFromText(text);
    QString upper = text.toUpper();
    if (!prefix().isEmpty() && upper.startsWith(prefix().toUpper()))
        upper.remove(0, prefix().size());
    if (!suffix().isEmpty() && upper.endsWith(suffix().toUpper()))
        upper.chop(suffix().size());
    upper = upper.trimmed();
    if (!upper.contains(kKilo))
        return QDoubleSpinBox::valueFromText(text);

    const QStringList parts = upper.split(kKilo, Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 2)
        return value();
    double numbers[2] = {0.0, 0.0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        double n = locale().toDouble(parts.at(i), &ok);
        if (!ok)
            n = parts.at(i).toDouble(&ok);
        if (!ok || !std::isfinite(n))
            return value();
        numbers[i] = n;
    }
    if (parts.size() == 1)
        return std::trunc(numbers[0] * 1000);
    return std::trunc(numbers[1] * 100 + std::trunc(numbers[0] * 1000));
}

QString DoubleSpinBox::textFromValue(double v) const
{
    // Beyond 1e15 the kilo digits would not fit the integer conversion; such values are no
    // frequency anyway.
    if (!m_kiloNotation || std::fabs(v) < 1000 || !(std::fabs(v) < 1e15))
        return QDoubleSpinBox::textFromValue(v);
    const long long thousands = static_cast<long long>(std::trunc(v / 1000));
    const int hundreds = int(static_cast<long long>(std::trunc(std::fabs(v))) % 1000 / 100);
    if (hundreds != 0)
        return QStringLiteral("%1K%2").arg(thousands).arg(hundreds);
    return QStringLiteral("%1K").arg(thousands);
}

void DoubleSpinBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_PageUp:
        stepBy(1);
        event->accept();
        return;
    case Qt::Key_Minus:
        // In a box that holds negative values '-' is the sign being typed.
        if (minimum() < 0) {
            QDoubleSpinBox::keyPressEvent(event);
            return;
        }
        stepBy(-1);
        event->accept();
        return;
    case Qt::Key_PageDown:
        stepBy(-1);
        event->accept();
        return;
    default:
        QDoubleSpinBox::keyPressEvent(event);
    }
}

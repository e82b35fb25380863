#include "widgets/doublespinbox.h"

#include <QFontMetrics>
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

QString DoubleSpinBox::widestText() const
{
    const QFont font = lineEdit()->font();
    const double lo = minimum();
    const double hi = maximum();
    const double step = singleStep() > 0.0 ? singleStep() : 1.0;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                            .arg(font.key())
                            .arg(lo)
                            .arg(hi)
                            .arg(step)
                            .arg(decimals())
                            .arg(m_kiloNotation)
                            .arg(prefix(), suffix());
    if (key == m_widestKey)
        return m_widest;
    const QFontMetrics fm(font);
    constexpr double kMaxSamples = 4000.0;
    const double stride = std::max(step, (hi - lo) / kMaxSamples);
    QString widest;
    int widestAdvance = -1;
    auto consider = [&](double v) {
        const QString text = prefix() + textFromValue(v) + suffix();
        const int advance = fm.horizontalAdvance(text);
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widest = text;
        }
    };
    consider(lo);
    consider(hi);
    if (std::isfinite(lo) && std::isfinite(hi))
        for (double v = lo + stride; v < hi; v += stride)
            consider(v);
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

#include "widgets/doublespinbox.h"

#include <QKeyEvent>
#include <QLineEdit>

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

#pragma once

#include <QDoubleSpinBox>

// A spin box that reads and writes values of 1000 and more in kilo notation ("1K5" for
// 1500, "2K" for 2000; "2k" and "1.5K" are read too). Values are taken on Enter or when the
// box loses focus. '+', '=' and PageUp step up, '-' and PageDown step down by one single step
// ('-' is typed as the sign instead when the box's range reaches below 0).
// With kilo notation off it reads and writes like the standard spin box.
class DoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit DoubleSpinBox(QWidget* parent = nullptr);

    void setKiloNotation(bool on);
    bool kiloNotation() const { return m_kiloNotation; }
    // Sets the font on the box and on its line edit.
    void setAllFonts(const QFont& font);

    // A text at least as wide, in the line edit's font, as every value of the box's range
    // written with prefix and suffix. Worked out from the range's extremes and digit counts
    // (a few measurements; the digits' advances are measured once per font), and cached for
    // the font, range and format.
    QString widestText() const;
    // The smallest box width that shows widestText() whole: its advance in the line edit's
    // font plus what the box's frame and buttons and the line edit's frame, margins and
    // cursor take, as the current style (sheet) draws them.
    int fittingWidth() const;
    // Fixes the box's height and sets its width to the larger of `width` and fittingWidth().
    void setFixedSizeFitting(int width, int height);

    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    static constexpr QChar kKilo = QLatin1Char('K');
    bool m_kiloNotation = true;
    // widestText() for the font, range and notation it was worked out for.
    mutable QString m_widestKey;
    mutable QString m_widest;
};

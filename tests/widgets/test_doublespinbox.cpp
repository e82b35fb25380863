/*
 * Checks that DoubleSpinBox writes, reads and validates values in kilo notation, where "1K5"
 * stands for 1500, and that its key handling, Enter-only commit and computed widest text behave as
 * the tests expect. Every test except the width test builds its box through frequencyBox, so all
 * texts are compared in the C locale with a '.' decimal point. The width test instead sets up each
 * box from a table of ranges, decimals, suffixes and fonts, then measures every value the range
 * can hold.
 */
#include "widgets/doublespinbox.h"

#include "qtprint.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The C locale keeps the decimal point '.' whatever the machine's locale is. The value is set
// after the range because a QDoubleSpinBox starts with a maximum of 99.99, which would clamp 440
// to 99.99.
std::unique_ptr<DoubleSpinBox> frequencyBox(double value)
{
    auto b = std::make_unique<DoubleSpinBox>();
    b->setLocale(QLocale::c());
    b->setRange(0, 20000);
    b->setValue(value);
    return b;
}

// Types text into the box's editor as a user would and confirms it with Enter.
void typeAndEnter(DoubleSpinBox& box, const QString& text)
{
    // Selecting all and deleting first makes the typed text replace the old value instead of being
    // inserted into it.
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, text);
    QTest::keyClick(&box, Qt::Key_Return);
}

} // namespace

TEST(DoubleSpinBox, WritesKiloNotation)
{
    auto b = frequencyBox(0);
    struct Case { double v; const char* text; };
    // From 1000 up, the box writes whole thousands, then K, then the hundreds digit only when it
    // is not zero. For example, 12345 gives 12K3, and 2050 gives 2K because its hundreds digit is
    // 0. Values below 1000, and 1e16, are written plainly.
    const Case cases[] = {
        {999.5, "999.5"}, {1000, "1K"}, {1500, "1K5"}, {12345, "12K3"},
        {2000, "2K"}, {2050, "2K"}, {20000, "20K"}, {0, "0.0"}, {-1500, "-1K5"},
        {1e16, "10000000000000000.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b->textFromValue(c.v), QString::fromLatin1(c.text)) << c.v;
    // The displayed text goes through the same writing as textFromValue.
    b->setValue(1500);
    EXPECT_EQ(b->text(), QStringLiteral("1K5"));
}

TEST(DoubleSpinBox, ReadsKiloNotation)
{
    auto b = frequencyBox(440);
    struct Case { const char* text; double v; };
    // The K may be lower case. Texts that cannot be read (xK, 1Kx, a bare K) return the box's
    // current value of 440, not zero.
    const Case cases[] = {
        {"2k", 2000}, {"1K5", 1500}, {"1.5K", 1500}, {"1K25", 3500}, {"K5", 5000},
        {"xK", 440}, {"1Kx", 440}, {"K", 440}, {"250", 250},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(b->valueFromText(QString::fromLatin1(c.text)), c.v) << c.text;
}

TEST(DoubleSpinBox, ValidationAllowsOneKiloLetter)
{
    auto b = frequencyBox(440);
    struct Case { const char* text; QValidator::State state; };
    const Case cases[] = {
        {"1K2", QValidator::Acceptable}, {"2k", QValidator::Acceptable},
        {"1K2K", QValidator::Invalid}, {"1k2k", QValidator::Invalid}, {"abc", QValidator::Invalid},
    };
    // The cursor is placed at the end of the text, as it would be after typing.
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.text);
        int pos = int(text.size());
        // "1K2K" must be Invalid and not merely Intermediate, so that the editor refuses the
        // second K. TypedTextIsTakenOnEnter depends on that.
        EXPECT_EQ(b->validate(text, pos), c.state) << c.text;
    }
}

TEST(DoubleSpinBox, TypedTextIsTakenOnEnter)
{
    auto b = frequencyBox(440);
    b->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b.get()));
    QSignalSpy spy(b.get(), &QDoubleSpinBox::valueChanged);

    b->selectAll();
    QTest::keyClick(b.get(), Qt::Key_Delete);
    QTest::keyClicks(b.get(), QStringLiteral("2k"));
    // The spy shows the value is taken only on Return, not while the keys are typed.
    EXPECT_EQ(spy.count(), 0) << "no value per keystroke";
    QTest::keyClick(b.get(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(b->value(), 2000.0);
    // After the commit, the text is rewritten in the box's own form, with an upper-case K.
    EXPECT_EQ(b->text(), QStringLiteral("2K"));

    // The editor refuses the second K of "1K2K": what is left, 1K2, is read.
    typeAndEnter(*b, QStringLiteral("1K2K"));
    // 1K2 is read as 1 thousand plus 2 hundred.
    EXPECT_DOUBLE_EQ(b->value(), 1200.0);

    // Unreadable kilo text leaves the value as it was.
    typeAndEnter(*b, QStringLiteral("K"));
    EXPECT_DOUBLE_EQ(b->value(), 1200.0);
}

TEST(DoubleSpinBox, PlusMinusAndPageKeysStepOnce)
{
    auto b = frequencyBox(100);
    b->setSingleStep(10);
    struct Case { int key; double expected; };
    // The cases run one after another on the same box, each starting from the value the previous
    // key left: 100, 110, 120, 130, 120, 110, 120, 110. PageUp and PageDown therefore move by the
    // single step of 10, not by a larger page.
    const Case cases[] = {
        {Qt::Key_Plus, 110}, {Qt::Key_Equal, 120}, {Qt::Key_PageUp, 130},
        {Qt::Key_Minus, 120}, {Qt::Key_PageDown, 110}, {Qt::Key_Up, 120}, {Qt::Key_Down, 110},
    };
    for (const Case& c : cases) {
        QTest::keyClick(b.get(), Qt::Key(c.key));
        EXPECT_DOUBLE_EQ(b->value(), c.expected) << "key " << c.key;
    }
}

TEST(DoubleSpinBox, WithoutKiloNotationItIsAStandardBox)
{
    auto b = frequencyBox(1500);
    EXPECT_EQ(b->text(), QStringLiteral("1K5"));
    // Turning kilo notation off rewrites the text that is already shown and makes the validator
    // reject K.
    b->setKiloNotation(false);
    EXPECT_EQ(b->text(), QStringLiteral("1500.0"));
    EXPECT_EQ(b->textFromValue(2000), QStringLiteral("2000.0"));
    QString text = QStringLiteral("2K");
    int pos = 2;
    EXPECT_EQ(b->validate(text, pos), QValidator::Invalid);
}

// The width a box is given comes from its range's extremes and digit counts, not from
// measuring each value: every value of the range, written as the box writes it, must still
// fit, and the text worked out must not be much wider than the widest real one.
TEST(DoubleSpinBox, WidestTextCoversEveryValueOfTheRange)
{
    struct Case {
        const char* name;
        double lo, hi, step;
        int decimals;
        bool kilo;
        const char* suffix;
    };
    // Each case is measured in the default font and in a 17-pixel bold font, so the result cannot
    // depend on one font's digit widths.
    const Case cases[] = {
        {"frequency", 20, 20000, 1, 0, true, ""},
        {"frequency with decimals", 20, 20000, 0.5, 1, true, ""},
        {"gain", -24, 12, 0.1, 1, false, " dB"},
        {"negative only", -60, -0.5, 0.5, 1, false, ""},
        {"q", 0.4, 128, 0.01, 2, false, ""},
        {"delay", 0, 999.9, 0.1, 1, true, " ms"},
        {"kilo both signs", -12000, 12000, 100, 0, true, ""},
        {"fraction only", 0, 0.9, 0.01, 2, false, "%"},
        {"large plain", 0, 123456, 1, 0, false, ""},
    };
    QFont bold(QStringLiteral("Sans"));
    bold.setPixelSize(17);
    bold.setBold(true);
    const QFont fonts[] = {QFont(), bold};
    for (const QFont& font : fonts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + font.key().toStdString());
            DoubleSpinBox box;
            box.setLocale(QLocale::c());
            box.setAllFonts(font);
            box.setDecimals(c.decimals);
            box.setRange(c.lo, c.hi);
            box.setKiloNotation(c.kilo);
            box.setSuffix(QString::fromUtf8(c.suffix));
            const QFontMetrics fm(font);
            const QString widest = box.widestText();
            const int computed = fm.horizontalAdvance(widest);
            int real = 0;
            QString realWidest;
            // For example, frequency gives (20000 - 20) / 1 = 19980 steps, so the loop visits
            // 19981 values including both ends. std::min stops rounding error in lo + i * step
            // from going past hi.
            const long long steps = std::llround((c.hi - c.lo) / c.step);
            for (long long i = 0; i <= steps; ++i) {
                const double v = std::min(c.hi, c.lo + double(i) * c.step);
                // The prefix and suffix are included because the widest text is compared with what
                // the box actually displays.
                const QString text = box.prefix() + box.textFromValue(v) + box.suffix();
                const int advance = fm.horizontalAdvance(text);
                if (advance > real) {
                    real = advance;
                    realWidest = text;
                }
            }
            EXPECT_GE(computed, real) << qPrintable(realWidest) << " is wider than " << qPrintable(widest);
            // The computed text may be wider than the widest real text by at most the width of one
            // '8'.
            EXPECT_LE(computed, real + fm.horizontalAdvance(QLatin1Char('8')))
                << qPrintable(widest) << " is much wider than " << qPrintable(realWidest);
        }
    }
}

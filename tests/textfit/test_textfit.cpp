// Every value box (DoubleSpinBox) and every label of each page shows its longest text whole:
// the box's widest value over its whole range (delay boxes in every unit), each label's text,
// in English and Chinese, on both families, with the program's style sheets. A text fits
// when its advance in the widget's font plus what frames, paddings and margins take is no
// more than the widget's width as laid out.
#include "styledfixture.h"

#include "app/sysmanager.h"
#include "app/translation.h"
#include "ui/outputs/delayunit.h"
#include "ui/outputs/gainconfigpanel.h"
#include "widgets/doublespinbox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

namespace {

QString pathOf(const QWidget* w)
{
    QStringList names;
    for (; w; w = w->parentWidget()) {
        const QString name = w->objectName();
        names.prepend(name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name);
        if (names.size() == 4)
            break;
    }
    return names.join(QLatin1Char('/'));
}

// The room the line edit of a box gives its text, as its style lays it out.
int textRoom(const QLineEdit* edit)
{
    QStyleOptionFrame frame;
    frame.initFrom(edit);
    frame.rect = edit->rect();
    frame.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit);
    const QMargins m = edit->textMargins();
    // Two pixels kept free on each side of the text, one for the cursor after it.
    return contents.width() - m.left() - m.right() - 2 * 2 - 1;
}

// Boxes whose widest value is cut, one line each.
QStringList cutBoxes(const QWidget* root, const QString& tag)
{
    QStringList out;
    for (DoubleSpinBox* box : root->findChildren<DoubleSpinBox*>()) {
        if (!box->isVisible())
            continue;
        const QString text = box->widestText();
        const int advance = QFontMetrics(box->findChild<QLineEdit*>()->font()).horizontalAdvance(text);
        const int room = textRoom(box->findChild<QLineEdit*>());
        if (advance > room)
            out << QStringLiteral("%1: box %2 \"%3\" needs %4 px, has %5 (box %6 px)")
                       .arg(tag, pathOf(box), text)
                       .arg(advance)
                       .arg(room)
                       .arg(box->width());
    }
    return out;
}

// Single-line labels whose text is cut.
QStringList cutLabels(const QWidget* root, const QString& tag)
{
    QStringList out;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
            continue;
        const QFontMetrics fm(label->font());
        int advance = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n')))
            advance = std::max(advance, fm.horizontalAdvance(line));
        const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
        if (advance > room)
            out << QStringLiteral("%1: label %2 \"%3\" needs %4 px, has %5")
                       .arg(tag, pathOf(label), label->text())
                       .arg(advance)
                       .arg(room);
    }
    return out;
}

class TextFit : public StyledUiTest
{
};

TEST_F(TextFit, EveryPageShowsItsLongestValuesAndLabelsWhole)
{
    const struct {
        int type;
        const char* name;
    } pages[] = {{2, "Home"}, {3, "Input"}, {5, "Delay"}, {6, "MIC"}};

    QStringList cut;
    int boxes = 0;
    for (const Family& family : families()) {
        ASSERT_NO_FATAL_FAILURE(showFamily(family));
        for (int language : {0, 1}) {
            Translation::install(language);
            QCoreApplication::processEvents();
            for (const auto& page : pages) {
                window->mainPanel()->doCurrentPageChanged(page.type);
                QCoreApplication::processEvents();
                const QString tag = QStringLiteral("%1 %2 %3").arg(family.name, language ? "zh" : "en", page.name);
                if (page.type == 2) {
                    // The delay boxes in each unit they can show.
                    for (int unit : {int(DelayUnit::Ms), int(DelayUnit::Cm), int(DelayUnit::Inch)}) {
                        for (GainConfigPanel* panel : window->findChildren<GainConfigPanel*>())
                            panel->setDelayUnit(unit);
                        QCoreApplication::processEvents();
                        cut << cutBoxes(window.get(), tag + QStringLiteral(" unit ") + DelayUnit::name(unit));
                    }
                    for (GainConfigPanel* panel : window->findChildren<GainConfigPanel*>())
                        panel->setDelayUnit(DelayUnit::Ms);
                    QCoreApplication::processEvents();
                }
                cut << cutBoxes(window.get(), tag) << cutLabels(window.get(), tag);
                for (DoubleSpinBox* box : window->findChildren<DoubleSpinBox*>())
                    boxes += box->isVisible() ? 1 : 0;
            }
        }
    }
    // The walk reached the boxes (a page that shows none would pass without checking).
    EXPECT_GT(boxes, 100);
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " texts cut:\n" << cut.join(QLatin1Char('\n')).toStdString();
}

} // namespace

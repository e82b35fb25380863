/*
 * Draws the label and gain-scale column, and builds the row of per-band EQSlider strips for the
 * selected output. The panel creates one strip per band and seeds it with the GEQ frequency;
 * syncDisplay then overwrites every strip from the selected channel. Edits from a strip reach
 * DataManager by band number and come back as eqParamChanged or eqChannelChanged, which redraw all
 * the strips. The rule computes its rows with the same d and f sizes as EQSlider::resizeContents,
 * so the two layouts must change together.
 */
#include "ui/eq/eqconfigpanel.h"

#include "model/datamanager.h"
#include "model/outputchannel.h"
#include "ui/eq/eqslider.h"
#include "widgets/appmetrics.h"
#include "widgets/doublespinbox.h"

#include <QHBoxLayout>
#include <QPainter>

// ---- EQdBRule ---------------------------------------------------------------------------------

EQdBRule::EQdBRule(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("EQdBRule"));
}

void EQdBRule::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::white);
    painter.setFont(AppMetrics::font(10));
    // Rows as the strips lay them out.
    const int w = width();
    const int h = height();
    const int d = AppMetrics::sy(16);
    const int f = AppMetrics::sy(3);
    // Type and dB sit one and two rows (d + f each) below the top, under the enable switch. Freq
    // and Q are counted up from the bottom edge.
    painter.drawText(QRect(0, d + f, w, d), Qt::AlignCenter, tr("Type"));
    painter.drawText(QRect(0, 2 * (d + f), w, d), Qt::AlignCenter, tr("dB"));
    painter.drawText(QRect(0, h - d - f - d, w, d), Qt::AlignCenter, tr("Freq"));
    painter.drawText(QRect(0, h - d, w, d), Qt::AlignCenter, tr("Q"));

    // The gain labels along the slider span, in proportion to their value.
    const int top = 2 * (d + f) + d + f;
    // top and bottom bound the same span that EQSlider::resizeContents gives the gain slider.
    const int bottom = h - d - f - d - f;
    const int span = bottom - top;
    // Nothing more is drawn when the strip is too short for the slider or the gain range is empty.
    if (span <= 0 || m_max <= m_min)
        return;
    // The slider's handle travels a little less than its height; keep the labels inside.
    const int margin = AppMetrics::sy(8);
    const int y0 = top + margin;
    const int y1 = bottom - margin;
    // On a short strip a label that would run into the one above it is left out.
    const int textHeight = painter.fontMetrics().height();
    int lastBottom = -(1 << 20);
    // Steps from the maximum down to the minimum; the 1e-9 slack keeps the minimum despite
    // rounding. With -12, 12 and 6 the labels are 12, 6, 0, -6 and -12.
    for (double v = m_max; v >= m_min - 1e-9; v -= m_step) {
        // The position is linear: the maximum lands on y0 and the minimum on y1, so 0 dB on a ±12
        // scale falls halfway between them.
        const int y = int(y0 + (m_max - v) / (m_max - m_min) * (y1 - y0));
        // A label whose top would overlap the previous label's bottom is skipped. lastBottom
        // starts far above the widget, so the first label is always drawn.
        if (y - textHeight / 2 < lastBottom)
            continue;
        painter.drawText(QRect(0, y - d / 2, w, d), Qt::AlignCenter, QString::number(int(v)));
        lastBottom = y + textHeight / 2;
    }
}

// ---- EQConfigPanel ----------------------------------------------------------------------------

EQConfigPanel::EQConfigPanel(QWidget* parent)
    : QFrame(parent)
    , m_dm(DataManager::instance())
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    m_pRule = new EQdBRule(this);
    row->addWidget(m_pRule);
    const QList<int>& geq = DataManager::geqFrequencies();
    for (int band = 0; band < DataManager::eqBandCount(); ++band) {
        auto* s = new EQSlider(band, this);
        // geq.value gives 0 past the end of the list. syncDisplay then replaces each frequency
        // with the channel's own.
        s->showFrequency(geq.value(band));
        row->addWidget(s, 1);
        m_sliders.append(s);
    }
    syncDisplay();
    doEQTypeChanged();
    // Each strip's band number is captured, so the panel's slots know which band an edit belongs
    // to.
    for (EQSlider* s : std::as_const(m_sliders)) {
        const int band = s->band();
        connect(s, &EQSlider::gainValueChanged, this, [this, band](qreal v) { doGainValueChanged(band, v); });
        connect(s, &EQSlider::frequencyChanged, this, [this, band](int f) { doFrequencyChanged(band, f); });
        connect(s, &EQSlider::qValueChanged, this, [this, band](qreal q) { doQValueChanged(band, q); });
    }
    if (m_dm) {
        connect(m_dm, &DataManager::eqChannelChanged, this, &EQConfigPanel::syncDisplay);
        connect(m_dm, &DataManager::eqParamChanged, this, &EQConfigPanel::syncDisplay);
        connect(m_dm, &DataManager::eqTypeChanged, this, &EQConfigPanel::doEQTypeChanged);
    }
    resizeContents();
}

void EQConfigPanel::resizeContents()
{
    m_pRule->setFixedWidth(AppMetrics::sx(34));
    for (EQSlider* s : std::as_const(m_sliders))
        s->resizeContents();
    m_pRule->update();
}

void EQConfigPanel::syncDisplay()
{
    // Without a selected output the strips keep what they already show.
    if (!m_dm || !m_dm->selectedChannel())
        return;
    const OutputChannel* chn = m_dm->selectedChannel();
    for (EQSlider* s : std::as_const(m_sliders)) {
        const int band = s->band();
        s->showFrequency(chn->getEQFrequency(band));
        s->showQ(chn->getEQQValue(band));
        const double gain = chn->getEQGain(band);
        s->showGain(gain);
        s->showFilterType(chn->getEQFilterType(band));
        // The enabled value is a number, and anything above 0.001 counts as on.
        s->showEnabled(chn->getEQEnabled(band) > 0.001, gain);
    }
}

void EQConfigPanel::doEQTypeChanged()
{
    // Any EQ type other than 1 leaves frequency and Q editable, and so does having no data
    // manager.
    const bool peq = !m_dm || m_dm->eqType() != 1;
    for (EQSlider* s : std::as_const(m_sliders))
        s->setFrequencyEditable(peq);
}

void EQConfigPanel::doGainValueChanged(int band, qreal gv)
{
    // A negative band number is ignored, here and in the other two edit slots.
    if (m_dm && band >= 0)
        m_dm->setEQGain(band, gv);
}

void EQConfigPanel::doFrequencyChanged(int band, int f)
{
    if (m_dm && band >= 0)
        m_dm->setEQFrequency(band, f, true);
}

void EQConfigPanel::doQValueChanged(int band, qreal qv)
{
    if (m_dm && band >= 0)
        m_dm->setEQQValue(band, qv);
}

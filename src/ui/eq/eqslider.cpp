/*
 * Builds the control strip for one EQ band and keeps its gain slider and gain box in step. Model
 * values arrive through the show* setters, which block the target control's signals, so a display
 * update never echoes back to DataManager. Gain, frequency and Q edits leave as signals for the
 * panel, while the type box and the enable switch call DataManager directly. resizeContents places
 * every control by hand from the widget size, using row height d and gap f from AppMetrics, and
 * runs again on each resize.
 */
#include "ui/eq/eqslider.h"

#include "eq/eqtypes.h"
#include "model/datamanager.h"
#include "protocol/paramranges.h"
#include "widgets/appmetrics.h"
#include "widgets/doublespinbox.h"
#include "widgets/slider.h"
#include "widgets/threeswitchbtn.h"

#include <QPainter>
#include <QSignalBlocker>

namespace {

// Item index of the type box for a filter type; -1 for a type the box does not offer.
int itemOfType(int type)
{
    // The item order here must match the items added in the BgCComboBox constructor and the types
    // table in doCurrIndexChanged.
    switch (type) {
    case EQ_PEAK:
        return 0;
    case EQ_APF1:
        return 1;
    case EQ_APF2:
        return 2;
    default:
        return -1;
    }
}

// Makes a value box that is centred, has no arrow buttons and uses the given range and step.
DoubleSpinBox* makeBox(QWidget* parent, double lo, double hi, double step)
{
    auto* box = new DoubleSpinBox(parent);
    box->setRange(lo, hi);
    box->setSingleStep(step);
    box->setAlignment(Qt::AlignCenter);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

} // namespace

// ---- BgCComboBox ------------------------------------------------------------------------------

BgCComboBox::BgCComboBox(int band, QWidget* parent)
    : ComboBox(parent)
    , m_band(band)
{
    addItems({QStringLiteral("PEAK"), QStringLiteral("APF1"), QStringLiteral("APF2")});
}

void BgCComboBox::setHighlighted(bool on)
{
    // Repaints only when the state actually changes.
    if (on == m_highlighted)
        return;
    m_highlighted = on;
    update();
}

QColor BgCComboBox::fillColor() const
{
    return m_highlighted ? QColor(152, 62, 188) : QColor(207, 205, 210);
}

// Paints the box itself instead of through the style: just the fill and the centred text, with no
// arrow.
void BgCComboBox::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), fillColor());
    painter.setPen(m_highlighted ? Qt::white : Qt::black);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, currentText());
}

// ---- EQSlider ---------------------------------------------------------------------------------

EQSlider::EQSlider(int band, QWidget* parent)
    : QFrame(parent)
    , m_band(band)
{
    setObjectName(QStringLiteral("EQSlider"));
    DataManager* dm = DataManager::instance();
    // With no data manager the ranges fall back to the parameter limits or fixed values. Each
    // bound is cut to an int.
    const int gMin = int(dm ? dm->eqGainMin() : ParamRanges::EQGain.min);
    const int gMax = int(dm ? dm->eqGainMax() : ParamRanges::EQGain.max);
    const int fMin = int(dm ? dm->eqFreqMin() : 20.0);
    const int fMax = int(dm ? dm->eqFreqMax() : 20000.0);
    const int qMax = int(dm ? dm->eqQMax() : 9.0);

    m_pEnableBtn = new threeSwitchBtn(this);
    m_pEnableBtn->setCheckable(true);
    m_pEnableBtn->setFocusPolicy(Qt::NoFocus);
    m_pTypeBox = new BgCComboBox(band, this);
    m_pGainEdit = makeBox(this, gMin, gMax, 0.1);
    m_pGainEdit->setDecimals(1);
    m_pFreqEdit = makeBox(this, fMin, fMax, 1);
    m_pFreqEdit->setDecimals(0);
    m_pQEdit = makeBox(this, 0, qMax, 0.1);
    m_pQEdit->setKiloNotation(false);
    m_pGainEdit->setKiloNotation(false);
    m_pGainSlider = new Slider(this);
    m_pGainSlider->setOrientation(Slider::Vertical);
    m_pGainSlider->setRange(gMin, gMax);
    m_pGainSlider->setSingleStep(0.1);
    // Ticks fall every 6 dB, which matches the rule's label step.
    m_pGainSlider->setTickInterval(6);
    m_pGainSlider->setPagePixmaps(QPixmap(QStringLiteral("://images/slider-addpage.png")), QPixmap());

    connect(m_pEnableBtn, &QAbstractButton::clicked, this, &EQSlider::doEnableBtnClicked);
    connect(m_pTypeBox, &QComboBox::currentIndexChanged, this, &EQSlider::doCurrIndexChanged);
    connect(m_pGainSlider, &Slider::valueChanged, this, &EQSlider::doSliderValueChanged);
    for (DoubleSpinBox* box : {m_pGainEdit, m_pFreqEdit, m_pQEdit})
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this, box] { doEditVlaueChanged(box); });
    resizeContents();
}

void EQSlider::showFrequency(int freq)
{
    const QSignalBlocker block(m_pFreqEdit);
    m_pFreqEdit->setValue(freq);
    m_pFreqEdit->setSingleStep(1);
}

void EQSlider::showQ(double q)
{
    const QSignalBlocker block(m_pQEdit);
    m_pQEdit->setValue(q);
}

void EQSlider::showGain(double gain)
{
    const QSignalBlocker blockBox(m_pGainEdit);
    // Both controls are blocked, so showing a gain never emits gainValueChanged.
    const QSignalBlocker blockSlider(m_pGainSlider);
    m_pGainEdit->setValue(gain);
    m_pGainSlider->setValue(gain);
}

void EQSlider::showFilterType(int type)
{
    const int item = itemOfType(type);
    // A type the box does not offer leaves the current item unchanged.
    if (item < 0)
        return;
    const QSignalBlocker block(m_pTypeBox);
    m_pTypeBox->setCurrentIndex(item);
    // Every item except PEAK (item 0) is drawn highlighted.
    m_pTypeBox->setHighlighted(item != 0);
}

void EQSlider::showEnabled(bool enabled, double gain)
{
    const QSignalBlocker block(m_pEnableBtn);
    m_pEnableBtn->setChecked(enabled);
    // State 2 when off. When on, state 0 if the gain is within ±0.1 dB (0.05 dB gives 0),
    // otherwise state 1 (-3 dB gives 1).
    if (!enabled)
        m_pEnableBtn->setState(2);
    else if (gain > -0.1 && gain < 0.1)
        m_pEnableBtn->setState(0);
    else
        m_pEnableBtn->setState(1);
}

void EQSlider::setFrequencyEditable(bool editable)
{
    m_pFreqEdit->setEnabled(editable);
    m_pQEdit->setEnabled(editable);
}

void EQSlider::doEnableBtnClicked()
{
    // Sends 1.0 or 0.0 from the checked state the click has already set.
    if (DataManager* dm = DataManager::instance())
        dm->setEQEnabled(m_band, m_pEnableBtn->isChecked() ? 1.0 : 0.0);
}

void EQSlider::doSliderValueChanged(qreal v)
{
    // Copies the slider value into the gain box, with signals blocked, before telling the panel.
    showGain(v);
    emit gainValueChanged(v);
}

void EQSlider::doEditVlaueChanged(DoubleSpinBox* from)
{
    if (from == m_pGainEdit) {
        const double v = m_pGainEdit->value();
        {
            // The slider is blocked so doSliderValueChanged does not run and send the same gain
            // twice.
            const QSignalBlocker block(m_pGainSlider);
            m_pGainSlider->setValue(v);
        }
        emit gainValueChanged(v);
    } else if (from == m_pFreqEdit) {
        // The frequency is cut to whole hertz.
        emit frequencyChanged(int(m_pFreqEdit->value()));
    } else if (from == m_pQEdit) {
        emit qValueChanged(m_pQEdit->value());
    }
}

void EQSlider::doCurrIndexChanged(int index)
{
    static const int types[] = {EQ_PEAK, EQ_APF1, EQ_APF2};
    // Indices outside the three items, such as -1 from a cleared box, are ignored.
    if (index < 0 || index > 2)
        return;
    if (DataManager* dm = DataManager::instance())
        dm->setEQFilterType(m_band, types[index]);
}

void EQSlider::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    resizeContents();
}

void EQSlider::resizeContents()
{
    const int w = width();
    const int h = height();
    const int d = AppMetrics::sy(16);
    const int f = AppMetrics::sy(3);
    const QFont font = AppMetrics::font(10);
    m_pTypeBox->setFont(font);
    m_pGainEdit->setAllFonts(font);
    m_pFreqEdit->setAllFonts(font);
    m_pQEdit->setAllFonts(font);

    // From the top come the centred switch, the type box, the gain box and then the slider;
    // frequency and Q are anchored to the bottom edge. EQdBRule::paintEvent repeats these rows.
    m_pEnableBtn->setGeometry((w - d) / 2, 0, d, d);
    m_pTypeBox->setGeometry(0, d + f, w, d);
    m_pGainEdit->setGeometry(0, 2 * (d + f), w, d);
    m_pQEdit->setGeometry(0, h - d, w, d);
    m_pFreqEdit->setGeometry(0, h - d - f - d, w, d);
    const int sliderTop = 2 * (d + f) + d + f;
    const int sliderBottom = h - d - f - d - f;
    // The height is held at 0 when the strip is too short for the middle span.
    m_pGainSlider->setGeometry(0, sliderTop, w, std::max(0, sliderBottom - sliderTop));
}

/*
 * Edits the frequency and slope of one crossover filter: a knob on a log2 frequency scale, a
 * whole-hertz entry box and a group of slope buttons whose id + 1 is the slope code (labels 6, 12,
 * ... dB/oct). setup() picks the kind (1 high-pass, 0 low-pass) and the mode. In mode 1 the filter
 * is a mic filter read and written on the current DSP device; otherwise it is a band of the
 * selected output, read and written through the data manager. For outputs the band's enable value
 * doubles as the slope code, and the whole box is disabled while it is 0. Until setup has given a
 * kind of 0 or 1, syncDisplay, sendFrequency and the slope clicks do nothing.
 */
#include "ui/outputs/frequencyconfigbox.h"

#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "model/datamanager.h"
#include "model/outputchannel.h"
#include "protocol/paramranges.h"
#include "widgets/appmetrics.h"
#include "widgets/doublespinbox.h"
#include "widgets/knob.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

namespace {

constexpr double kFreqMin = ParamRanges::EQFrequency.min;
constexpr double kFreqMax = ParamRanges::EQFrequency.max;
} // namespace

FrequencyConfigBox::FrequencyConfigBox(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);

    m_pCaptionLabel = new QLabel(this);
    m_pCaptionLabel->setObjectName(QStringLiteral("FreqCaption"));
    m_pKnob = new Knob(this);
    m_pKnob->setObjectName(QStringLiteral("FreqKnob"));
    m_pFreqEdit = new DoubleSpinBox(this);
    m_pFreqEdit->setObjectName(QStringLiteral("m_pFreqEdit"));
    m_pFreqEdit->setDecimals(0);
    m_pFreqEdit->setAlignment(Qt::AlignCenter);
    m_pFreqEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_pFreqEdit->setKeyboardTracking(false);
    m_pFreqEdit->setRange(kFreqMin, kFreqMax);
    m_pUnitLabel = new QLabel(QStringLiteral("HZ"), this);
    m_pSlopeLabel = new QLabel(this);
    m_pSlopeUnitLabel = new QLabel(QStringLiteral("dB/oct"), this);
    for (QLabel* l : {m_pCaptionLabel, m_pUnitLabel, m_pSlopeLabel, m_pSlopeUnitLabel})
        l->setProperty("caption", true);

    m_pSlopeGroup = new QButtonGroup(this);
    m_pSlopeGroup->setExclusive(true);
    auto* slopes = new QGridLayout();
    slopes->setSpacing(2);
    for (int id = 0; id < kSlopeButtons; ++id) {
        auto* b = new QPushButton(QString::number(6 * (id + 1)), this);
        b->setObjectName(QStringLiteral("SlopeBtn"));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        m_pSlopeGroup->addButton(b, id);
        // Four slope buttons per row; the button id is its position in the group.
        slopes->addWidget(b, id / 4, id % 4);
    }

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pCaptionLabel, 0, 0, 1, 2);
    grid->addWidget(m_pKnob, 1, 0, 3, 1);
    auto* freqRow = new QHBoxLayout();
    freqRow->setSpacing(2);
    freqRow->addWidget(m_pFreqEdit);
    freqRow->addWidget(m_pUnitLabel);
    freqRow->addStretch(1);
    grid->addLayout(freqRow, 1, 1);
    auto* slopeRow = new QHBoxLayout();
    slopeRow->setSpacing(4);
    slopeRow->addWidget(m_pSlopeLabel);
    slopeRow->addWidget(m_pSlopeUnitLabel);
    slopeRow->addStretch(1);
    grid->addLayout(slopeRow, 2, 1);
    grid->addLayout(slopes, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);

    retranslateUi();
    resizeContents();

    if (DataManager* dm = DataManager::instance()) {
        connect(dm, &DataManager::eqParamChanged, this, &FrequencyConfigBox::syncDisplay);
        connect(dm, &DataManager::eqChannelChanged, this, &FrequencyConfigBox::syncDisplay);
        connect(dm, &DataManager::speakerTypeChanged, this, &FrequencyConfigBox::doSpeakerTypeChanged);
    }
    DevManager* manager = DevManager::instance();
    // Only devices present at construction are connected for mic updates.
    for (int family = 0; family < 2; ++family) {
        if (DSPDevice* dev = manager->device(family)) {
            connect(dev, &DSPDevice::micEQChanged, this, &FrequencyConfigBox::_onRecvMicEQ);
            connect(dev, &DSPDevice::micLoaded, this, &FrequencyConfigBox::syncDisplay);
        }
    }
    connect(m_pFreqEdit, &QAbstractSpinBox::editingFinished, this, &FrequencyConfigBox::doEditValueChanged);
    connect(m_pSlopeGroup, &QButtonGroup::idClicked, this, &FrequencyConfigBox::doBtnClicked);
    connect(manager, &DevManager::DspDevChanged, this, &FrequencyConfigBox::doDevTypeChanged);
}

QPushButton* FrequencyConfigBox::slopeButton(int id) const
{
    return qobject_cast<QPushButton*>(m_pSlopeGroup->button(id));
}

int FrequencyConfigBox::slot() const
{
    // The slot the kind and mode map to is the key used for every read and write.
    if (m_mode == 1)
        return m_kind == 1 ? kMicHighPassFilter : kMicLowPassFilter;
    return m_kind == 1 ? DataManager::kHighPassBand : DataManager::kLowPassBand;
}

// The frequency box emits editingFinished when it loses the focus, which also happens while
// the window is torn down, after this object's own part is gone: no slot of ours may run then.
FrequencyConfigBox::~FrequencyConfigBox()
{
    if (m_pFreqEdit)
        m_pFreqEdit->disconnect(this);
}

void FrequencyConfigBox::setup(int kind, int mode)
{
    // Any mode other than 1 counts as 0, the output mode.
    m_mode = mode == 1 ? 1 : 0;
    // The knob is only reconfigured for a new valid kind; a repeated call with the same kind just
    // resyncs.
    if (kind != m_kind && (kind == 0 || kind == 1)) {
        m_kind = kind;
        const double lo = std::log2(kFreqMin);
        const double hi = std::log2(kFreqMax);
        {
            const QSignalBlocker block(m_pKnob);
            m_pKnob->setRange(lo, hi);
            // The knob works in log2 of hertz; the step is a thousandth of that span.
            m_pKnob->setStep((hi - lo) / 1000.0);
        }
        // The knob is connected once, after its range is set with signals blocked, so setting the
        // range sends no frequency and repeat setups do not add connections.
        if (!m_knobConnected) {
            connect(m_pKnob, &Knob::valueChanged, this, &FrequencyConfigBox::doKnobValueChanged);
            m_knobConnected = true;
        }
        retranslateUi();
        DataManager* dm = DataManager::instance();
        if (dm && dm->selectedChannel()) {
            const QSignalBlocker block(m_pFreqEdit);
            m_pFreqEdit->setRange(kFreqMin, kFreqMax);
        }
    }
    syncDisplay();
}

void FrequencyConfigBox::showValues(double freq, double slopeCode)
{
    {
        const QSignalBlocker block(m_pFreqEdit);
        m_pFreqEdit->setValue(freq);
        // Records the value after the box has rounded and clamped it, so doEditValueChanged
        // compares like with like: 1000.4 Hz shows, and is recorded, as 1000.
        m_shownFreq = m_pFreqEdit->value();
    }
    {
        const QSignalBlocker block(m_pSlopeGroup);
        // A code outside 1..8 (one from a scene file, say) has no button: none is checked.
        const double k = std::trunc(slopeCode - 1);
        if (k >= 0 && k < kSlopeButtons) {
            m_pSlopeGroup->button(int(k))->setChecked(true);
        } else if (QAbstractButton* checked = m_pSlopeGroup->checkedButton()) {
            // An exclusive group refuses to uncheck its checked button, so exclusivity is turned
            // off around the uncheck.
            m_pSlopeGroup->setExclusive(false);
            checked->setChecked(false);
            m_pSlopeGroup->setExclusive(true);
        }
    }
    const QSignalBlocker block(m_pKnob);
    // Clamped before log2, so a zero or out-of-range frequency still puts the knob inside its
    // range.
    m_pKnob->setValue(std::log2(qBound(kFreqMin, freq, kFreqMax)));
}

void FrequencyConfigBox::syncDisplay()
{
    if (m_kind != 0 && m_kind != 1)
        return;
    if (m_mode == 1) {
        DSPDevice* dev = currentDevice();
        if (!dev)
            return;
        const int f = slot();
        double freq = dev->getMicEQFreq(f);
        if (!std::isfinite(freq))
            freq = m_kind == 1 ? kFreqMin : kFreqMax;
        showValues(freq, dev->getMicEQSlope(f));
        return;
    }
    DataManager* dm = DataManager::instance();
    OutputChannel* chn = dm ? dm->selectedChannel() : nullptr;
    if (!chn) {
        // Without a channel the box shows the band edge and no slope.
        showValues(m_kind == 1 ? kFreqMin : kFreqMax, 0);
        return;
    }
    const int s = slot();
    const double enable = chn->getEQEnabled(s);
    // The enable value is also the slope code, so 0 disables the box and checks no slope.
    setEnabled(enable != 0);
    showValues(chn->getEQFrequency(s), enable);
}

void FrequencyConfigBox::sendFrequency(int f, bool isSend)
{
    if (m_kind != 0 && m_kind != 1)
        return;
    if (m_mode == 1) {
        if (DSPDevice* dev = currentDevice())
            dev->setMicEQFreq(slot(), float(qBound(int(kFreqMin), f, int(kFreqMax))));
        return;
    }
    if (DataManager* dm = DataManager::instance())
        dm->setEQFrequency(slot(), f, isSend);
}

void FrequencyConfigBox::doKnobValueChanged(qreal v, bool isSend)
{
    // Turns the log2 knob value back into hertz rounded to the nearest whole number: 10.0 gives
    // 1024 Hz.
    sendFrequency(int(std::floor(std::pow(2.0, v) + 0.5)), isSend);
}

void FrequencyConfigBox::doEditValueChanged()
{
    // The box also reports the end of editing when it merely loses the focus; an unchanged
    // value is not sent (it would pull every linked output onto the selected one's frequency).
    if (m_pFreqEdit->value() == m_shownFreq)
        return;
    // The edit's fraction is dropped, since the box shows whole hertz.
    sendFrequency(int(std::trunc(m_pFreqEdit->value())), true);
}

void FrequencyConfigBox::doBtnClicked(int id)
{
    QAbstractButton* b = m_pSlopeGroup->button(id);
    // The group's idClicked also fires for a button already checked; an unchecked button or an
    // unset kind sends nothing.
    if (!b || !b->isChecked() || (m_kind != 0 && m_kind != 1))
        return;
    const int code = id + 1;
    if (m_mode == 1) {
        if (DSPDevice* dev = currentDevice())
            dev->setMicEQSlope(slot(), code);
        return;
    }
    if (DataManager* dm = DataManager::instance())
        dm->setEQEnabled(slot(), code);
}

void FrequencyConfigBox::doSpeakerTypeChanged()
{
    DataManager* dm = DataManager::instance();
    if (dm && dm->selectedChannel()) {
        // Resets the entry range with signals blocked, so a value the range adjusts is not sent.
        const QSignalBlocker block(m_pFreqEdit);
        m_pFreqEdit->setRange(kFreqMin, kFreqMax);
    }
}

void FrequencyConfigBox::doDevTypeChanged() {}

void FrequencyConfigBox::_onRecvMicEQ(int filter)
{
    // Only a mic-mode box showing that same filter refreshes.
    if (m_mode == 1 && filter == slot())
        syncDisplay();
}

void FrequencyConfigBox::retranslateUi()
{
    // A kind other than 0 or 1 leaves the caption as it was.
    if (m_kind == 1)
        m_pCaptionLabel->setText(tr("HP Freq"));
    else if (m_kind == 0)
        m_pCaptionLabel->setText(tr("LP Freq"));
    m_pSlopeLabel->setText(tr("Slope"));
}

void FrequencyConfigBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

void FrequencyConfigBox::resizeContents()
{
    // Fonts and sizes come from AppMetrics scaling; the grid spacing is only updated if the layout
    // is still the grid built in the constructor.
    const QFont font = AppMetrics::font(11);
    for (QLabel* l : {m_pCaptionLabel, m_pUnitLabel, m_pSlopeLabel, m_pSlopeUnitLabel})
        l->setFont(font);
    m_pFreqEdit->setAllFonts(font);
    m_pFreqEdit->setFixedSizeFitting(AppMetrics::sx(52), AppMetrics::sy(18));
    m_pKnob->setFixedSize(AppMetrics::sx(56), AppMetrics::sy(56));
    const QFont small = AppMetrics::font(10);
    for (QAbstractButton* b : m_pSlopeGroup->buttons()) {
        b->setFont(small);
        b->setFixedSize(AppMetrics::sx(22), AppMetrics::sy(16));
    }
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->setContentsMargins(AppMetrics::sx(6), AppMetrics::sy(4), AppMetrics::sx(6), AppMetrics::sy(4));
        grid->setHorizontalSpacing(AppMetrics::sx(4));
        grid->setVerticalSpacing(AppMetrics::sy(2));
    }
}

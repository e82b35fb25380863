/*
 * Edits the microphone EQ of the current device. It has five bands, each with a frequency box, a
 * vertical gain slider counted in tenths of a dB, a gain box and a Q box, followed by a high-pass
 * and a low-pass filter box. Every control writes its own value to the device as soon as it emits,
 * and a band's gain slider and gain box mirror each other with signals blocked. syncFilter
 * refreshes one band's gain and Q, and syncDisplay adds the frequencies for all bands, both with
 * signals blocked so a refresh never writes back.
 */
#include "ui/mic/miceqpanel.h"

#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "protocol/paramranges.h"
#include "ui/outputs/frequencyconfigbox.h"
#include "widgets/appmetrics.h"
#include "widgets/doublespinbox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Builds a field with no spin buttons, using the range the caller gives. decimals sets the shown
// precision: 0 for frequency and 1 for gain and Q.
DoubleSpinBox* makeBox(QWidget* parent, double min, double max, int decimals)
{
    auto* box = new DoubleSpinBox(parent);
    box->setKiloNotation(false);
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setAlignment(Qt::AlignCenter);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}
} // namespace

MicEQPanel::MicEQPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MicEQPanel"));

    m_pTitle = new QLabel(this);
    m_pTitle->setObjectName(QStringLiteral("MicEQTitle"));
    m_pFreqLabel = new QLabel(this);
    m_pGainLabel = new QLabel(this);
    m_pQsLabel = new QLabel(this);
    for (QLabel* l : {m_pTitle, m_pFreqLabel, m_pGainLabel, m_pQsLabel})
        l->setAlignment(Qt::AlignCenter);

    auto* labelColumn = new QVBoxLayout;
    labelColumn->setContentsMargins(0, 0, 0, 0);
    labelColumn->addWidget(m_pFreqLabel);
    labelColumn->addStretch(1);
    labelColumn->addWidget(m_pGainLabel);
    labelColumn->addWidget(m_pQsLabel);

    m_pBandLayout = new QHBoxLayout;
    m_pBandLayout->setContentsMargins(0, 0, 0, 0);
    m_pBandLayout->addLayout(labelColumn);
    for (int band = 0; band < kBands; ++band) {
        DoubleSpinBox* freq = makeBox(this, ParamRanges::EQFrequency.min, ParamRanges::EQFrequency.max, 0);
        auto* slider = new QSlider(Qt::Vertical, this);
        // Tenths of a dB, so 120 stands for 12.0 dB. With no tracking, a drag sends one value on
        // release.
        slider->setRange(-120, 120);
        slider->setTracking(false);
        slider->setPageStep(1);
        DoubleSpinBox* gain = makeBox(this, ParamRanges::EQGain.min, ParamRanges::EQGain.max, 1);
        gain->setSingleStep(0.1);
        DoubleSpinBox* q = makeBox(this, ParamRanges::EQQ.min, ParamRanges::EQQ.max, 1);
        q->setSingleStep(0.1);
        // Q starts at 3.0 until syncDisplay finds a device.
        q->setValue(3.0);
        m_freqBoxes.append(freq);
        m_gainSliders.append(slider);
        m_gainBoxes.append(gain);
        m_qBoxes.append(q);

        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(freq, 0, Qt::AlignHCenter);
        column->addWidget(slider, 0, Qt::AlignHCenter);
        column->addWidget(gain, 0, Qt::AlignHCenter);
        column->addWidget(q, 0, Qt::AlignHCenter);
        m_pBandLayout->addLayout(column);
    }

    m_pFilterLayout = new QHBoxLayout;
    m_pHPBox = new FrequencyConfigBox(this);
    m_pHPBox->setup(1, 1);
    m_pLPBox = new FrequencyConfigBox(this);
    m_pLPBox->setup(0, 1);
    m_pFilterLayout->addWidget(m_pHPBox);
    m_pFilterLayout->addWidget(m_pLPBox);

    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->addWidget(m_pTitle, 0, Qt::AlignHCenter);
    m_pLayout->addLayout(m_pBandLayout);
    m_pLayout->addLayout(m_pFilterLayout);

    retranslateUi();
    resizeContents();

    DevManager* manager = DevManager::instance();
    for (int family : {0, 1}) {
        if (DSPDevice* dev = manager->device(family)) {
            // A per-band EQ change refreshes only that band's gain and Q, while a full mic load
            // refreshes every band including its frequency.
            connect(dev, &DSPDevice::micEQChanged, this, &MicEQPanel::syncFilter);
            connect(dev, &DSPDevice::micLoaded, this, &MicEQPanel::syncDisplay);
        }
    }
    for (int band = 0; band < kBands; ++band) {
        // Each lambda captures its band index, so one handler per control kind serves all five
        // bands.
        connect(m_freqBoxes[band], &QDoubleSpinBox::valueChanged, this,
                [this, band](double x) { _onFreqSpinBoxChanged(band, x); });
        connect(m_gainBoxes[band], &QDoubleSpinBox::valueChanged, this,
                [this, band](double x) { _onGainSpinBoxChanged(band, x); });
        connect(m_qBoxes[band], &QDoubleSpinBox::valueChanged, this,
                [this, band](double x) { _onQsSpinBoxChanged(band, x); });
        connect(m_gainSliders[band], &QSlider::valueChanged, this,
                [this, band](int v) { _onGainSliderChanged(band, v); });
    }

    // Runs after the connections; the blockers in syncFilter and syncDisplay keep this first fill
    // from being sent back to the device. With no device it returns and the boxes keep their
    // defaults.
    syncDisplay();
}

void MicEQPanel::retranslateUi()
{
    m_pTitle->setText(tr("MIC EQ"));
    m_pFreqLabel->setText(tr("FREQ"));
    m_pGainLabel->setText(tr("GAIN"));
    m_pQsLabel->setText(tr("QS"));
}

void MicEQPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void MicEQPanel::resizeContents()
{
    const QFont font = AppMetrics::font(12);
    m_pTitle->setFont(font);
    m_pTitle->setFixedSize(AppMetrics::sx(500), AppMetrics::sy(35));
    for (QLabel* l : {m_pFreqLabel, m_pGainLabel, m_pQsLabel}) {
        l->setFont(font);
        l->setFixedSize(AppMetrics::sx(70), AppMetrics::sy(25));
    }
    const QSize boxSize(AppMetrics::sx(42), AppMetrics::sy(25));
    for (int band = 0; band < kBands; ++band) {
        for (DoubleSpinBox* box : {m_freqBoxes[band], m_gainBoxes[band], m_qBoxes[band]}) {
            box->setAllFonts(font);
            box->setFixedSizeFitting(boxSize.width(), boxSize.height());
        }
        m_gainSliders[band]->setFixedSize(AppMetrics::sx(42), AppMetrics::sy(120));
    }
    m_pHPBox->resizeContents();
    m_pHPBox->setFixedWidth(AppMetrics::sx(180));
    m_pLPBox->resizeContents();
    // (The low-pass width follows the height ratio.)
    m_pLPBox->setFixedWidth(AppMetrics::sy(180));
}

int MicEQPanel::gainToSlider(double dB)
{
    if (!std::isfinite(dB))
        return 0;
    // The clamp keeps the product inside int. Example: 1.25 dB gives 12.5 + 0.5 = 13, and -1.25
    // gives -12.5 + 0.5 = -12, so halves go up rather than away from zero.
    return int(std::floor(qBound(-1000.0, dB, 1000.0) * 10.0 + 0.5));
}

void MicEQPanel::syncFilter(int filter)
{
    // Filter indices outside the five bands are ignored, as is a refresh with no current device.
    if (filter < 0 || filter >= kBands)
        return;
    const DSPDevice* dev = currentDevice();
    if (!dev)
        return;
    const float gain = dev->getMicEQGain(filter);
    const QSignalBlocker b1(m_gainSliders[filter]);
    const QSignalBlocker b2(m_gainBoxes[filter]);
    const QSignalBlocker b3(m_qBoxes[filter]);
    m_gainSliders[filter]->setValue(gainToSlider(gain));
    m_gainBoxes[filter]->setValue(gain);
    m_qBoxes[filter]->setValue(dev->getMicEQQ(filter));
}

void MicEQPanel::syncDisplay()
{
    const DSPDevice* dev = currentDevice();
    if (!dev)
        return;
    for (int band = 0; band < kBands; ++band) {
        syncFilter(band);
        // This blocker covers only the frequency box; syncFilter has its own blockers for the gain
        // and Q controls.
        const QSignalBlocker blocker(m_freqBoxes[band]);
        m_freqBoxes[band]->setValue(dev->getMicEQFreq(band));
    }
}

void MicEQPanel::_onFreqSpinBoxChanged(int band, double x)
{
    if (DSPDevice* dev = currentDevice())
        dev->setMicEQFreq(band, float(x));
}

void MicEQPanel::_onGainSpinBoxChanged(int band, double x)
{
    // Gains within 0.1 dB of zero snap to exactly 0.0, so 0.05 becomes 0.0 in the box, on the
    // slider and at the device.
    if (x > -0.1 && x < 0.1) {
        const QSignalBlocker blocker(m_gainBoxes[band]);
        m_gainBoxes[band]->setValue(0.0);
        x = 0.0;
    }
    {
        const QSignalBlocker blocker(m_gainSliders[band]);
        // Blocked so the slider does not echo the value back through _onGainSliderChanged.
        m_gainSliders[band]->setValue(gainToSlider(x));
    }
    if (DSPDevice* dev = currentDevice())
        dev->setMicEQGain(band, float(x));
}

void MicEQPanel::_onGainSliderChanged(int band, int v)
{
    // Example: a slider value of -35 sends -3.5 dB and shows it in the gain box.
    const double dB = v / 10.0;
    {
        const QSignalBlocker blocker(m_gainBoxes[band]);
        m_gainBoxes[band]->setValue(dB);
    }
    if (DSPDevice* dev = currentDevice())
        dev->setMicEQGain(band, float(dB));
}

void MicEQPanel::_onQsSpinBoxChanged(int band, double x)
{
    if (DSPDevice* dev = currentDevice())
        dev->setMicEQQ(band, float(x));
}

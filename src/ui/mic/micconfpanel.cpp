/*
 * Shows and edits the current device's microphone on/off state and four dB levels. Each level row
 * pairs a slider counted in half-dB steps with a spin box in dB, and each control sends its own
 * value through setLevel. syncDisplay refreshes both controls from the device with signals blocked
 * whenever either device family reports a mic change or load. The mute button is checked when the
 * microphone is off.
 */
#include "ui/mic/micconfpanel.h"

#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "widgets/appmetrics.h"
#include "widgets/doublespinbox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Slider half-steps of each row: volume and echo +-12 dB, treble and bass +-10 dB.
constexpr int kHalfSteps[MicConfPanel::RowCount] = {24, 24, 20, 20};
} // namespace

MicConfPanel::MicConfPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("MicConfPanel"));

    m_pMuteBtn = new QPushButton(this);
    m_pMuteBtn->setObjectName(QStringLiteral("MicMuteButton"));
    // The button starts unchecked, showing the microphone as on until syncDisplay reads the
    // device.
    m_pMuteBtn->setCheckable(true);
    m_pMuteBtn->setChecked(false);

    m_pLayout = new QVBoxLayout(this);
    for (int row = 0; row < RowCount; ++row) {
        auto* label = new QLabel(this);
        label->setAlignment(Qt::AlignCenter);
        auto* slider = new QSlider(Qt::Horizontal, this);
        // The slider counts half-dB steps, so a half-step count of 24 gives -24..24 on the slider
        // and -12..12 dB in the box.
        slider->setRange(-kHalfSteps[row], kHalfSteps[row]);
        // Without tracking, valueChanged comes only when the handle is released, so a drag sends
        // one value rather than every step.
        slider->setTracking(false);
        // A page step of 1 makes a groove click or a Page key move by half a dB.
        slider->setPageStep(1);
        auto* spin = new DoubleSpinBox(this);
        spin->setRange(-kHalfSteps[row] / 2.0, kHalfSteps[row] / 2.0);
        spin->setSingleStep(0.5);
        spin->setDecimals(1);
        spin->setAlignment(Qt::AlignCenter);
        // The box likewise sends its value only on Enter or focus loss, not on each typed digit.
        spin->setKeyboardTracking(false);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        m_labels[row] = label;
        m_sliders[row] = slider;
        m_spins[row] = spin;
        auto* line = new QHBoxLayout;
        line->addWidget(label);
        line->addWidget(slider);
        line->addWidget(spin);
        m_pLayout->addLayout(line);
    }
    m_pLayout->addWidget(m_pMuteBtn, 0, Qt::AlignCenter);

    // Texts and sizes are set before any device is read. The constructor never calls syncDisplay
    // itself, so the controls keep their initial values until the first micChanged or micLoaded
    // signal.
    retranslateUi();
    resizeContents();

    DevManager* manager = DevManager::instance();
    // Signals from either family's device refresh the panel. syncDisplay always reads the current
    // device, so a signal from the other family just redisplays it.
    for (int family : {0, 1}) {
        if (DSPDevice* dev = manager->device(family)) {
            connect(dev, &DSPDevice::micChanged, this, &MicConfPanel::syncDisplay);
            connect(dev, &DSPDevice::micLoaded, this, &MicConfPanel::syncDisplay);
        }
    }
    connect(m_pMuteBtn, &QPushButton::clicked, this, &MicConfPanel::_onMuteBtnClicked);
    connect(m_sliders[Volume], &QSlider::valueChanged, this, &MicConfPanel::_onMicVolSliderChanged);
    connect(m_spins[Volume], &QDoubleSpinBox::valueChanged, this, &MicConfPanel::_onMicSpinBoxChanged);
    connect(m_sliders[Echo], &QSlider::valueChanged, this, &MicConfPanel::_onEchoSliderChanged);
    connect(m_spins[Echo], &QDoubleSpinBox::valueChanged, this, &MicConfPanel::_onEchoSpinBoxChanged);
    connect(m_sliders[Treble], &QSlider::valueChanged, this, &MicConfPanel::_onTerbleSliderChanged);
    connect(m_spins[Treble], &QDoubleSpinBox::valueChanged, this, &MicConfPanel::_onTerbleSpinBoxChanged);
    connect(m_sliders[Bass], &QSlider::valueChanged, this, &MicConfPanel::_onBassSliderChanged);
    connect(m_spins[Bass], &QDoubleSpinBox::valueChanged, this, &MicConfPanel::_onBassSpinBoxChanged);
}

QSlider* MicConfPanel::slider(int row) const
{
    // Out-of-range rows give null rather than indexing past the arrays.
    return row >= 0 && row < RowCount ? m_sliders[row] : nullptr;
}

DoubleSpinBox* MicConfPanel::spinBox(int row) const
{
    return row >= 0 && row < RowCount ? m_spins[row] : nullptr;
}

QLabel* MicConfPanel::label(int row) const
{
    return row >= 0 && row < RowCount ? m_labels[row] : nullptr;
}

void MicConfPanel::retranslateUi()
{
    m_pMuteBtn->setText(tr("Mute"));
    m_labels[Volume]->setText(tr("Mic Volume"));
    m_labels[Echo]->setText(tr("Echo Volume"));
    m_labels[Treble]->setText(tr("Treble Volume"));
    m_labels[Bass]->setText(tr("Bass Volume"));
    for (DoubleSpinBox* spin : m_spins)
        spin->setSuffix(tr("dB"));
}

void MicConfPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

void MicConfPanel::resizeContents()
{
    const QFont font = AppMetrics::font(12);
    const QSize small(AppMetrics::sx(60), AppMetrics::sy(25));
    for (int row = 0; row < RowCount; ++row) {
        m_labels[row]->setFont(font);
        m_labels[row]->setFixedSize(AppMetrics::sx(120), AppMetrics::sy(25));
        m_sliders[row]->setFixedSize(AppMetrics::sx(350), AppMetrics::sy(25));
        m_spins[row]->setAllFonts(font);
        m_spins[row]->setFixedSizeFitting(small.width(), small.height());
    }
    m_pMuteBtn->setFont(font);
    m_pMuteBtn->setFixedSize(small);
}

void MicConfPanel::syncDisplay()
{
    const DSPDevice* dev = currentDevice();
    if (!dev)
        return;
    const float values[RowCount] = {dev->getMicVolume(), dev->getMicEcho(), dev->getMicTreble(),
                                    dev->getMicBass()};
    for (int row = 0; row < RowCount; ++row) {
        const QSignalBlocker b1(m_sliders[row]);
        const QSignalBlocker b2(m_spins[row]);
        // Truncated toward zero; values beyond the range stop at its ends.
        const double half = 2.0 * double(values[row]);
        // Example: 3.7 dB doubles to 7.4 and lands on step 7 (3.5 dB), while the box shows 3.7;
        // -3.7 lands on -7. NaN or infinity shows as 0 on both.
        m_sliders[row]->setValue(std::isfinite(half) ? int(qBound(-1000.0, half, 1000.0)) : 0);
        m_spins[row]->setValue(std::isfinite(values[row]) ? double(values[row]) : 0.0);
    }
    // The button shows the microphone state the amplifier holds.
    const QSignalBlocker blocker(m_pMuteBtn);
    m_pMuteBtn->setChecked(!dev->isMicOn());
}

void MicConfPanel::setLevel(int row, double dB)
{
    DSPDevice* dev = currentDevice();
    if (!dev)
        return;
    const float v = float(dB);
    // Rows outside the enum are ignored.
    switch (row) {
    case Volume: dev->setMicVolume(v); break;
    case Echo: dev->setMicEcho(v); break;
    case Treble: dev->setMicTreble(v); break;
    case Bass: dev->setMicBass(v); break;
    default: break;
    }
}

void MicConfPanel::_onMuteBtnClicked()
{
    // Checked means muted, so the microphone is switched on when the button ends up unchecked.
    if (DSPDevice* dev = currentDevice())
        dev->setMicOn(!m_pMuteBtn->isChecked());
}

// Slider handlers halve the step count, so -7 sends -3.5 dB. Spin box handlers pass their dB value
// through unchanged.
void MicConfPanel::_onMicVolSliderChanged(int v) { setLevel(Volume, v * 0.5); }
void MicConfPanel::_onMicSpinBoxChanged(double x) { setLevel(Volume, x); }
void MicConfPanel::_onEchoSliderChanged(int v) { setLevel(Echo, v * 0.5); }
void MicConfPanel::_onEchoSpinBoxChanged(double x) { setLevel(Echo, x); }
void MicConfPanel::_onTerbleSliderChanged(int v) { setLevel(Treble, v * 0.5); }
void MicConfPanel::_onTerbleSpinBoxChanged(double x) { setLevel(Treble, x); }
void MicConfPanel::_onBassSliderChanged(int v) { setLevel(Bass, v * 0.5); }
void MicConfPanel::_onBassSpinBoxChanged(double x) { setLevel(Bass, x); }

/*
 * Implements one mixer cell whose switch, spin box and slider show the same level, plus a
 * program-wide table that remembers each cell's level while it is switched off. The table is a
 * function-local static set up by the first box and reached through memorySlot, which maps source,
 * output column and input index to a slot or null. User edits keep the spin box and slider in step
 * under blocked signals, store the new level while the cell is on and emit volumeChanged; the
 * switch handler swaps the shown level between the remembered one and the minimum. showState is
 * the way in for amplifier values and emits nothing.
 */
#include "ui/inputs/inputcfgbox.h"

#include "model/datamanager.h"
#include "widgets/appmetrics.h"
#include "widgets/doublespinbox.h"
#include "widgets/slider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kOutputs = 16;
constexpr int kInputs = 16;
constexpr int kSources = 5;

struct LevelMemory
{
    // Analogue sources keep one level per input row; digital sources keep only a left and a right
    // channel per output.
    double analog[2][kOutputs][kInputs];   // sources 0 and 1
    double digital[3][kOutputs][2];        // sources 2, 3, 4: left, right
    void reset()
    {
        for (auto& s : analog)
            for (auto& o : s)
                for (double& v : o)
                    v = 0.0;
        for (auto& s : digital)
            for (auto& o : s)
                for (double& v : o)
                    v = -15.0;
    }
};

LevelMemory* g_memory = nullptr;

int currentSource()
{
    const DataManager* dm = DataManager::instance();
    // Without a model every box treats the source as 0.
    return dm ? dm->getSource() : 0;
}

} // namespace

InputCfgBox::InputCfgBox(QWidget* parent)
    : QFrame(parent)
{
    if (!g_memory) {
        // Created once for the whole program and never freed; later boxes skip this block and
        // share the same table.
        static LevelMemory memory;
        memory.reset();
        g_memory = &memory;
    }

    setObjectName(QStringLiteral("InputCfgBox"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);

    m_pVolSw = new QPushButton(this);
    m_pVolSw->setObjectName(QStringLiteral("m_pVolSw"));
    m_pVolSw->setCheckable(true);

    m_pVolEdit = new DoubleSpinBox(this);
    m_pVolEdit->setObjectName(QStringLiteral("m_pVolEdit"));
    m_pVolEdit->setRange(kMinLevel, kMaxLevel);
    m_pVolEdit->setSingleStep(0.1);
    m_pVolEdit->setDecimals(1);
    m_pVolEdit->setAlignment(Qt::AlignCenter);
    m_pVolEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);

    m_pVolSlider = new Slider(this);
    m_pVolSlider->setObjectName(QStringLiteral("m_pVolSlider"));
    m_pVolSlider->setOrientation(Slider::Horizontal);
    m_pVolSlider->setRange(kMinLevel, kMaxLevel);
    m_pVolSlider->setSingleStep(0.1);
    m_pVolSlider->setTickInterval(10);
    m_pVolSlider->setTicksVisible(false);
    m_pVolSlider->setFrameShape(QFrame::StyledPanel);
    m_pVolSlider->setFrameShadow(QFrame::Raised);

    btn_h_layout = new QHBoxLayout;
    btn_h_layout->setObjectName(QStringLiteral("btn_h_layout"));
    btn_h_layout->addWidget(m_pVolSw);
    btn_h_layout->addStretch(1);
    btn_h_layout->addWidget(m_pVolEdit);

    top_v_layout = new QVBoxLayout(this);
    top_v_layout->setObjectName(QStringLiteral("top_v_layout"));
    top_v_layout->addLayout(btn_h_layout);
    top_v_layout->addStretch(1);
    top_v_layout->addWidget(m_pVolSlider);

    retranslateUi();
    resizeContents();

    connect(m_pVolSw, &QPushButton::clicked, this, &InputCfgBox::doMuteStateChanged);
    connect(m_pVolEdit, &QDoubleSpinBox::valueChanged, this, &InputCfgBox::doEditValueChanged);
    connect(m_pVolSlider, &Slider::valueChanged, this, &InputCfgBox::doSliderValueChanged);
}

void InputCfgBox::retranslateUi()
{
    setWindowTitle(QStringLiteral("Frame"));
    m_pVolSw->setText(QString());
}

void InputCfgBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

void InputCfgBox::setPlace(int row, int column)
{
    m_row = row;
    m_column = column;
}

bool InputCfgBox::isOn() const { return m_pVolSw->isChecked(); }

double InputCfgBox::level() const { return m_pVolEdit->value(); }

void InputCfgBox::showState(double level, bool on)
{
    const QSignalBlocker b1(m_pVolEdit);
    const QSignalBlocker b2(m_pVolSlider);
    const QSignalBlocker b3(m_pVolSw);
    // Signals are blocked so an amplifier value is neither sent back nor written into the
    // remembered table.
    m_pVolEdit->setValue(level);
    m_pVolSlider->setValue(level);
    m_pVolSw->setChecked(on);
    m_pVolEdit->setEnabled(on);
    m_pVolSlider->setEnabled(on);
}

void InputCfgBox::resizeContents()
{
    m_pVolEdit->setAllFonts(AppMetrics::font(9));
    m_pVolSw->setFixedSize(AppMetrics::sx(15), AppMetrics::sy(14));
    m_pVolEdit->setFixedSizeFitting(AppMetrics::sx(36), AppMetrics::sy(14));
    m_pVolSlider->setFixedHeight(AppMetrics::sy(16));
    btn_h_layout->setSpacing(AppMetrics::sx(2));
    btn_h_layout->setContentsMargins(AppMetrics::sx(1), 0, AppMetrics::sx(1), 0);
    top_v_layout->setSpacing(AppMetrics::sy(3));
    top_v_layout->setContentsMargins(AppMetrics::sx(3), AppMetrics::sy(3), AppMetrics::sx(3),
                                     AppMetrics::sy(3));
    setMinimumWidth(AppMetrics::sx(78));
    setFixedHeight(AppMetrics::sy(52));
}

int InputCfgBox::memoryIndex(int source) const
{
    // Each digital source owns two rows starting at row 2*source-4, so subtracting that gives the
    // channel: source 3 on row 3 gives 3-(6-4) = 1, the right channel; analogue sources use the
    // row itself.
    return source >= 2 ? m_row - (2 * source - 4) : m_row;
}

double* InputCfgBox::memorySlot(int source, int output, int in)
{
    // Any index outside the tables, or a call before the first box exists, yields null, which
    // callers treat as nothing to remember.
    if (!g_memory || output < 0 || output >= kOutputs || source < 0 || source >= kSources)
        return nullptr;
    if (source <= 1)
        return in >= 0 && in < kInputs ? &g_memory->analog[source][output][in] : nullptr;
    return in >= 0 && in < 2 ? &g_memory->digital[source - 2][output][in] : nullptr;
}

double InputCfgBox::rememberedLevel(int source, int output, int in)
{
    const double* slot = memorySlot(source, output, in);
    return slot ? *slot : 0.0;
}

void InputCfgBox::resetRememberedLevels()
{
    if (g_memory)
        g_memory->reset();
}

void InputCfgBox::doMuteStateChanged()
{
    const int source = currentSource();
    // m_column is the output and the row-derived index the input, matching the table layout.
    double* slot = memorySlot(source, m_column, memoryIndex(source));
    double level;
    if (m_pVolSw->isChecked()) {
        // Switching on brings back the remembered level; with no slot the current field value is
        // kept.
        level = slot ? *slot : m_pVolEdit->value();
        m_pVolEdit->setEnabled(true);
        m_pVolSlider->setEnabled(true);
    } else {
        // Switching off saves the level that was showing before it is forced to the minimum.
        if (slot)
            *slot = m_pVolEdit->value();
        m_pVolEdit->setEnabled(false);
        m_pVolSlider->setEnabled(false);
        level = kMinLevel;
    }
    {
        // Blocked so the forced or restored value does not run through the edit and slider
        // handlers, which would emit volumeChanged again and could rewrite the table.
        const QSignalBlocker b1(m_pVolSlider);
        const QSignalBlocker b2(m_pVolEdit);
        m_pVolSlider->setValue(level);
        m_pVolEdit->setValue(level);
    }
    // The page connects these to the column mask and the level, so the mask is written before the
    // level.
    emit muteStateChanged();
    emit volumeChanged(level);
}

void InputCfgBox::doEditValueChanged(double val)
{
    {
        const QSignalBlocker blocker(m_pVolSlider);
        // The slider follows without echoing back, so each edit emits volumeChanged once.
        m_pVolSlider->setValue(val);
    }
    // The minimum, and anything set while switched off, is not remembered, so a later switch-on
    // brings back the last real level; the 0.001 tolerance absorbs rounding around the minimum.
    if (std::abs(val - kMinLevel) > 0.001 && m_pVolSw->isChecked()) {
        const int source = currentSource();
        if (double* slot = memorySlot(source, m_column, memoryIndex(source)))
            *slot = val;
    }
    emit volumeChanged(val);
}

void InputCfgBox::doSliderValueChanged(qreal val)
{
    {
        const QSignalBlocker blocker(m_pVolEdit);
        // Same rule as doEditValueChanged, from the slider side.
        m_pVolEdit->setValue(val);
    }
    if (std::abs(val - kMinLevel) > 0.001 && m_pVolSw->isChecked()) {
        const int source = currentSource();
        if (double* slot = memorySlot(source, m_column, memoryIndex(source)))
            *slot = val;
    }
    emit volumeChanged(val);
}

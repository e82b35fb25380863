/*
 * Builds the rows of output-pair editors: a panel creates eight boxes, gives box n the outputs
 * 2(n-1) and 2(n-1)+1 from the data manager, and shows only as many boxes as the current device
 * has output pairs. Each box shows either gain with on/off switches or delay with phase buttons,
 * depending on the type set through `setBoxType`. A user edit goes through `applyLinkedChange` and
 * `apply`, which update the widgets with signals blocked and then send to the data manager inside
 * one history action. `m_lastFirst` and `m_lastSecond` cache the last value of each side and are
 * the baseline for linked moves. Data manager signals flow back through `syncDisplay` and the
 * per-channel slots.
 */
#include "ui/outputs/gainconfigpanel.h"

#include <QStyle>

#include "device/devmanager.h"
#include "model/datamanager.h"
#include "model/edithistory.h"
#include "model/outputchannel.h"
#include "ui/outputs/delayunit.h"
#include "widgets/appmetrics.h"
#include "widgets/doublespinbox.h"
#include "widgets/linkswitcher.h"
#include "widgets/slider.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Keyboard tracking is off, so `valueChanged` fires when the user presses Enter or leaves the
// field, not on every keystroke.
DoubleSpinBox* makeEdit(QWidget* parent)
{
    auto* e = new DoubleSpinBox(parent);
    e->setKiloNotation(false);
    e->setAlignment(Qt::AlignCenter);
    e->setKeyboardTracking(false);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return e;
}

// Formats the stored phase with a degree sign, for example 180 gives "180°".
QString phaseText(double phase)
{
    return QStringLiteral("%1°").arg(phase);
}

} // namespace

// ---- GainConfigBox ----------------------------------------------------------------------

GainConfigBox::GainConfigBox(QWidget* parent)
    : QFrame(parent)
{
    // The header's checked state is the link state that `isLinked` reports.
    m_pHeader = new LinkSwitcher(this);
    m_pGainEdit1 = makeEdit(this);
    m_pGainEdit2 = makeEdit(this);
    m_pDelayEdit1 = makeEdit(this);
    m_pDelayEdit2 = makeEdit(this);
    for (DoubleSpinBox* e : {m_pGainEdit1, m_pGainEdit2}) {
        e->setRange(kGainMin, kGainMax);
        e->setSingleStep(0.1);
        e->setDecimals(1);
    }
    for (DoubleSpinBox* e : {m_pDelayEdit1, m_pDelayEdit2}) {
        e->setRange(kDelayMin, kDelayMax);
        e->setSingleStep(0.01);
        e->setDecimals(2);
    }
    // The range and step of the sliders depend on the box type, so they are set in `setBoxType`.
    m_pSlider1 = new Slider(this);
    m_pSlider2 = new Slider(this);
    for (Slider* s : {m_pSlider1, m_pSlider2}) {
        s->setOrientation(Slider::Vertical);
        s->setTicksVisible(false);
    }
    // The buttons are checkable and take no focus, so clicking one leaves keyboard focus in the
    // edit fields.
    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    m_pSwitch1 = button("Switch");
    m_pSwitch2 = button("Switch");
    m_pPhase1 = button("Phase");
    m_pPhase2 = button("Phase");
    // Gives the phase buttons a text ("0°") before the first sync.
    refreshPhaseTexts();

    // One set of handlers serves both outputs; the captured flag tells which side of the pair the
    // control belongs to.
    for (bool first : {true, false}) {
        connect(first ? m_pSwitch1 : m_pSwitch2, &QPushButton::clicked, this, [this, first] { doSwitchClicked(first); });
        connect(first ? m_pPhase1 : m_pPhase2, &QPushButton::clicked, this, [this, first] { doPhaseClicked(first); });
        connect(first ? m_pGainEdit1 : m_pGainEdit2, &QDoubleSpinBox::valueChanged, this,
                [this, first](double v) { doGainEdited(first, v); });
        connect(first ? m_pDelayEdit1 : m_pDelayEdit2, &QDoubleSpinBox::valueChanged, this,
                [this, first](double v) { doDelayEdited(first, v); });
        connect(first ? m_pSlider1 : m_pSlider2, &Slider::valueChanged, this,
                [this, first](qreal v) { doSliderValueChanged(first, v); });
    }
    // With no data manager, the box gets no reload or unconfirmed-state updates.
    if (DataManager* dm = DataManager::instance()) {
        connect(dm, &DataManager::dspParamLoaded, this, &GainConfigBox::syncDisplay);
        connect(dm, &DataManager::unconfirmedChanged, this, &GainConfigBox::showUnconfirmedMarks);
    }
}

// For each side, the mark is false when there is no data manager or no channel. The style is
// unpolished and polished again so that property-based style sheet rules are applied again.
// Widgets whose property already matches are skipped to avoid needless repolishing.
void GainConfigBox::showUnconfirmedMarks()
{
    DataManager* dm = DataManager::instance();
    for (int i : {0, 1}) {
        OutputChannel* chn = i ? m_second : m_first;
        const bool mark = dm && chn && dm->isOutputUnconfirmed(chn->index());
        for (QWidget* w : std::initializer_list<QWidget*>{gainEdit(i), delayEdit(i)}) {
            if (w->property("unconfirmed").toBool() == mark)
                continue;
            w->setProperty("unconfirmed", mark);
            w->style()->unpolish(w);
            w->style()->polish(w);
        }
    }
}

// Header texts are 1-based, so channels 2 and 3 show "3" and "4". The widgets are not refreshed
// here, so the caller must call `syncDisplay`.
void GainConfigBox::setChannels(OutputChannel* first, OutputChannel* second)
{
    if (first == m_first && second == m_second)
        return;
    m_first = first;
    m_second = second;
    if (m_first && m_second)
        m_pHeader->setTexts(QString::number(m_first->index() + 1), QString::number(m_second->index() + 1));
}

bool GainConfigBox::isLinked() const { return m_pHeader->isChecked(); }

// Setting the same type again does nothing, and a box whose type is still `None` has no layout.
// Deleting the old layout leaves the widgets alive as children of the box. The new grid then
// places only the controls of the chosen type, and the rest are hidden.
void GainConfigBox::setBoxType(GainPanelType type)
{
    if (type == m_type)
        return;
    m_type = type;
    delete layout();
    for (Slider* s : {m_pSlider1, m_pSlider2})
        s->setTicksVisible(false);
    auto* grid = new QGridLayout(this);
    const bool delay = type == GainPanelType::DelayPhase;
    for (QWidget* w : std::initializer_list<QWidget*>{m_pPhase1, m_pPhase2, m_pDelayEdit1, m_pDelayEdit2})
        w->setVisible(delay);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pGainEdit1, m_pGainEdit2, m_pSwitch1, m_pSwitch2})
        w->setVisible(!delay);
    // Columns 0 and 4 act as stretchable side margins, and column 2 stays empty as the gap between
    // the two outputs.
    grid->addWidget(m_pHeader, 0, 1, 1, 3);
    grid->addWidget(delay ? m_pDelayEdit1 : m_pGainEdit1, 1, 1, Qt::AlignHCenter);
    grid->addWidget(delay ? m_pDelayEdit2 : m_pGainEdit2, 1, 3, Qt::AlignHCenter);
    grid->addWidget(m_pSlider1, 2, 1, Qt::AlignHCenter);
    grid->addWidget(m_pSlider2, 2, 3, Qt::AlignHCenter);
    grid->addWidget(delay ? m_pPhase1 : m_pSwitch1, 3, 1, Qt::AlignHCenter);
    grid->addWidget(delay ? m_pPhase2 : m_pSwitch2, 3, 3, Qt::AlignHCenter);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(4, 1);
    for (int c = 1; c <= 3; ++c)
        grid->setColumnStretch(c, 2);
    grid->setRowStretch(2, 1);
    // `UniqueConnection` keeps repeated switches to the delay type from connecting the slots
    // twice.
    if (delay) {
        if (DataManager* dm = DataManager::instance()) {
            connect(dm, &DataManager::chnDelayChanged, this, &GainConfigBox::doDelayChanged, Qt::UniqueConnection);
            connect(dm, &DataManager::chnPhaseChanged, this, &GainConfigBox::doPhaseChanged, Qt::UniqueConnection);
        }
    }
    // Signals are blocked because `setRange` may clamp the current value, and that clamp must not
    // be sent to the data manager as an edit.
    for (Slider* s : {m_pSlider1, m_pSlider2}) {
        const QSignalBlocker block(s);
        if (delay) {
            s->setRange(kDelayMin, kDelayMax);
            s->setSingleStep(0.01);
            s->setTickInterval(2.5);
        } else {
            s->setRange(kGainMin, kGainMax);
            s->setSingleStep(0.1);
            s->setTickInterval(10);
        }
    }
    // `syncDisplay` refills the cached last values, which mean volume or delay depending on the
    // new type.
    resizeContents();
    syncDisplay();
}

// Any unit other than cm or inch falls back to ms. Only the edits are converted; the sliders stay
// in ms.
void GainConfigBox::setDelayUnit(int unit)
{
    if (unit != DelayUnit::Cm && unit != DelayUnit::Inch)
        unit = DelayUnit::Ms;
    m_delayUnit = unit;
    for (DoubleSpinBox* e : {m_pDelayEdit1, m_pDelayEdit2}) {
        // Blocked so that clamping during the range change does not fire `doDelayEdited`.
        const QSignalBlocker block(e);
        e->setDecimals(DelayUnit::decimals(unit));
        e->setRange(DelayUnit::fromMs(kDelayMin, unit), DelayUnit::fromMs(kDelayMax, unit));
        e->setSingleStep(DelayUnit::fromMs(DelayUnit::kMsStep, unit));
        e->setToolTip(DelayUnit::name(unit));
    }
    if (m_first && m_second)
        showDelays(m_first->getChnDelay(), m_second->getChnDelay());
}

// Takes delays in ms and shows them in the current unit, without triggering the edit handlers.
void GainConfigBox::showDelays(double a, double b)
{
    const QSignalBlocker b1(m_pDelayEdit1), b2(m_pDelayEdit2);
    m_pDelayEdit1->setValue(DelayUnit::fromMs(a, m_delayUnit));
    m_pDelayEdit2->setValue(DelayUnit::fromMs(b, m_delayUnit));
}

// Needs both channels. Every control is updated with its signals blocked, so loading values never
// echoes them back to the data manager. The gain edits are filled even in the delay type, where
// they are hidden.
void GainConfigBox::syncDisplay()
{
    if (!m_first || !m_second)
        return;
    const bool delay = m_type == GainPanelType::DelayPhase;
    // The cached values are the baseline for the linked delta in `applyLinkedChange` and for the
    // "unchanged" check in `apply`.
    m_lastFirst = delay ? m_first->getChnDelay() : m_first->getChnVolume();
    m_lastSecond = delay ? m_second->getChnDelay() : m_second->getChnVolume();
    {
        const QSignalBlocker b1(m_pGainEdit1), b2(m_pGainEdit2), b3(m_pSlider1), b4(m_pSlider2);
        const QSignalBlocker b5(m_pSwitch1), b6(m_pSwitch2), b7(m_pPhase1), b8(m_pPhase2);
        m_pGainEdit1->setValue(m_first->getChnVolume());
        m_pGainEdit2->setValue(m_second->getChnVolume());
        m_pSlider1->setValue(m_lastFirst);
        m_pSlider2->setValue(m_lastSecond);
        m_pSwitch1->setChecked(m_first->isOutputEnabled());
        m_pSwitch2->setChecked(m_second->isOutputEnabled());
        m_pPhase1->setChecked(m_first->getChnPhase() != 0);
        m_pPhase2->setChecked(m_second->getChnPhase() != 0);
    }
    showDelays(m_first->getChnDelay(), m_second->getChnDelay());
    refreshPhaseTexts();
    showUnconfirmedMarks();
}

void GainConfigBox::doGainEdited(bool first, double val)
{
    applyLinkedChange(first, val);
}

// The edit shows the current unit, but the data manager works in ms.
void GainConfigBox::doDelayEdited(bool first, double val)
{
    applyLinkedChange(first, DelayUnit::toMs(val, m_delayUnit));
}

// Delay sliders are snapped to whole multiples of the ms step. With a step of 0.01, 1.237 gives
// round(123.7) = 124, which becomes 1.24.
void GainConfigBox::doSliderValueChanged(bool first, qreal val)
{
    if (m_type == GainPanelType::DelayPhase)
        val = std::round(val / DelayUnit::kMsStep) * DelayUnit::kMsStep;
    applyLinkedChange(first, val);
}

// The moved side's change is measured against its cached value, and a linked partner moves by the
// same amount. With gains -3 and -6 and the first set to -1, the delta is 2, so the second goes to
// -4. An unlinked partner keeps its cached value, so `apply` skips sending it.
void GainConfigBox::applyLinkedChange(bool fromFirst, double v)
{
    if (!m_first || !m_second)
        return;
    const double last = fromFirst ? m_lastFirst : m_lastSecond;
    const double other = fromFirst ? m_lastSecond : m_lastFirst;
    const double delta = v - last;
    const double otherTarget = isLinked() ? other + delta : other;
    if (fromFirst)
        apply(v, otherTarget, true);
    else
        apply(otherTarget, v, false);
}

// Arguments are always in pair order (a is the first output, b the second); `fromFirst` only
// decides which one is sent first.
void GainConfigBox::apply(double a, double b, bool fromFirst)
{
    DataManager* dm = DataManager::instance();
    if (!dm)
        return;
    const bool delays = m_type == GainPanelType::DelayPhase;
    if (delays) {
        {
            const QSignalBlocker b3(m_pSlider1), b4(m_pSlider2);
            m_pSlider1->setValue(a);
            m_pSlider2->setValue(b);
        }
        showDelays(a, b);
    } else {
        const QSignalBlocker b1(m_pGainEdit1), b2(m_pGainEdit2), b3(m_pSlider1), b4(m_pSlider2);
        m_pGainEdit1->setValue(a);
        m_pGainEdit2->setValue(b);
        m_pSlider1->setValue(a);
        m_pSlider2->setValue(b);
    }
    // Bounds are truncated toward zero. A linked partner pushed past the range is clamped here
    // before it is cached and sent, although the widgets may already show it clamped by their own
    // range.
    const double lo = std::trunc(delays ? kDelayMin : m_pGainEdit1->minimum());
    const double hi = std::trunc(delays ? kDelayMax : m_pGainEdit1->maximum());
    // The side the user moved goes first, so the one undo step of the pair bears its name.
    const auto send = [&](bool first) {
        const double v = first ? a : b;
        double& last = first ? m_lastFirst : m_lastSecond;
        // Skipping unchanged values is what keeps an unlinked partner from being sent.
        if (v == last)
            return;
        last = qBound(lo, v, hi);
        OutputChannel* chn = first ? m_first : m_second;
        // A gain is sent together with that side's switch state, so a volume write also carries
        // the on/off flag.
        if (delays)
            dm->setChnDelay(chn->index(), last, true);
        else
            dm->setChnVolume(chn->index(), last, (first ? m_pSwitch1 : m_pSwitch2)->isChecked());
    };
    // The action object lives until `apply` returns, so both sends fall inside it.
    const EditHistory::Action action(dm->history());
    send(fromFirst);
    send(!fromFirst);
}

// Sends the cached gain with the new on/off state. When linked, the other switch is set to match
// and is sent the same way, so both outputs end up equal.
void GainConfigBox::doSwitchClicked(bool isFirst)
{
    DataManager* dm = DataManager::instance();
    if (!dm || !m_first || !m_second)
        return;
    QPushButton* own = isFirst ? m_pSwitch1 : m_pSwitch2;
    QPushButton* other = isFirst ? m_pSwitch2 : m_pSwitch1;
    OutputChannel* ownChn = isFirst ? m_first : m_second;
    OutputChannel* otherChn = isFirst ? m_second : m_first;
    // The last value of a switch box is a gain only in the gain/mute type; the delay
    // type has no switches on screen.
    const EditHistory::Action action(dm->history());
    dm->setChnVolume(ownChn->index(), isFirst ? m_lastFirst : m_lastSecond, own->isChecked());
    if (isLinked()) {
        // Blocked so that setting the partner's state emits nothing from it.
        const QSignalBlocker block(other);
        other->setChecked(own->isChecked());
        dm->setChnVolume(otherChn->index(), isFirst ? m_lastSecond : m_lastFirst, other->isChecked());
    }
    refreshPhaseTexts();
}

// Phase is sent as 180 when checked and 0 when not. When linked, the partner is toggled rather
// than copied, so a pair with opposite phases stays opposite: first 0 and second 180, after a
// click on the first, become 180 and 0.
void GainConfigBox::doPhaseClicked(bool isFirst)
{
    DataManager* dm = DataManager::instance();
    if (!dm || !m_first || !m_second)
        return;
    QPushButton* own = isFirst ? m_pPhase1 : m_pPhase2;
    QPushButton* other = isFirst ? m_pPhase2 : m_pPhase1;
    OutputChannel* ownChn = isFirst ? m_first : m_second;
    OutputChannel* otherChn = isFirst ? m_second : m_first;
    const EditHistory::Action action(dm->history());
    dm->setChnPhase(ownChn->index(), own->isChecked() ? 180 : 0);
    if (isLinked()) {
        {
            const QSignalBlocker block(other);
            other->setChecked(!other->isChecked());
        }
        dm->setChnPhase(otherChn->index(), other->isChecked() ? 180 : 0);
    }
    refreshPhaseTexts();
}

// Notifications for channels outside this pair are ignored. The edit, slider and cached value are
// updated without sending, so the next linked move starts from the stored delay.
void GainConfigBox::doDelayChanged(int nChnId)
{
    if (!m_first || !m_second)
        return;
    const bool isFirst = m_first->index() == nChnId;
    if (!isFirst && m_second->index() != nChnId)
        return;
    OutputChannel* chn = isFirst ? m_first : m_second;
    DoubleSpinBox* edit = isFirst ? m_pDelayEdit1 : m_pDelayEdit2;
    Slider* slider = isFirst ? m_pSlider1 : m_pSlider2;
    const double d = chn->getChnDelay();
    {
        const QSignalBlocker b1(edit), b2(slider);
        edit->setValue(DelayUnit::fromMs(d, m_delayUnit));
        slider->setValue(d);
    }
    (isFirst ? m_lastFirst : m_lastSecond) = d;
}

// The text shows the stored phase value itself, while the checked state only tells zero from
// nonzero.
void GainConfigBox::doPhaseChanged(int nChnId)
{
    if (!m_first || !m_second)
        return;
    const bool isFirst = m_first->index() == nChnId;
    if (!isFirst && m_second->index() != nChnId)
        return;
    OutputChannel* chn = isFirst ? m_first : m_second;
    QPushButton* b = isFirst ? m_pPhase1 : m_pPhase2;
    const double phase = chn->getChnPhase();
    const QSignalBlocker block(b);
    b->setChecked(phase != 0);
    b->setText(phaseText(phase));
}

// Derives the text from the checked state alone, giving only "180°" or "0°".
void GainConfigBox::refreshPhaseTexts()
{
    for (QPushButton* b : {m_pPhase1, m_pPhase2})
        b->setText(b->isChecked() ? QStringLiteral("180°") : QStringLiteral("0°"));
}

// Sizes and fonts are applied again each time the box is shown.
void GainConfigBox::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    resizeContents();
}

// All sizes go through `AppMetrics` scaling. Grid spacing is applied only once `setBoxType` has
// created a grid.
void GainConfigBox::resizeContents()
{
    m_pHeader->setFixedHeight(AppMetrics::sy(25));
    m_pHeader->setFont(AppMetrics::font(11));
    const QFont editFont = AppMetrics::font(11);
    for (DoubleSpinBox* e : {m_pGainEdit1, m_pGainEdit2, m_pDelayEdit1, m_pDelayEdit2}) {
        e->setAllFonts(editFont);
        // Wide enough for the longest value in the current delay unit ("-12.5", "686.0").
        e->setFixedSizeFitting(AppMetrics::sx(30), AppMetrics::sy(18));
    }
    for (Slider* s : {m_pSlider1, m_pSlider2}) {
        s->setFixedWidth(AppMetrics::sx(20));
        s->setMinimumHeight(AppMetrics::sy(40));
    }
    const QFont buttonFont = AppMetrics::font(9);
    for (QPushButton* b : {m_pSwitch1, m_pSwitch2, m_pPhase1, m_pPhase2})
        b->setFont(buttonFont);
    for (QPushButton* b : {m_pSwitch1, m_pSwitch2})
        b->setFixedSize(AppMetrics::sx(18), AppMetrics::sy(18));
    for (QPushButton* b : {m_pPhase1, m_pPhase2})
        b->setFixedSize(AppMetrics::sx(24), AppMetrics::sy(16));
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->setHorizontalSpacing(AppMetrics::sx(2));
        grid->setVerticalSpacing(AppMetrics::sy(4));
        grid->setContentsMargins(0, AppMetrics::sy(4), 0, AppMetrics::sy(6));
    }
}

// ---- GainConfigPanel --------------------------------------------------------------------

GainConfigPanel::GainConfigPanel(QWidget* parent)
    : QFrame(parent)
{
    // An ignored size policy lets the parent decide the panel size; the scroll area handles the
    // overflow.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_pScrollArea->setWidgetResizable(true);
    // The bar is hidden but still driven by `doHorizontalScrollBarChanged`.
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_pScrollArea);
    // Created without a parent; `setWidget` later hands it to the scroll area.
    m_pAreaWidget = new QWidget();
    m_pAreaWidget->setObjectName(QStringLiteral("areaWidget"));
    auto* top = new QHBoxLayout(m_pAreaWidget);
    top->setObjectName(QStringLiteral("top_h_layout"));
    top->setContentsMargins(0, 0, 0, 0);
    auto* head = new QVBoxLayout();
    head->setObjectName(QStringLiteral("head_v_layout"));
    // The expanding spacer pushes the head labels to the bottom, level with the button row.
    head->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_pPhaseLabel = new QLabel(m_pAreaWidget);
    m_pPhaseLabel->setObjectName(QStringLiteral("m_pPhaseLabel"));
    m_pMuteLabel = new QLabel(m_pAreaWidget);
    m_pMuteLabel->setObjectName(QStringLiteral("m_pMuteLabel"));
    head->addWidget(m_pPhaseLabel);
    head->addWidget(m_pMuteLabel);
    top->addLayout(head);
    DataManager* dm = DataManager::instance();
    // Box 1 gets channels 0 and 1, and box 8 gets channels 14 and 15. Without a data manager the
    // boxes have no channels, and their sync and edit handlers return early.
    for (int n = 1; n <= kBoxes; ++n) {
        auto* box = new GainConfigBox(m_pAreaWidget);
        box->setObjectName(QStringLiteral("m_pGainCfgBox%1").arg(n));
        box->setFrameShape(QFrame::StyledPanel);
        box->setFrameShadow(QFrame::Raised);
        top->addWidget(box);
        m_boxes.append(box);
        if (dm)
            box->setChannels(dm->channel(2 * (n - 1)), dm->channel(2 * (n - 1) + 1));
    }
    m_pScrollArea->setWidget(m_pAreaWidget);
    retranslateUi();
    resizeContents();
    connect(DevManager::instance(), &DevManager::DspDevChanged, this, &GainConfigPanel::doDspDevChanged);
    m_pScrollArea->setStyleSheet(QStringLiteral("QScrollArea{background-color:transparent;border: none;}"));
    // Applies the current device's output count right away instead of waiting for the first
    // change.
    doDspDevChanged();
}

// Boxes stay empty until this sets a type other than `None`. The delay type also loads the stored
// display unit.
void GainConfigPanel::setPanelType(GainPanelType type)
{
    m_type = type;
    for (GainConfigBox* b : m_boxes)
        b->setBoxType(type);
    m_pMuteLabel->setVisible(type == GainPanelType::GainMute);
    m_pPhaseLabel->setVisible(type == GainPanelType::DelayPhase);
    if (type == GainPanelType::DelayPhase)
        setDelayUnit(DelayUnit::stored());
}

// The edits are resized because their fitted width depends on the unit.
void GainConfigPanel::setDelayUnit(int unit)
{
    for (GainConfigBox* b : m_boxes)
        b->setDelayUnit(unit);
    resizeContents();
}

void GainConfigPanel::syncDisplay()
{
    for (GainConfigBox* b : m_boxes)
        b->syncDisplay();
}

// Each box covers two outputs, so n outputs show the first n/2 boxes. With 6 outputs, boxes 0 to 2
// are shown; with 5 outputs, 2 boxes are shown and the fifth output has none.
void GainConfigPanel::doDspDevChanged()
{
    const int n = DevManager::instance()->outputCount();
    for (int i = 0; i < m_boxes.size(); ++i)
        m_boxes.at(i)->setVisible(i < n / 2);
    resizeContents();
}

// `value` is a percentage of the bar's range: with a maximum of 400, 25 gives 100. The product is
// computed in 64 bits so a large maximum cannot overflow an int.
void GainConfigPanel::doHorizontalScrollBarChanged(int value)
{
    QScrollBar* bar = m_pScrollArea->horizontalScrollBar();
    bar->setValue(value == 0 ? 0 : int(qint64(bar->maximum()) * value / 100));
}

// Only the delay type has this menu; other types fall back to the default handling. The action
// group, owned by the stack menu, makes the three choices exclusive. The checked unit is read from
// the first box, since `setDelayUnit` gives all boxes the same unit. A choice is both stored and
// applied.
void GainConfigPanel::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_type != GainPanelType::DelayPhase) {
        QFrame::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("DelayUnitMenu"));
    menu.addSection(tr("Delay unit"));
    auto* group = new QActionGroup(&menu);
    const int current = m_boxes.isEmpty() ? DelayUnit::Ms : m_boxes.first()->delayUnit();
    for (int unit : {int(DelayUnit::Ms), int(DelayUnit::Cm), int(DelayUnit::Inch)}) {
        QAction* a = menu.addAction(DelayUnit::name(unit));
        a->setCheckable(true);
        a->setChecked(unit == current);
        a->setData(unit);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, unit] {
            DelayUnit::store(unit);
            setDelayUnit(unit);
        });
    }
    menu.exec(event->globalPos());
    event->accept();
}

void GainConfigPanel::retranslateUi()
{
    m_pPhaseLabel->setText(tr("PHASE"));
    m_pMuteLabel->setText(tr("MUTE"));
}

// Labels are retranslated before the base class handles the event.
void GainConfigPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

// The head layout is found as the first item of the top layout, which holds because the
// constructor adds it before any box.
void GainConfigPanel::resizeContents()
{
    for (GainConfigBox* b : m_boxes)
        b->resizeContents();
    for (QLabel* l : {m_pPhaseLabel, m_pMuteLabel}) {
        l->setFont(AppMetrics::font(9));
        l->setFixedWidth(AppMetrics::sx(30));
    }
    if (auto* top = qobject_cast<QHBoxLayout*>(m_pAreaWidget->layout())) {
        top->setContentsMargins(0, 0, AppMetrics::sx(6), 0);
        top->setSpacing(AppMetrics::sx(3));
        if (auto* head = qobject_cast<QVBoxLayout*>(top->itemAt(0)->layout()))
            head->setContentsMargins(0, AppMetrics::sy(6), 0, AppMetrics::sy(6));
    }
}

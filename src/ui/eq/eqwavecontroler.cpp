/*
 * Builds the bypass bar of the EQ page in a grid: one checkable button per channel, a Bypass-all
 * button, a Reset button and two hidden PEQ/GEQ mode buttons. Clicks go to DataManager, and
 * syncDisplay redraws the buttons from its bypass state whenever the EQ channel or its parameters
 * change. When the device changes, channel buttons beyond its output count are hidden. retranslate
 * sets the texts at start and on each language change, and the Bypass and Reset buttons are kept
 * at least as wide as their text.
 */
#include "ui/eq/eqwavecontroler.h"

#include "core/configmanger.h"
#include "device/devmanager.h"
#include "model/datamanager.h"
#include "model/outputchannel.h"
#include "widgets/appmetrics.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QPushButton* makeButton(QWidget* parent, const char* objectName, bool checkable)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(objectName));
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return b;
}

} // namespace

EQWaveControler::EQWaveControler(QWidget* parent)
    : QFrame(parent)
    , m_dm(DataManager::instance())
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(2);
    for (int chn = 0; chn < DataManager::kChannelCount; ++chn) {
        QPushButton* b = makeButton(this, "bypassBtn", true);
        // Channels fill two rows column by column: CH1 and CH2 go in column 0, CH3 and CH4 in
        // column 1, and so on.
        grid->addWidget(b, chn % 2, chn / 2);
        connect(b, &QPushButton::clicked, this, [this, chn] { doBypassBtnClicked(chn); });
        m_bypassBtns.append(b);
    }
    m_pPEQBtn = makeButton(this, "CtrlButton", true);
    m_pGEQBtn = makeButton(this, "CtrlButton", true);
    m_pBypassBtn = makeButton(this, "CtrlButton", true);
    m_pResetBtn = makeButton(this, "CtrlButton", false);
    grid->addWidget(m_pPEQBtn, 0, 8);
    grid->addWidget(m_pGEQBtn, 1, 8);
    grid->addWidget(m_pBypassBtn, 0, 9);
    grid->addWidget(m_pResetBtn, 1, 9);
    // Column 8 holds the mode buttons, which stay hidden: it takes no room.
    for (int col = 0; col < 10; ++col)
        grid->setColumnStretch(col, col < 8 ? 2 : col == 8 ? 0 : 3);

    m_pTypeGroup = new QButtonGroup(this);
    m_pTypeGroup->addButton(m_pPEQBtn, int(EqMode::PEQ));
    m_pTypeGroup->addButton(m_pGEQBtn, int(EqMode::GEQ));
    // The mode is the stored one; nothing in the program offers to change it.
    m_pPEQBtn->hide();
    m_pGEQBtn->hide();
    // Falls back to PEQ when there is no settings store. Any stored value other than PEQ checks
    // the GEQ button.
    int stored = int(EqMode::PEQ);
    if (ConfigManger* cfg = ConfigManger::instance())
        stored = cfg->eqType();  // hands the value to the data manager as well
    (stored != int(EqMode::PEQ) ? m_pGEQBtn : m_pPEQBtn)->setChecked(true);

    // Passes kAllChannels, so doBypassBtnClicked sets every channel from the Bypass button's
    // checked state.
    connect(m_pBypassBtn, &QPushButton::clicked, this, [this] { doBypassBtnClicked(kAllChannels); });
    connect(m_pResetBtn, &QPushButton::clicked, this, &EQWaveControler::doResetBtnClicked);
    connect(m_pTypeGroup, &QButtonGroup::idClicked, this, &EQWaveControler::doEQTypeBtnClicked);
    if (m_dm) {
        connect(m_dm, &DataManager::eqChannelChanged, this, &EQWaveControler::syncDisplay);
        connect(m_dm, &DataManager::eqParamChanged, this, &EQWaveControler::syncDisplay);
    }
    if (DevManager* manager = DevManager::existingInstance())
        connect(manager, &DevManager::DspDevChanged, this, &EQWaveControler::doDevTypeChanged);

    retranslate();
    syncDisplay();
    // Runs once at start, so buttons beyond the output count are hidden before the bar is first
    // shown.
    doDevTypeChanged();
    resizeContents();
}

void EQWaveControler::retranslate()
{
    for (int chn = 0; chn < m_bypassBtns.size(); ++chn)
        m_bypassBtns[chn]->setText(tr("CH%1").arg(chn + 1));
    m_pPEQBtn->setText(tr("PEQ"));
    m_pGEQBtn->setText(tr("GEQ"));
    m_pBypassBtn->setText(tr("Bypass"));
    m_pResetBtn->setText(tr("Reset"));
    keepTextsWhole();
}

void EQWaveControler::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void EQWaveControler::resizeContents()
{
    const QFont font = AppMetrics::font(11);
    const int h = AppMetrics::sy(22);
    for (QPushButton* b : std::as_const(m_bypassBtns)) {
        b->setFont(font);
        b->setMinimumHeight(h);
    }
    for (QPushButton* b : {m_pPEQBtn, m_pGEQBtn, m_pBypassBtn, m_pResetBtn}) {
        b->setFont(font);
        b->setMinimumHeight(h);
    }
    keepTextsWhole();
}

void EQWaveControler::keepTextsWhole()
{
    // The buttons follow the column stretches, but never below what their text needs.
    for (QPushButton* b : {m_pBypassBtn, m_pResetBtn}) {
        // The minimum is cleared first and then set from the size hint, so it follows the current
        // text and font.
        b->setMinimumWidth(0);
        b->setMinimumWidth(b->sizeHint().width());
    }
}

void EQWaveControler::syncDisplay()
{
    if (!m_dm)
        return;
    int bypassed = 0;
    for (int chn = 0; chn < m_bypassBtns.size(); ++chn) {
        const bool on = m_dm->isChnBypass(chn);
        const QSignalBlocker block(m_bypassBtns[chn]);
        m_bypassBtns[chn]->setChecked(on);
        bypassed += on ? 1 : 0;
    }
    // The Bypass button is checked when every channel is bypassed and unchecked when none is. With
    // only some bypassed it keeps its previous state.
    const QSignalBlocker block(m_pBypassBtn);
    if (bypassed == m_bypassBtns.size())
        m_pBypassBtn->setChecked(true);
    else if (bypassed == 0)
        m_pBypassBtn->setChecked(false);
}

void EQWaveControler::doBypassBtnClicked(int n)
{
    if (!m_dm)
        return;
    // For Bypass-all, every channel button takes the Bypass button's state with its signals
    // blocked, and each channel is sent to the data manager.
    if (n == kAllChannels) {
        const bool state = m_pBypassBtn->isChecked();
        for (int chn = 0; chn < m_bypassBtns.size(); ++chn) {
            {
                const QSignalBlocker block(m_bypassBtns[chn]);
                m_bypassBtns[chn]->setChecked(state);
            }
            m_dm->setChnBypass(chn, state);
        }
        return;
    }
    // value() gives null for an n out of range, and such a click is ignored.
    QPushButton* from = m_bypassBtns.value(n);
    if (!from)
        return;
    const bool state = from->isChecked();
    const QList<OutputChannel*> group = m_dm->eqChannels();
    // A channel in the EQ link group carries the whole group with it: every member's button and
    // bypass follow the clicked button. Outside the group only the clicked channel changes.
    if (group.contains(m_dm->channel(n))) {
        for (OutputChannel* c : group) {
            if (QPushButton* b = m_bypassBtns.value(c->id())) {
                const QSignalBlocker block(b);
                b->setChecked(state);
            }
            m_dm->setChnBypass(c->id(), state);
        }
    } else {
        m_dm->setChnBypass(n, state);
    }
}

void EQWaveControler::doResetBtnClicked()
{
    if (m_dm)
        m_dm->resetEQ();
}

// The checked id is mapped to a mode; anything other than GEQ is treated as PEQ.
void EQWaveControler::doEQTypeBtnClicked()
{
    // The buttons stay hidden: the mode comes from the settings store alone.
    if (m_dm)
        m_dm->setEQType(m_pTypeGroup->checkedId() == int(EqMode::GEQ) ? EqMode::GEQ : EqMode::PEQ);
}

void EQWaveControler::doDevTypeChanged()
{
    DevManager* manager = DevManager::existingInstance();
    // Without a device manager, all kChannelCount buttons stay visible.
    const int count = manager ? manager->outputCount() : DataManager::kChannelCount;
    for (int chn = 0; chn < m_bypassBtns.size(); ++chn)
        m_bypassBtns[chn]->setVisible(chn < count);
}

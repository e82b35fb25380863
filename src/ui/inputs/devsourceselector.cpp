/*
 * Shows the amplifier's main source as one of five exclusive push buttons and turns a click into a
 * source change followed, after a single-shot delay, by a sub-channel move. The buttons are held
 * in a list indexed by source number and registered in the button group under that number, while
 * the layout places them in display order. doBtnClicked writes the source, records the current sub
 * channel in the analogue or digital memory and starts the timer; onTimeOut then moves the sub
 * channel into the other family. syncDisplay mirrors the model's source back without emitting
 * clicks, and device changes update labels and the SPDIF button's visibility.
 */
#include "ui/inputs/devsourceselector.h"

#include "core/timing.h"
#include "device/devmanager.h"
#include "model/datamanager.h"
#include "model/edithistory.h"
#include "widgets/appmetrics.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace {
constexpr int kSourceCount = 5;
// Left to right.
constexpr int kButtonOrder[kSourceCount] = {1, 0, 3, 2, 4};
// The delay before the sub source is moved into the other family.
constexpr int kSubChnDelayMs = 300;
} // namespace

DevSourceSelector::DevSourceSelector(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("DevSourceSelector"));

    m_pGroup = new QButtonGroup(this);
    m_pGroup->setExclusive(true);
    for (int src = 0; src < kSourceCount; ++src) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("SourceButton%1").arg(src));
        b->setCheckable(true);
        m_buttons.append(b);
        // The group id is the source number, so idClicked and the group lookup in syncDisplay use
        // the same numbering as the model.
        m_pGroup->addButton(b, src);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    // Only the visual order differs from the id order.
    for (int src : kButtonOrder)
        layout->addWidget(m_buttons.at(src));

    m_pTimer = new QTimer(this);
    m_pTimer->setSingleShot(true);
    connect(m_pTimer, &QTimer::timeout, this, &DevSourceSelector::onTimeOut);

    resizeContents();
    retranslateUi();
    syncDisplay();

    connect(m_pGroup, &QButtonGroup::idClicked, this, &DevSourceSelector::doBtnClicked);
    if (DataManager* dm = DataManager::instance())
        connect(dm, &DataManager::dspParamLoaded, this, &DevSourceSelector::syncDisplay);
    connect(DevManager::instance(), &DevManager::DspDevChanged, this,
            &DevSourceSelector::doDspDevChanged);
}

QPushButton* DevSourceSelector::button(int source) const
{
    return source >= 0 && source < m_buttons.size() ? m_buttons.at(source) : nullptr;
}

void DevSourceSelector::retranslateUi()
{
    const DevManager* manager = DevManager::instance();
    m_buttons[0]->setText(tr("HIGH-IN"));
    // The labels of sources 1 and 4 depend on the connected device, which is why doDspDevChanged
    // retranslates as well.
    m_buttons[1]->setText(manager->hasAux() ? tr("AUX") : tr("LOW-IN"));
    m_buttons[3]->setText(tr("SPDIF"));
    m_buttons[2]->setText(tr("BT"));
    m_buttons[4]->setText(manager->hasUsb() ? tr("USB") : tr("DSD"));
}

void DevSourceSelector::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

void DevSourceSelector::resizeContents()
{
    setFixedWidth(AppMetrics::sx(220));
    const QFont font = AppMetrics::font(10);
    for (QPushButton* b : m_buttons) {
        b->setFont(font);
        b->setMinimumHeight(AppMetrics::sy(20));
    }
}

void DevSourceSelector::syncDisplay()
{
    const DataManager* dm = DataManager::instance();
    // A missing model, or a source number with no button, leaves the current check untouched.
    QAbstractButton* b = dm ? m_pGroup->button(dm->getSource()) : nullptr;
    if (!b)
        return;
    // setChecked, not click(): the selector must show the amplifier's source also while the
    // surface is still disabled (a click on a disabled button does nothing).
    const QSignalBlocker blocker(m_pGroup);
    b->setChecked(true);
}

void DevSourceSelector::doDspDevChanged()
{
    // The SPDIF button, source 3, is the only one that can be hidden.
    m_buttons[3]->setVisible(DevManager::instance()->hasSpdif());
    retranslateUi();
}

void DevSourceSelector::doBtnClicked(int id)
{
    DataManager* dm = DataManager::instance();
    if (!dm)
        return;
    dm->setSource(id);
    const int sub = dm->getSubChn();
    // A sub channel outside 0-4 (read from the amplifier) is not a source to go back to.
    if (sub > 1 && sub <= 4)
        m_lastDigitalSubChn = sub;
    else if (sub >= 0 && sub <= 1)
        m_lastAnalogSubChn = sub;
    // QTimer::start restarts a running timer, so quick repeated clicks lead to one sub-channel
    // move after the last click.
    m_pTimer->start(Timing::ms(kSubChnDelayMs));
}

void DevSourceSelector::onTimeOut()
{
    DataManager* dm = DataManager::instance();
    if (!dm)
        return;
    // Part of the source click: one undo takes both back.
    const EditHistory::Action followUp(dm->history(), true);
    // Example: main source 3 with sub channel 2, both digital, moves the sub to m_lastAnalogSubChn
    // (1 by default); main source 0 with sub 1 moves it to m_lastDigitalSubChn (2 by default). A
    // sub already in the other family is left alone.
    const int sub = dm->getSubChn();
    if (dm->getSource() > 1) {
        if (sub >= 2)
            dm->setSubChn(m_lastAnalogSubChn);
    } else if (sub <= 1) {
        dm->setSubChn(m_lastDigitalSubChn);
    }
}

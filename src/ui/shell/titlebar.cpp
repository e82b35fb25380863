/*
 * The top bar of the main window: page buttons, the File, Edit and Help menus, a source-priority
 * combo or a sub-mix panel in its place, and a device-state button. The constructor builds and
 * lays out the widgets, then wires device and device-manager signals so that connection state,
 * priority entries and sub-mix or MIC visibility refresh whenever a device loads its values or
 * changes. The File menu is rebuilt on every click and deleted after it closes, so its enabled
 * items follow the data manager and the open device at that moment. Priority entries and priority
 * numbers 0, 1, 3 and 4 are mapped one way by updatePriortyText and back by doCurrentIndexChanged.
 */
#include "ui/shell/titlebar.h"

#include <algorithm>

#include "core/configmanger.h"
#include "core/flowguard.h"
#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "model/datamanager.h"
#include "scenes/eqfilterflows.h"
#include "scenes/measurementflows.h"
#include "model/measurementstore.h"
#include "model/outputchannel.h"
#include "ui/eq/autoeqdialog.h"
#include "ui/eq/measuredialog.h"
#include "scenes/sceneflows.h"
#include "ui/shell/aboutdialog.h"
#include "ui/shell/editmenu.h"
#include "ui/shell/keepopenmenu.h"
#include "ui/shell/unconfirmedlist.h"
#include "ui/inputs/submixpanel.h"
#include "widgets/appmetrics.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

namespace {

// Function-local static holding the one language switcher shared by every TitleBar; it stays empty
// until setLanguageSwitcher stores one.
std::function<void(int)>& languageSwitcher()
{
    static std::function<void(int)> fn;
    return fn;
}

// Buttons made here never take keyboard focus, so clicking them leaves focus where it was.
QPushButton* makeButton(QWidget* parent, const char* objectName)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(objectName));
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// Product codes that get the sub-mix panel even when the device manager does not report a sub mix;
// doDspParamLoaded checks the current device against this list.
const QList<quint32>& TitleBar::subMixProductCodes()
{
    static const QList<quint32> codes = {0x6800a105, 0x6a00a101, 0x4800a101,
                                         0x8c00a102, 0x8ceda102, 0x6800a104};
    return codes;
}

// Replaces the switcher for all instances; storing an empty function makes switchLanguage fall
// back to writing the language to ConfigManger.
void TitleBar::setLanguageSwitcher(std::function<void(int)> switcher)
{
    languageSwitcher() = std::move(switcher);
}

TitleBar::TitleBar(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("TitleBar"));

    // Exclusive group, so checking one page button unchecks the others; the button ids are the
    // page numbers that currentPageChanged emits and currentPageType returns.
    m_pageGroup = new QButtonGroup(this);
    m_pageGroup->setExclusive(true);
    auto page = [this](const char* name, int id) {
        QPushButton* b = makeButton(this, name);
        b->setCheckable(true);
        b->setProperty("pageButton", true);
        m_pageGroup->addButton(b, id);
        return b;
    };
    // Ids are Home 2, Input 3, RTA 4, Delay 5, MIC 6; the layout places them in a different order
    // than their ids.
    m_home = page("HomePageButton", 2);
    m_input = page("InputPageButton", 3);
    m_rta = page("RtaPageButton", 4);
    m_delay = page("DelayPageButton", 5);
    m_mic = page("MicPageButton", 6);

    m_file = makeButton(this, "File");
    m_help = makeButton(this, "Help");
    m_edit = makeButton(this, "Edit");
    m_abSwitch = makeButton(this, "ABSwitch");
    m_editMenu = new EditMenu(this);
    m_editMenu->attachSwitchButton(m_abSwitch);

    m_priorityLabel = new QLabel(this);
    m_priorityLabel->setObjectName(QStringLiteral("PriorityLabel"));
    m_priorityLabel->setAlignment(Qt::AlignCenter);
    m_priorityCombo = new QComboBox(this);
    m_priorityCombo->setObjectName(QStringLiteral("PriorityCombo"));
    m_priorityCombo->setFocusPolicy(Qt::NoFocus);

    // The sub-mix panel takes this place on models with a sub mix.
    m_subMixPanel = new SubMixPanel(this);

    // Checked state mirrors "connected" and is set by showConnectionText, not by clicks; the
    // button starts disabled and showConnectState enables it only while values are unconfirmed.
    m_deviceState = new QPushButton(this);
    m_deviceState->setObjectName(QStringLiteral("DeviceState"));
    m_deviceState->setCheckable(true);
    m_deviceState->setEnabled(false);
    // Enabled only while values are unconfirmed: a click lists them.
    connect(m_deviceState, &QPushButton::clicked, this, [this] {
        // Refreshing first makes the unconfirmed check below see the current device, and the list
        // opens only when m_unconfirmedList holds none.
        updateConnectState();
        DSPDevice* dev = currentDevice();
        if (dev && dev->hasUnconfirmed() && !m_unconfirmedList)
            m_unconfirmedList = UnconfirmedList::open(dev);
    });

    // Stretch factors 1, 1, 1, 3 and 1 share the spare width, so the gap before the device-state
    // button gets three times the share of each other gap.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(m_file);
    layout->addWidget(m_edit);
    layout->addWidget(m_help);
    layout->addWidget(m_abSwitch);
    layout->addStretch(1);
    layout->addWidget(m_priorityLabel);
    layout->addWidget(m_priorityCombo);
    layout->addWidget(m_subMixPanel);
    layout->addStretch(1);
    layout->addWidget(m_input);
    layout->addWidget(m_home);
    layout->addWidget(m_delay);
    layout->addWidget(m_mic);
    layout->addWidget(m_rta);
    layout->addStretch(3);
    layout->addWidget(m_deviceState);
    layout->addStretch(1);

    // Home starts checked, so currentPageType gives 2 before any click; MIC appears later only
    // when doDspParamLoaded finds the manager has a mic.
    m_home->setChecked(true);
    m_rta->hide();
    m_mic->hide();
    m_subMixPanel->hide();

    connect(m_file, &QPushButton::clicked, this, &TitleBar::doFileBtnClicked);
    connect(m_help, &QPushButton::clicked, this, [] { AboutDialog::open(); });
    connect(m_edit, &QPushButton::clicked, this, [this] {
        QMenu* menu = m_editMenu->buildMenu(this);
        // exec blocks until the menu closes, which is why the menu can be deleted right after; the
        // point sits just below the button, e.g. a 30-pixel-high button opens the menu at y 31.
        menu->exec(m_edit->mapToGlobal(QPoint(0, m_edit->height() - 1 + 2)));
        delete menu;
    });
    connect(m_pageGroup, &QButtonGroup::idClicked, this, &TitleBar::doPageBtnClicked);

    // Only devices that already exist for families 0 and 1 at construction are connected; a loaded
    // parameter set refreshes both the priority entries and the sub-mix layout.
    DevManager* manager = DevManager::instance();
    for (int family : {0, 1}) {
        if (DSPDevice* dev = manager->device(family)) {
            connect(dev, &DSPDevice::connectStateChanged, this, &TitleBar::updateConnectState);
            connect(dev, &DSPDevice::dspParamLoaded, this, &TitleBar::updatePriortyText);
            connect(dev, &DSPDevice::dspParamLoaded, this, &TitleBar::doDspParamLoaded);
            connect(dev, &DSPDevice::loadFailed, this, &TitleBar::updateConnectState);
            connect(dev, &DSPDevice::unconfirmedChanged, this, &TitleBar::updateConnectState);
        }
    }
    connect(manager, &DevManager::DspDevChanged, this, &TitleBar::updatePriortyText);
    connect(manager, &DevManager::DspDevChanged, this, &TitleBar::doDspParamLoaded);
    // (Qt 6 has no currentIndexChanged(QString); the text signal is its equivalent.)
    connect(m_priorityCombo, &QComboBox::currentTextChanged, this, &TitleBar::doCurrentIndexChanged);

    // retranslate fits widths before the bold font is set, so resizeContents fits them again with
    // the final font.
    retranslate();
    resizeContents();
}

// Texts change width with the language, so the connection text, priority entries and minimum
// widths are all redone after the labels.
void TitleBar::retranslate()
{
    m_file->setText(tr("File"));
    m_help->setText(tr("Help"));
    m_edit->setText(tr("Edit"));
    m_home->setText(tr("Home"));
    m_delay->setText(tr("Delay"));
    m_mic->setText(tr("MIC"));
    m_input->setText(tr("Input"));
    m_rta->setText(tr("RTA"));
    m_priorityLabel->setText(tr("Priority"));
    updateConnectState();
    updatePriortyText();
    fitWidths();
}

// A LanguageChange event rebuilds every text before the base class handles the event.
void TitleBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

// checkedId is -1 when no page button is checked; that case counts as Home, 2.
int TitleBar::currentPageType() const
{
    const int id = m_pageGroup->checkedId();
    return id < 0 ? 2 : id;
}

// Every text widget, including the combo's popup list, gets the bold 12 font from AppMetrics;
// minimum sizes are scaled by AppMetrics sx and sy.
void TitleBar::resizeContents()
{
    QFont font = AppMetrics::font(12);
    font.setWeight(QFont::Bold);
    const QList<QWidget*> texts = {m_deviceState, m_file, m_edit, m_abSwitch, m_help, m_priorityLabel, m_home,
                                   m_input, m_rta, m_delay, m_mic, m_priorityCombo,
                                   m_priorityCombo->view()};
    for (QWidget* w : texts)
        w->setFont(font);

    m_deviceState->setMinimumSize(AppMetrics::sx(170), AppMetrics::sy(34));
    m_abSwitch->setMinimumWidth(AppMetrics::sx(44));
    m_priorityCombo->setMinimumHeight(AppMetrics::sy(24));
    fitWidths();
    m_subMixPanel->resizeContents();
    // The stretches around them give way first: the sub mix's label and boxes stay whole.
    m_subMixPanel->setMinimumWidth(m_subMixPanel->sizeHint().width());
}

void TitleBar::fitWidths()
{
    // 70 design pixels each; in a smaller window, where these would not all fit, no more
    // than the text needs, so the row never squeezes a neighbour over another.
    const QList<QWidget*> wide = {m_file, m_edit, m_help, m_home, m_input, m_rta, m_delay, m_mic,
                                  m_priorityLabel, m_priorityCombo};
    // Example: at a ratioX of 1.0 or more every widget gets sx(70); below that, if sx(70) were 56
    // and the text needs 48, the minimum becomes 48.
    for (QWidget* w : wide) {
        w->setMinimumWidth(0);
        const int needs = w->sizeHint().width();
        w->setMinimumWidth(AppMetrics::ratioX() >= 1.0 ? AppMetrics::sx(70) : std::min(AppMetrics::sx(70), needs));
    }
}

// The menu is built fresh for each click, so enabled items and check marks reflect the state at
// that moment.
void TitleBar::doFileBtnClicked()
{
    QMenu* menu = buildFileMenu(this);
    const QPoint at = m_file->mapToGlobal(QPoint(0, m_file->height() - 1 + 2));
    menu->exec(at);
    delete menu;
}

// The clicked id is not used; the group's checked id is read instead, and nothing is emitted when
// no button is checked.
void TitleBar::doPageBtnClicked()
{
    const int id = m_pageGroup->checkedId();
    if (id >= 0)
        emit currentPageChanged(id);
}

// Returns a new menu parented to parent; the caller runs and deletes it. With m_menuLimited set,
// the menu stops after the firmware items.
QMenu* TitleBar::buildFileMenu(QWidget* parent)
{
    QFont font = AppMetrics::font(12);
    font.setWeight(QFont::Normal);

    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("FileMenu"));
    menu->setFont(font);

    QMenu* language = menu->addMenu(tr("Language"));
    language->setFont(font);
    // Without a ConfigManger the language counts as 0, so English is checked.
    const int lang = ConfigManger::instance() ? ConfigManger::instance()->language() : 0;
    QAction* english = language->addAction(tr("English"), this, &TitleBar::switchToEnglish);
    QAction* chinese = language->addAction(QStringLiteral("中文"), this, &TitleBar::switchToChinese);
    english->setCheckable(true);
    chinese->setCheckable(true);
    english->setChecked(lang == 0);
    chinese->setChecked(lang == 1);
    menu->addSeparator();

    QAction* reload = menu->addAction(tr("Reload"), this, &TitleBar::reloadParams);
    reload->setObjectName(QStringLiteral("ReloadAction"));
    // Enabled only with an open device and no running flow; reloadParams checks the flow guard
    // again when triggered.
    reload->setEnabled(openDevice() && !FlowGuard::isBusy());
    menu->addAction(tr("Firmware Upgrade"), this, &TitleBar::firmwareUpgrade);
    menu->addAction(tr("Remote Firmware Upgrade"), this, &TitleBar::remoteFirmwareUpgrade);
    if (m_menuLimited)
        return menu;

    // Items are OFF and 1s to 10s; each passes its own text to _onRemoutMsClicked, and
    // m_remoutMenu is kept so updateRemoteChecks can mark the stored time.
    auto* remout = new KeepOpenMenu(tr("Remout"), menu);
    remout->setObjectName(QStringLiteral("RemoutMenu"));
    remout->setFont(font);
    QStringList times = {QStringLiteral("OFF")};
    for (int s = 1; s <= 10; ++s)
        times << QStringLiteral("%1s").arg(s);
    for (const QString& t : times) {
        QAction* a = remout->addAction(t);
        connect(a, &QAction::triggered, this, [this, t] { _onRemoutMsClicked(t); });
        a->setCheckable(true);
        a->setProperty("KeepOpen", true);
    }
    menu->addMenu(remout);
    m_remoutMenu = remout;
    updateRemoteChecks();

    menu->addAction(tr("Factory Reset"), this, &TitleBar::factoryReset);
    menu->addSeparator();

    menu->addAction(tr("Load Default Scene"), this, &TitleBar::loadDefaultScene);
    menu->addAction(tr("Save As Default Scene"), this, &TitleBar::saveAsDefaultScene);
    QAction* del = menu->addAction(tr("Delete Default Scene"), this, &TitleBar::delDefaultScene);
    // Counts the scenes present; deleting is offered only when more than one exists, e.g. with one
    // scene present the item is disabled.
    int present = 0;
    if (DataManager* dm = DataManager::instance()) {
        for (bool p : dm->scenePresence())
            present += p ? 1 : 0;
    }
    del->setEnabled(present > 1);
    menu->addAction(tr("Load Scene From File"), this, &TitleBar::importScene);
    menu->addAction(tr("Save Scene To File"), this, &TitleBar::exportScene);
    menu->addSeparator();
    menu->addAction(tr("Load Whole Scene"), this, &TitleBar::importAllScene);
    menu->addAction(tr("Save Whole Scene"), this, &TitleBar::exportAllScene);
    menu->addSeparator();
    menu->addAction(tr("Import EQ Filters ..."), this, [] { EQFilterFlows::importFilters(); });
    menu->addAction(tr("Export EQ Filters ..."), this, [] { EQFilterFlows::exportFilters(); });
    menu->addSeparator();
    // Measurements belong to the selected output.
    DataManager* dm = DataManager::instance();
    // Clear, Export and Auto EQ need a measurement for the selected output; Import and Measure
    // stay enabled without one.
    const OutputChannel* sel = dm ? dm->selectedChannel() : nullptr;
    const bool measured = sel && dm->measurements()->has(sel->id());
    QAction* importMeasurement = menu->addAction(tr("Import Measurement ..."), this,
                                                 [] { MeasurementFlows::importMeasurement(); });
    importMeasurement->setObjectName(QStringLiteral("ImportMeasurementAction"));
    QAction* clearMeasurement = menu->addAction(tr("Clear Measurement"), this,
                                                [] { MeasurementFlows::clearMeasurement(); });
    clearMeasurement->setObjectName(QStringLiteral("ClearMeasurementAction"));
    clearMeasurement->setEnabled(measured);
    QAction* measure = menu->addAction(tr("Measure ..."), this, [this] { MeasureDialog::openFor(window()); });
    measure->setObjectName(QStringLiteral("MeasureAction"));
    QAction* exportMeasurement = menu->addAction(tr("Export Measurement ..."), this,
                                                 [] { MeasurementFlows::exportMeasurement(); });
    exportMeasurement->setObjectName(QStringLiteral("ExportMeasurementAction"));
    exportMeasurement->setEnabled(measured);
    QAction* autoEQ = menu->addAction(tr("Auto EQ ..."), this, [this] { AutoEQDialog::openFor(window()); });
    autoEQ->setObjectName(QStringLiteral("AutoEQAction"));
    autoEQ->setEnabled(measured);
    return menu;
}

// A stored switcher takes precedence; otherwise the language is only written to the config, if one
// exists.
void TitleBar::switchLanguage(int lang)
{
    if (languageSwitcher())
        languageSwitcher()(lang);
    else if (ConfigManger* cfg = ConfigManger::instance())
        cfg->setLanguage(lang);
}

void TitleBar::switchToEnglish() { switchLanguage(0); }
void TitleBar::switchToChinese() { switchLanguage(1); }

// Family 1 is tried before family 0, so when both are open the family 1 device is returned; with
// none open the result is nullptr.
DSPDevice* TitleBar::openDevice()
{
    DevManager* manager = DevManager::instance();
    for (int family : {1, 0}) {
        DSPDevice* dev = manager->device(family);
        if (dev && dev->isOpen())
            return dev;
    }
    return nullptr;
}

void TitleBar::reloadParams()
{
    if (FlowGuard::isBusy())
        return;  // a flow is moving data on the device; it reloads by itself where needed
    if (DSPDevice* dev = openDevice())
        dev->reload();
}

void TitleBar::firmwareUpgrade()
{
    if (DataManager* dm = DataManager::instance())
        dm->firmwareUpgrde();
}

void TitleBar::remoteFirmwareUpgrade()
{
    if (DataManager* dm = DataManager::instance())
        dm->remoteFirmwareUpgrade();
}

void TitleBar::factoryReset()
{
    if (DataManager* dm = DataManager::instance())
        dm->factoryReset();
}

// The scene items run the process's scene flows.
#define TAVO_SCENE_FLOW(call)                              \
    do {                                                   \
        if (SceneFlows* flows = SceneFlows::instance())    \
            flows->call();                                 \
    } while (0)

void TitleBar::loadDefaultScene() { TAVO_SCENE_FLOW(loadDefaultScene); }
void TitleBar::saveAsDefaultScene() { TAVO_SCENE_FLOW(saveAsDefaultScene); }
void TitleBar::delDefaultScene() { TAVO_SCENE_FLOW(delDefaultScene); }
void TitleBar::importScene() { TAVO_SCENE_FLOW(importScene); }
void TitleBar::exportScene() { TAVO_SCENE_FLOW(exportScene); }
void TitleBar::importAllScene() { TAVO_SCENE_FLOW(importWholeScene); }
void TitleBar::exportAllScene() { TAVO_SCENE_FLOW(exportWholeScene); }

// Turns a Remout item's text into milliseconds: "OFF" gives 0 and "3s" gives 3000 after every 's'
// is stripped and the rest parsed in base 10. Unparsable or out-of-range text also gives 0; the
// 1000000 bound keeps n * 1000 inside an int.
int TitleBar::remoteMsOf(const QString& text)
{
    if (text == QLatin1String("OFF"))
        return 0;
    QString digits = text;
    digits.remove(QLatin1Char('s'));
    bool ok = false;
    const int n = digits.toInt(&ok, 10);
    if (!ok || n < 0 || n > 1000000)
        return 0;
    return n * 1000;
}

// The check marks are refreshed after writing, so the clicked time shows as the selected one.
void TitleBar::_onRemoutMsClicked(const QString& text)
{
    if (DataManager* dm = DataManager::instance())
        dm->setRemoteTime(remoteMsOf(text));
    updateRemoteChecks();
}

// Returns early when no Remout menu was built, as in a limited menu. The action whose milliseconds
// equal the stored time is checked, e.g. a stored 5000 checks "5s"; a stored value matching no
// item leaves none checked.
void TitleBar::updateRemoteChecks()
{
    if (!m_remoutMenu)
        return;
    DataManager* dm = DataManager::instance();
    const int current = dm ? dm->getRemoteTime() : 0;
    for (QAction* a : m_remoutMenu->actions()) {
        if (a->isSeparator())
            continue;
        a->setChecked(remoteMsOf(a->text()) == current);
    }
}

// Connected requires the device to be open and its values loaded; with no current device it counts
// as disconnected.
void TitleBar::updateConnectState()
{
    DSPDevice* dev = currentDevice();
    // Connected means: open, and the values shown are the ones it sent.
    showConnectState(dev && dev->isOpen() && dev->isParamLoaded());
}

void TitleBar::showConnectState(bool connected)
{
    // The connection text is set first and then overwritten by the unconfirmed text when that
    // applies.
    showConnectionText(connected);
    // Values the amplifier has not confirmed are said in amber, and a click lists them.
    DSPDevice* dev = currentDevice();
    const bool unconfirmed = connected && dev && dev->hasUnconfirmed();
    if (unconfirmed) {
        m_deviceState->setText(tr("NOT CONFIRMED"));
        m_deviceState->setToolTip(tr("The amplifier has not confirmed some values. Click to see them."));
    }
    m_deviceState->setEnabled(unconfirmed);
    // The style is repolished only when the property changes, so style-sheet rules that select on
    // "unconfirmed" take effect without needless repolishing.
    if (m_deviceState->property("unconfirmed").toBool() != unconfirmed) {
        m_deviceState->setProperty("unconfirmed", unconfirmed);
        m_deviceState->style()->unpolish(m_deviceState);
        m_deviceState->style()->polish(m_deviceState);
    }
}

void TitleBar::showConnectionText(bool connected)
{
    // Another program (tavoctl, or a second window) holding the amplifier is said as such:
    // it is there, only not ours until that program lets it go.
    const QString holder = connected ? QString() : DSPDevice::heldElsewhereAnywhere();
    // Checks run in order: connected, then denied access, then held by another program, then
    // disconnected; the holder is looked up only when not connected.
    if (connected)
        m_deviceState->setText(tr("DEVICE CONNECTED"));
    else if (DSPDevice::accessDeniedAnywhere())
        m_deviceState->setText(tr("NO PERMISSION"));
    else if (!holder.isEmpty())
        m_deviceState->setText(tr("DEVICE IN USE"));
    else
        m_deviceState->setText(tr("DEVICE DISCONNECTED"));
    // The tooltip names the holding program only when there is one and is cleared otherwise;
    // showConnectState may replace it afterwards.
    m_deviceState->setToolTip(holder.isEmpty() ? QString() : tr("The amplifier is in use by %1.").arg(holder));
    m_deviceState->setChecked(connected);
}

void TitleBar::doDspParamLoaded()
{
    DevManager* manager = DevManager::instance();
    DSPDevice* dev = currentDevice();
    // A sub mix is shown when the manager reports one or the current device's product code is in
    // subMixProductCodes.
    const bool subMix = manager->hasSubMix()
        || (dev && subMixProductCodes().contains(dev->productCode()));
    if (subMix) {
        m_priorityLabel->hide();
        m_priorityCombo->hide();
        m_subMixPanel->show();
        // The priority label and combo are hidden here, while their entries are still rebuilt.
        updatePriortyText();
    } else {
        m_priorityLabel->show();
        m_priorityCombo->show();
        m_subMixPanel->hide();
    }
    // MIC follows the manager each time values load, so it can also be hidden again.
    m_mic->setVisible(manager->hasMic());
    updateConnectState();
}

void TitleBar::updatePriortyText()
{
    // Entries are HIGH-IN, then AUX or LOW-IN, then SPDIF when present, then USB or DSD; e.g.
    // without AUX but with S/PDIF and USB they are HIGH-IN, LOW-IN, SPDIF, USB, and priority 4
    // selects index 3.
    m_priorityCombo->clear();

    DevManager* manager = DevManager::instance();
    const QString high = tr("HIGH-IN");
    const QString second = manager->hasAux() ? tr("AUX") : tr("LOW-IN");
    const QString usb = manager->hasUsb() ? tr("USB") : tr("DSD");
    QStringList entries = {high, second};
    if (manager->hasSpdif())
        entries << tr("SPDIF");
    entries << usb;

    // Signals are blocked so rebuilding the list does not write a priority back through
    // doCurrentIndexChanged; the previous blocked state is restored afterwards.
    const bool blocked = m_priorityCombo->blockSignals(true);
    m_priorityCombo->addItems(entries);
    DataManager* dm = DataManager::instance();
    const int priority = dm ? dm->getSourcePriority() : 0;
    switch (priority) {
    case 0:
        m_priorityCombo->setCurrentIndex(entries.indexOf(high));
        break;
    case 1:
        m_priorityCombo->setCurrentIndex(entries.indexOf(second));
        break;
    case 3:
        // Without S/PDIF this is -1: the combo shows no entry.
        m_priorityCombo->setCurrentIndex(entries.indexOf(tr("SPDIF")));
        break;
    case 4:
        m_priorityCombo->setCurrentIndex(entries.indexOf(usb));
        break;
    // Any other priority leaves the first entry, HIGH-IN, shown, since adding items to the empty
    // combo makes index 0 current.
    default:
        break;
    }
    m_priorityCombo->blockSignals(blocked);
}

void TitleBar::doCurrentIndexChanged(const QString& text)
{
    // Maps the translated entry text back to its priority number; text that matches no entry, e.g.
    // empty text, leaves the stored priority unchanged.
    int priority = -1;
    if (text == tr("HIGH-IN"))
        priority = 0;
    else if (text == tr("LOW-IN") || text == tr("AUX"))
        priority = 1;
    else if (text == tr("SPDIF"))
        priority = 3;
    else if (text == tr("DSD") || text == tr("USB"))
        priority = 4;
    if (priority < 0)
        return;
    if (DataManager* dm = DataManager::instance())
        dm->setSourcePriority(priority);
}

void TitleBar::setControlsEnabled(bool enabled)
{
    // File stays enabled in every case, and its menu is limited instead.
    m_file->setEnabled(true);
    DSPDevice* dev = currentDevice();
    // Disabling always shows the disconnected or held text, whatever the device's real state.
    showConnectState(enabled && dev && dev->isOpen() && dev->isParamLoaded());
    for (QWidget* w : {static_cast<QWidget*>(m_help), static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_home),
                       static_cast<QWidget*>(m_delay), static_cast<QWidget*>(m_input),
                       static_cast<QWidget*>(m_rta)})
        w->setEnabled(enabled);
    // Takes effect on the next File menu build; a menu already open keeps its items.
    m_menuLimited = !enabled;
}

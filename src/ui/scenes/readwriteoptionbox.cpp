/*
 * Shows the scene slots of the device as numbered position buttons, with Write, Read and Delete
 * buttons for the checked position. syncDisplay reads scene presence, the default scene and the
 * loaded scene from the data manager, marks the buttons, then refreshes which actions are enabled
 * and which positions are visible. doBtnClicked checks the connection, a checked position and a
 * FlowGuard before running one confirmed save, load or delete, each with blocking waits and
 * notices.
 */
#include "ui/scenes/readwriteoptionbox.h"

#include "core/flowguard.h"
#include "core/qeventwaiter.h"
#include "core/userprompt.h"
#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "model/datamanager.h"
#include "ui/scenes/sceneposbutton.h"
#include "widgets/appmetrics.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

ReadWriteOptionBox::ReadWriteOptionBox(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ReadWriteOptionBox_Style20"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);

    m_pPosLabel = new QLabel(this);
    m_pPosLabel->setObjectName(QStringLiteral("m_pPosLabel"));
    m_pWriteBtn = new QPushButton(this);
    m_pReadBtn = new QPushButton(this);
    m_pDelBtn = new QPushButton(this);
    // The style sheet addresses them by these names.
    m_pWriteBtn->setObjectName(QStringLiteral("RWButton"));
    m_pReadBtn->setObjectName(QStringLiteral("RWButton"));
    m_pDelBtn->setObjectName(QStringLiteral("DelButton"));

    m_pGroup = new QButtonGroup(this);
    m_pGroup->setExclusive(true);
    for (int n = 0; n < kPositions; ++n) {
        auto* b = new ScenePosButton(QString::number(n + 1), this);
        b->setObjectName(QStringLiteral("m_pPosBtn%1").arg(n + 1));
        b->setCheckable(true);
        m_pGroup->addButton(b, n);
        m_posBtns.append(b);
    }
    // Starts with one position checked, so checkedId is valid before any sync.
    m_posBtns.first()->setChecked(true);

    rw_h_layout = new QHBoxLayout;
    rw_h_layout->setObjectName(QStringLiteral("rw_h_layout"));
    rw_h_layout->addWidget(m_pPosLabel);
    rw_h_layout->addStretch(1);
    rw_h_layout->addWidget(m_pWriteBtn);
    rw_h_layout->addWidget(m_pReadBtn);
    rw_h_layout->addWidget(m_pDelBtn);

    pos_btn_layout = new QHBoxLayout;
    pos_btn_layout->setObjectName(QStringLiteral("pos_btn_layout"));
    for (ScenePosButton* b : m_posBtns)
        pos_btn_layout->addWidget(b);
    pos_btn_layout->addStretch(1);

    top_layout = new QVBoxLayout(this);
    top_layout->setObjectName(QStringLiteral("top_layout"));
    top_layout->addLayout(rw_h_layout);
    top_layout->addLayout(pos_btn_layout);

    retranslateUi();
    resizeContents();

    connect(m_pWriteBtn, &QPushButton::clicked, this, [this] { doBtnClicked(SceneOperation::Save); });
    connect(m_pReadBtn, &QPushButton::clicked, this, [this] { doBtnClicked(SceneOperation::Load); });
    connect(m_pDelBtn, &QPushButton::clicked, this, [this] { doBtnClicked(SceneOperation::Delete); });
    if (DataManager* dm = DataManager::instance()) {
        connect(dm, &DataManager::dspParamLoaded, this, &ReadWriteOptionBox::syncDisplay);
        connect(dm, &DataManager::paramStateChanged, this, &ReadWriteOptionBox::syncDisplay);
    }
    connect(m_pGroup, &QButtonGroup::buttonClicked, this, &ReadWriteOptionBox::doPosBtnClicked);
    connect(DevManager::instance(), &DevManager::DspDevChanged, this, &ReadWriteOptionBox::updateSceneCount);

    // The first sync runs after all connections are made.
    syncDisplay();
}

void ReadWriteOptionBox::retranslateUi()
{
    m_pPosLabel->setText(tr("POS"));
    m_pWriteBtn->setText(tr("Write"));
    m_pReadBtn->setText(tr("Read"));
    m_pDelBtn->setText(tr("Delete"));
    // Delete is a picture button; its text only names it for translators and tools.
    m_pDelBtn->setText(QString());
    m_pDelBtn->setToolTip(tr("Delete"));
}

void ReadWriteOptionBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

void ReadWriteOptionBox::resizeContents()
{
    setFixedHeight(AppMetrics::sy(68));
    const QFont font = AppMetrics::font(12);
    // Write and Read share one size. Delete is a smaller square picture button.
    for (QPushButton* b : {m_pWriteBtn, m_pReadBtn}) {
        b->setFixedSize(AppMetrics::sx(66), AppMetrics::sy(22));
        b->setFont(font);
    }
    m_pDelBtn->setFixedSize(AppMetrics::sx(22), AppMetrics::sy(22));
    m_pDelBtn->setFont(font);
    for (ScenePosButton* b : m_posBtns) {
        b->setFixedWidth(AppMetrics::sx(26));
        b->setFont(font);
    }
    QFont bold = AppMetrics::font(16);
    bold.setBold(true);
    m_pPosLabel->setFont(bold);

    const int h = AppMetrics::sx(10);
    rw_h_layout->setSpacing(h);
    pos_btn_layout->setSpacing(h);
    top_layout->setSpacing(AppMetrics::sy(5));
    top_layout->setContentsMargins(AppMetrics::sx(8), AppMetrics::sy(4), AppMetrics::sx(8), AppMetrics::sy(4));
}

ScenePosButton* ReadWriteOptionBox::posButton(int pos) const
{
    // Returns null for a position outside the buttons.
    return pos >= 0 && pos < m_posBtns.size() ? m_posBtns.at(pos) : nullptr;
}

void ReadWriteOptionBox::syncDisplay()
{
    const DataManager* dm = DataManager::instance();
    const QList<bool> presence = dm ? dm->scenePresence() : QList<bool>();
    const int def = dm ? dm->getDefaultScene() : -1;
    const int loaded = dm ? dm->loadedScene() : -1;
    for (int i = 0; i < m_posBtns.size(); ++i) {
        ScenePosButton* b = m_posBtns.at(i);
        const bool present = i < presence.size() && presence.at(i);
        // The style is re-applied only when the flat state changes, which avoids re-polishing
        // every button on each sync.
        if (b->isFlat() == present) {
            b->setFlat(!present);
            // The style sheet tells flat positions apart by the property.
            b->style()->unpolish(b);
            b->style()->polish(b);
        }
        b->setSceneDefault(i == def);
        b->setSceneLoaded(i == loaded);
        // The loaded scene's position becomes the checked one, so the actions apply to it.
        if (i == loaded)
            b->setChecked(true);
    }
    doPosBtnClicked();
    updateSceneCount();
}

void ReadWriteOptionBox::doPosBtnClicked()
{
    const int pos = m_pGroup->checkedId();
    if (pos < 0)
        return;
    const DataManager* dm = DataManager::instance();
    const QList<bool> presence = dm ? dm->scenePresence() : QList<bool>();
    // Indices past the presence list count as empty.
    auto present = [&](int i) { return i >= 0 && i < presence.size() && presence.at(i); };
    const int count = int(presence.count(true));
    m_pReadBtn->setEnabled(present(pos));
    // Write is allowed on position 0 or right after an occupied one, so scenes fill in order. For
    // example, position 3 needs position 2 present.
    m_pWriteBtn->setEnabled(pos == 0 || present(pos - 1));
    // Delete needs at least two present scenes, so the last remaining one cannot be deleted.
    m_pDelBtn->setEnabled(present(pos) && count >= 2);
}

void ReadWriteOptionBox::updateSceneCount()
{
    // A model with fewer positions hides the rest, but never the position the user has
    // checked or the one that is loaded: those stay reachable and visible.
    const int k = DevManager::instance()->sceneCount();
    const DataManager* dm = DataManager::instance();
    const int loaded = dm ? dm->loadedScene() : -1;
    const int checked = m_pGroup->checkedId();
    for (int i = 0; i < m_posBtns.size(); ++i)
        m_posBtns.at(i)->setVisible(i < k || i == checked || i == loaded);
}

void ReadWriteOptionBox::doBtnClicked(SceneOperation op)
{
    DataManager* dm = DataManager::instance();
    // Without an open device, a notice is shown and nothing else happens.
    if (!dm || !dm->isOpen()) {
        showNotice(tr("Dsp disconnect"), QString(), true);
        return;
    }
    const int pos = m_pGroup->checkedId();
    if (pos < 0)
        return;
    // One long flow at a time: these run nested waits on the device.
    FlowGuard guard("ReadWriteOptionBox");
    if (!guard.acquired()) {
        qDebug("ReadWriteOptionBox: refused, %s is running", FlowGuard::busyName());
        showFlowBusyNotice();
        return;
    }
    switch (op) {
    case SceneOperation::Save:
        writeScene(pos);
        break;
    case SceneOperation::Load:
        readScene(pos);
        break;
    case SceneOperation::Delete:
        deleteScene(pos);
        break;
    }
}

void ReadWriteOptionBox::writeScene(int pos)
{
    DataManager* dm = DataManager::instance();
    if (!askQuestion(tr("Save scene %1?").arg(pos + 1)))
        return;
    switch (dm->productId()) {
    case 0x0101:
    case 0x0103:
        if (dm->saveScene(pos)) {
            for (int percent = 1; percent <= 100; ++percent) {
                // Shows 100 steps with a 20 ms wait each, about two seconds, then the notice
                // closes after another second.
                showNotice(tr("Saving ... %1%").arg(percent), QString(), true);
                QEventWaiter w(20);
            }
            closeNoticeAfter(1000);
        } else {
            showNotice(tr("Failed to save current configuration !"), QString(), true);
        }
        break;
    case 0x0102:
        // The settings go over in six parts; the transfer shows its own progress.
        if (dm->saveScene(pos))
            dm->saveCurrentToScene(pos);
        break;
    default:
        // Other product ids do nothing here.
        break;
    }
}

void ReadWriteOptionBox::readScene(int pos)
{
    DataManager* dm = DataManager::instance();
    if (!askQuestion(tr("Read scene %1?").arg(pos + 1)))
        return;
    if (!dm->loadScene(pos))
        return;  // the device side has reported
    showNotice(tr("Loading ..."), QString(), true);
    // Waits 3.5 s for the device to switch scenes before re-reading its configuration.
    QEventWaiter w(3500);
    dm->loadDspConfigs();
}

void ReadWriteOptionBox::deleteScene(int pos)
{
    DataManager* dm = DataManager::instance();
    if (!askQuestion(tr("Delete scene %1?").arg(pos + 1)))
        return;
    showNotice(tr("Delete sence %1 ...").arg(pos + 1), QString(), true);
    QEventWaiter w(20);
    if (dm->deleteScene(pos))
        showNotice(tr("Delete sence %1 successfully !").arg(pos + 1), QString(), true);
    else
        showNotice(tr("Delete sence %1 failed !").arg(pos + 1), QString(), true);
    const int loaded = dm->loadedScene();
    // If a different scene is loaded, its position is checked again after the delete.
    if (loaded >= 0 && loaded != pos) {
        if (ScenePosButton* b = posButton(loaded))
            b->setChecked(true);
    }
}

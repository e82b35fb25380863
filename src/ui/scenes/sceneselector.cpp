/*
 * Lets the user pick one scene position in a modal dialog. The constructor lays out a centred
 * combo box with OK and Cancel, and fills the entries once from the DataManager's scene presence
 * list. selectedPosition reads the position from the current entry's data, and choose runs the
 * content in a Dialog, returning it only after OK.
 */
#include "ui/scenes/sceneselector.h"

#include "model/datamanager.h"
#include "widgets/appmetrics.h"
#include "widgets/combobox.h"
#include "widgets/dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int kPositions = 10;
}

SceneSelector::SceneSelector(int mode, QWidget* parent)
    : DialogContent(parent)
    , m_mode(mode)
{
    const QFont font = AppMetrics::font(12);

    m_pComboBox = new ComboBox(this);
    m_pComboBox->setObjectName(QStringLiteral("m_pComboBox"));
    m_pComboBox->setFont(font);
    m_pComboBox->setFixedWidth(AppMetrics::sx(110));

    m_pOkBtn = new QPushButton(tr("OK"), this);
    m_pOkBtn->setObjectName(QStringLiteral("DialogOk"));
    m_pOkBtn->setFont(font);
    m_pOkBtn->setFixedWidth(AppMetrics::sx(80));

    m_pCancelBtn = new QPushButton(tr("Cancel"), this);
    m_pCancelBtn->setObjectName(QStringLiteral("DialogCancel"));
    m_pCancelBtn->setFont(font);
    // Only Cancel has a fixed height; OK keeps its natural height.
    m_pCancelBtn->setFixedSize(AppMetrics::sx(80), AppMetrics::sy(20));

    // The combo box in the middle cell of a 3 x 3 grid whose outer rows and columns stretch.
    auto* grid = new QGridLayout;
    grid->addWidget(m_pComboBox, 1, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pOkBtn);
    buttons->addWidget(m_pCancelBtn);
    buttons->addStretch(1);

    auto* column = new QVBoxLayout(this);
    const int m = AppMetrics::sx(9);
    column->setContentsMargins(m, AppMetrics::sy(9), m, AppMetrics::sy(9));
    column->addLayout(grid, 1);
    column->addLayout(buttons);

    const DataManager* dm = DataManager::instance();
    // Without a DataManager the presence list is empty, so mode 0 offers no position.
    const QList<bool> presence = dm ? dm->scenePresence() : QList<bool>();
    for (int pos = 0; pos < kPositions; ++pos) {
        // The size check covers a presence list shorter than ten. With presence {true, false,
        // true}, mode 0 gives "Scene 1" (0) and "Scene 3" (2); mode 1 gives all ten whatever the
        // list holds.
        const bool present = pos < presence.size() && presence.at(pos);
        if (m_mode == 1 || present)
            m_pComboBox->addItem(tr("Scene %1").arg(pos + 1), pos);
    }
    // Keeps the box from being empty; the -1 data makes OK on "None" yield -1.
    if (m_pComboBox->count() == 0)
        m_pComboBox->addItem(tr("None"), -1);

    connect(m_pOkBtn, &QPushButton::clicked, this, &SceneSelector::doOkBtnClicked);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &SceneSelector::doCancelBtnClicked);
}

int SceneSelector::selectedPosition() const
{
    if (m_pComboBox->currentIndex() < 0)
        return -1;
    bool ok = false;
    // Data that is not a number gives -1 rather than 0, so it is never taken for the first
    // position.
    const int pos = m_pComboBox->currentData().toInt(&ok);
    return ok ? pos : -1;
}

void SceneSelector::doOkBtnClicked() { emit closeRequest(0); }

void SceneSelector::doCancelBtnClicked() { emit closeRequest(1); }

int SceneSelector::choose(const QString& title, int mode)
{
    auto* content = new SceneSelector(mode, nullptr);
    std::unique_ptr<Dialog> dialog(new Dialog(content, title, nullptr));
    // Keeps the dialog alive after exec so the combo box can be read; the unique_ptr deletes it on
    // return.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    if (dialog->exec() != 0)
        return -1;
    return content->selectedPosition();
}

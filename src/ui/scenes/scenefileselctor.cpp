/*
 * Builds a picker of scene files, one line per position, and turns the user's choice into pairs of
 * position and scene bytes. The constructor lays out ten rows of label, path field and look-up
 * button, then Select, OK and Cancel, hiding every row but one when a single position is asked
 * for. Look-up and Select read each chosen file with readSceneFile for the current family and
 * place it only when the record is valid. selectedScenes reads every shown, non-empty path once
 * more when choose takes the result after OK.
 */
#include "ui/scenes/scenefileselctor.h"

#include "scenes/scenefile.h"
#include "scenes/sceneflowsupport.h"
#include "widgets/appmetrics.h"
#include "widgets/dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The pattern is "*" followed by the suffix of the current family, so the file dialogs list only
// files of the device family in use when a button is pressed.
QString filter() { return QStringLiteral("*") + sceneFileSuffix(SceneFlow::currentFamily()); }
} // namespace

SceneFileSelctor::SceneFileSelctor(int position, QWidget* parent)
    : DialogContent(parent)
    , m_position(position >= 0 && position < kLines ? position : -1)
{
    const QFont font = AppMetrics::font(12);

    auto* grid = new QGridLayout;
    for (int n = 0; n < kLines; ++n) {
        Line line;
        line.label = new QLabel(tr("POS%1").arg(n + 1), this);
        line.label->setFont(font);
        line.path = new QLineEdit(this);
        line.path->setFont(font);
        line.path->setObjectName(QStringLiteral("ScenePathEdit"));
        line.lookup = new QPushButton(tr("Look up ..."), this);
        line.lookup->setFont(font);
        grid->addWidget(line.label, n, 1);
        grid->addWidget(line.path, n, 2);
        grid->addWidget(line.lookup, n, 3);
        // n is captured by value, so each look-up button reports its own line.
        connect(line.lookup, &QPushButton::clicked, this, [this, n] { doLookupBtnClicked(n); });
        // With a single position, only that row stays visible.
        const bool shown = m_position < 0 || m_position == n;
        line.label->setVisible(shown);
        line.path->setVisible(shown);
        line.lookup->setVisible(shown);
        m_lines.append(line);
    }
    // Only the path column stretches, so the label and button columns keep their natural widths.
    grid->setColumnStretch(2, 1);

    m_pSelBtn = new QPushButton(tr("Select sence files ..."), this);
    m_pSelBtn->setFont(font);
    // At least 90 wide: the text must stay readable in the fonts the platform has.
    m_pSelBtn->setMinimumWidth(AppMetrics::sx(90));
    // Picking several files at once is offered only in the all-positions mode, since only there
    // can each file land on the line its header names.
    m_pSelBtn->setVisible(m_position < 0);

    m_pOkBtn = new QPushButton(tr("OK"), this);
    m_pOkBtn->setObjectName(QStringLiteral("DialogOk"));
    m_pCancelBtn = new QPushButton(tr("Cancel"), this);
    m_pCancelBtn->setObjectName(QStringLiteral("DialogCancel"));
    for (QPushButton* b : {m_pOkBtn, m_pCancelBtn}) {
        b->setFont(font);
        b->setFixedSize(AppMetrics::sx(80), AppMetrics::sy(23));
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pSelBtn);
    buttons->addStretch(1);
    buttons->addWidget(m_pOkBtn);
    buttons->addWidget(m_pCancelBtn);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppMetrics::sx(12), AppMetrics::sy(20), AppMetrics::sx(12), AppMetrics::sy(9));
    column->addLayout(grid);
    column->addStretch(1);
    column->addLayout(buttons);

    connect(m_pSelBtn, &QPushButton::clicked, this, &SceneFileSelctor::doSelBtnClicked);
    connect(m_pOkBtn, &QPushButton::clicked, this, &SceneFileSelctor::doOkBtnClicked);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &SceneFileSelctor::doCancelBtnClicked);
}

// The single-line form needs far less height than the ten-line one.
QSize SceneFileSelctor::preferredSize() { return m_position >= 0 ? QSize(600, 160) : QSize(600, 500); }

QLineEdit* SceneFileSelctor::pathEdit(int line) const
{
    // Out-of-range lines give nullptr rather than asserting.
    return line >= 0 && line < m_lines.size() ? m_lines.at(line).path : nullptr;
}

QPushButton* SceneFileSelctor::lookupButton(int line) const
{
    return line >= 0 && line < m_lines.size() ? m_lines.at(line).lookup : nullptr;
}

void SceneFileSelctor::doLookupBtnClicked(int n)
{
    if (n < 0 || n >= m_lines.size())
        return;
    UserPrompt* prompt = UserPrompt::instance();
    if (!prompt)
        return;
    const QString path = prompt->openFileName(tr("Select scene files ..."), QString(), filter());
    // An empty path means the file dialog was cancelled; the line keeps its text.
    if (path.isEmpty())
        return;
    // Any valid file may go into any line: the line decides the position it is written to.
    if (!readSceneFile(path, SceneFlow::currentFamily()).isValid()) {
        showNotice(tr("Invalid scene file !"), QString(), true);
        return;
    }
    m_lines[n].path->setText(path);
}

void SceneFileSelctor::doSelBtnClicked()
{
    // Guards the slot even though the button is hidden in single-position mode, since the slot can
    // be called directly.
    if (m_position >= 0)
        return;
    UserPrompt* prompt = UserPrompt::instance();
    if (!prompt)
        return;
    const QStringList paths = prompt->openFileNames(tr("Select scene files ..."), QString(), filter());
    const SceneFamily family = SceneFlow::currentFamily();
    for (const QString& path : paths) {
        const SceneFileRecord record = readSceneFile(path, family);
        if (!record.isValid())
            continue;  // refused files are skipped without a message
        // The record's position picks the line, not the file's place in the list; two files naming
        // the same position leave the later one in the line.
        m_lines[record.position].path->setText(path);
    }
}

void SceneFileSelctor::doOkBtnClicked() { emit closeRequest(0); }

void SceneFileSelctor::doCancelBtnClicked() { emit closeRequest(1); }

QList<ChosenSceneFile> SceneFileSelctor::selectedScenes() const
{
    QList<ChosenSceneFile> result;
    const SceneFamily family = SceneFlow::currentFamily();
    for (int n = 0; n < m_lines.size(); ++n) {
        if (m_position >= 0 && n != m_position)
            continue;
        const QString path = m_lines.at(n).path->text();
        if (path.isEmpty())
            continue;
        const SceneFileRecord record = readSceneFile(path, family);
        if (!record.isValid())
            continue;
        result.append({n, record.data});
    }
    return result;
}

QList<ChosenSceneFile> SceneFileSelctor::choose(const QString& title, int position)
{
    // OK requests close code 0 and Cancel code 1; the lines are read only when exec returns 0.
    auto* content = new SceneFileSelctor(position, nullptr);
    std::unique_ptr<Dialog> dialog(new Dialog(content, title, nullptr));
    // Closing must not delete the dialog before selectedScenes is read; the unique_ptr deletes it
    // when choose returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    if (dialog->exec() != 0)
        return {};
    return content->selectedScenes();
}

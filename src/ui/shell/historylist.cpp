/*
 * Shows the EditHistory as a list in a dialog and rebuilds it on every changed signal. Row 0 is
 * the start and row n the state after step n, so a row index is also the history position that
 * goTo takes. A click on a row goes through goToRow; when the history cannot move, a notice is
 * shown and the list is rebuilt to put the selection back.
 */
#include "ui/shell/historylist.h"

#include "core/userprompt.h"
#include "model/edithistory.h"
#include "widgets/appmetrics.h"
#include "widgets/dialog.h"

#include <QListWidget>
#include <QPalette>
#include <QVBoxLayout>

HistoryList::HistoryList(EditHistory* history, QWidget* parent)
    : DialogContent(parent)
    , m_history(history)
{
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("HistorySteps"));
    m_list->setFont(AppMetrics::font(12));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Thousands of rows of one height: no per-row measuring.
    m_list->setUniformItemSizes(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { goToRow(m_list->row(item)); });
    if (history)
        connect(history, &EditHistory::changed, this, &HistoryList::refresh);
    refresh();
}

QSize HistoryList::preferredSize() { return QSize(420, 360); }

// The whole list is rebuilt on each change rather than edited row by row.
void HistoryList::refresh()
{
    QStringList rows{tr("Start")};
    int current = 0;
    if (m_history) {
        rows += m_history->stepNames();
        current = m_history->position();
    }
    m_list->clear();
    m_list->addItems(rows);
    const QColor later = palette().color(QPalette::Disabled, QPalette::Text);
    // With 5 steps at position 2, rows 3 to 5 are greyed as the steps redo would make.
    for (int i = current + 1; i < rows.size(); ++i)
        m_list->item(i)->setForeground(later);
    m_list->setCurrentRow(current);
    m_list->scrollToItem(m_list->item(current));
}

void HistoryList::goToRow(int row)
{
    // m_history is a QPointer, so once the history is deleted a click does nothing; a click on the
    // current row does nothing either.
    if (!m_history || row == m_history->position())
        return;
    if (!m_history->goTo(row)) {
        if (UserPrompt* prompt = UserPrompt::instance())
            prompt->showNotice(tr("No amplifier is connected: the history cannot move it."), QString(), true);
        // The click moved the selection, so the rebuild puts it back on the current position.
        refresh();
    }
}

QWidget* HistoryList::open(EditHistory* history, QWidget* parent)
{
    auto* dialog = new Dialog(new HistoryList(history), tr("History"), parent);
    dialog->open();
    return dialog;
}

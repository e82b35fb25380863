#pragma once

#include "widgets/dialogcontent.h"

#include <QPointer>

class EditHistory;
class QListWidget;

// The edit history as a list: "Start" for the values before the first step, then every step
// by its name, oldest first. The row of the current state is selected; the steps after it
// (those redo would make) are greyed. A click on a row moves the amplifier to the state after
// that step in one move. The list follows the history while it is open.
class HistoryList : public DialogContent
{
    Q_OBJECT
public:
    explicit HistoryList(EditHistory* history, QWidget* parent = nullptr);

    QSize preferredSize() override;
    QListWidget* list() const { return m_list; }

    // Shows the list in a dialog frame (not waiting for it); the dialog.
    static QWidget* open(EditHistory* history, QWidget* parent = nullptr);

public slots:
    // Moves to the state of a row (0: the start); a notice when the amplifier cannot follow.
    void goToRow(int row);

private slots:
    void refresh();

private:
    QPointer<EditHistory> m_history;
    QListWidget* m_list = nullptr;
};

/*
 * Overrides mouse release and Return/Enter so an enabled action with the dynamic property KeepOpen
 * set to true is triggered in place; any other action goes on to QMenu's own handling, which
 * closes the menu.
 */
#include "ui/shell/keepopenmenu.h"

#include <QKeyEvent>
#include <QMouseEvent>

KeepOpenMenu::KeepOpenMenu(const QString& title, QWidget* parent)
    : QMenu(title, parent)
{
}

KeepOpenMenu::KeepOpenMenu(QWidget* parent)
    : QMenu(parent)
{
}

bool KeepOpenMenu::keepsOpen(const QAction* action)
{
    return action && action->isEnabled() && action->property("KeepOpen").toBool();
}

void KeepOpenMenu::mouseReleaseEvent(QMouseEvent* event)
{
    QAction* action = actionAt(event->position().toPoint());
    if (keepsOpen(action)) {
        // Triggering here and accepting, without calling the base handler, is what keeps the menu
        // open.
        action->trigger();
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

void KeepOpenMenu::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QAction* action = activeAction();
        if (keepsOpen(action)) {
            action->trigger();
            event->accept();
            return;
        }
    }
    QMenu::keyPressEvent(event);
}

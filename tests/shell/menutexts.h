#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>

// The visible texts of a menu, separators as "-", disabled entries marked with "!".
inline QStringList menuEntries(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : (a->isEnabled() ? "" : "!") + a->text());
    return out;
}

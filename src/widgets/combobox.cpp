/*
 * Swaps in a QStyledItemDelegate so style-sheet rules reach drop-down items.
 */
#include "widgets/combobox.h"

#include <QStyledItemDelegate>

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setItemDelegate(new QStyledItemDelegate(this));
}

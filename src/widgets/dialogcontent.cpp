#include "widgets/dialogcontent.h"

DialogContent::DialogContent(QWidget* parent)
    : QFrame(parent)
{
}

bool DialogContent::canClose() { return true; }

QSize DialogContent::preferredSize() { return size(); }

/*
 * Supplies the defaults a content may override and a ready OK/Cancel row whose buttons report
 * through closeRequest.
 */
#include "widgets/dialogcontent.h"

#include <QHBoxLayout>
#include <QPushButton>

DialogContent::DialogContent(QWidget* parent)
    : QFrame(parent)
{
}

bool DialogContent::canClose() { return true; }

// Without an override, the widget's current size is taken as its design size.
QSize DialogContent::preferredSize() { return size(); }

QHBoxLayout* DialogContent::okCancelRow(QPushButton** ok, QPushButton** cancel)
{
    // Returned without a parent; the caller adds it to a layout, which takes ownership.
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    auto* okButton = new QPushButton(tr("OK"), this);
    auto* cancelButton = new QPushButton(tr("Cancel"), this);
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    connect(okButton, &QPushButton::clicked, this, [this] { emit closeRequest(0); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { emit closeRequest(1); });
    if (ok)
        *ok = okButton;
    if (cancel)
        *cancel = cancelButton;
    return row;
}

/*
 * Builds an OK / Cancel question as content for a Dialog frame and runs it modally. The buttons
 * answer by emitting closeRequest() with 0 for OK and 1 for Cancel. askQuestion() reads an exec()
 * result of 0 as yes.
 */
#include "widgets/optiondialog.h"

#include "widgets/appmetrics.h"
#include "widgets/dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

OptionDialog::OptionDialog(const QString& text, QWidget* parent)
    : DialogContent(parent)
    , m_text(text)
{
    m_label = new QLabel(text, this);
    m_label->setObjectName(QStringLiteral("DialogText"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setFont(AppMetrics::font(12));

    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("DialogOk"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("DialogCancel"));
    // Both buttons get the same font and fixed size as the notice box's OK button.
    for (QPushButton* b : {m_ok, m_cancel}) {
        b->setFont(AppMetrics::font(13));
        b->setFixedSize(AppMetrics::sx(90), AppMetrics::sy(25));
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addSpacing(AppMetrics::sx(30));
    buttons->addWidget(m_cancel);
    buttons->addStretch();

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_label, 1);
    column->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &OptionDialog::doOkBtnClicked);
    connect(m_cancel, &QPushButton::clicked, this, &OptionDialog::doCancelBtnClicked);
}

QSize OptionDialog::preferredSize() { return QSize(360, 190); }

void OptionDialog::doOkBtnClicked() { emit closeRequest(0); }

void OptionDialog::doCancelBtnClicked() { emit closeRequest(1); }

bool OptionDialog::askQuestion(const QString& text)
{
    auto* content = new OptionDialog(text, nullptr);
    std::unique_ptr<Dialog> dialog(new Dialog(content, tr("Notice"), nullptr));
    // The dialog must not delete itself on close, because unique_ptr owns it and deletes it once
    // exec() has returned.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    return dialog->exec() == 0;
}

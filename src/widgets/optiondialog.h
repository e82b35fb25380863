#pragma once

#include "widgets/dialogcontent.h"

class QLabel;
class QPushButton;

// The question box: a blocking OK / Cancel question in a Dialog frame.
class OptionDialog : public DialogContent
{
    Q_OBJECT
public:
    explicit OptionDialog(const QString& text, QWidget* parent = nullptr);

    bool canClose() override { return true; }
    QSize preferredSize() override;

    // Asks text in a question box titled "Notice" and waits for the answer: true on OK;
    // Cancel, the close button and Escape give false.
    static bool askQuestion(const QString& text);

public slots:
    void doOkBtnClicked();
    void doCancelBtnClicked();

private:
    QString m_text;
    QLabel* m_label = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

#pragma once

#include "widgets/dialog.h"
#include "widgets/dialogcontent.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;

// The shared notice box: one per process, showing a message, a status line or a progress
// text, with or without an OK button, and able to close itself after a delay. Only a box
// that shows its OK button can be closed (by OK, the close button, closeNotice() or the
// timer); a status line without OK stays until a later notice with OK is closed.
class MsgBox : public DialogContent
{
    Q_OBJECT
public:
    explicit MsgBox(QWidget* parent = nullptr);
    ~MsgBox() override;

    bool canClose() override;
    QSize preferredSize() override;

    // The notice box operations (the flows reach them through the prompt seam).
    static void showNotice(const QString& text, const QString& title, bool withOk);
    static void closeNotice();
    static void closeNoticeAfter(int ms);
    // The current box, or null when none is open.
    static MsgBox* current();

    Dialog* dialog() const { return m_dialog; }
    QString text() const;

public slots:
    void closeBox();

private:
    QLabel* m_label = nullptr;
    QPushButton* m_ok = nullptr;
    QTimer* m_timer = nullptr;
    QPointer<Dialog> m_dialog;
};

#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>

class DialogContent;
class QLabel;
class QPushButton;

// The frame of every dialog of the program: frameless, application-modal, a dark title
// band with a close button, and one content below it. Result 0 means confirmed, 1
// cancelled or closed. The dialog deletes itself when it ends unless Qt::WA_DeleteOnClose
// is switched off (as for dialogs run with exec()).
class Dialog : public QDialog
{
    Q_OBJECT
public:
    Dialog(DialogContent* content, const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& text);
    DialogContent* content() const { return m_content; }

public slots:
    // Ends the dialog with r when the content may be closed; otherwise nothing happens.
    void closeDialog(int r);
    void closeDialog() { closeDialog(1); }
    // Shows the close button exactly when the content may be closed.
    void syncState();

    // Escape ends the dialog like the close button.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<DialogContent> m_content;
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QPoint m_pressPos;
};

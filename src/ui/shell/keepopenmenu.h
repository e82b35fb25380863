#pragma once

#include <QMenu>

// A menu whose actions carrying the dynamic property "KeepOpen" = true are triggered
// without closing the menu (the remote-time choices of the File menu).
class KeepOpenMenu : public QMenu
{
    Q_OBJECT
public:
    explicit KeepOpenMenu(const QString& title, QWidget* parent = nullptr);
    explicit KeepOpenMenu(QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static bool keepsOpen(const QAction* action);
};

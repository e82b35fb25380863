#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QWidget;

// The Edit menu of the title bar and its keys: undo and redo of the last edits (named after
// the step, "Undo CH03 gain -7.5 → -3.0 dB"), the A/B slots ("Store as A", "Store as B", one
// switch, "Copy A to B" and "Copy B to A"; the switch button names the slot the amplifier
// holds, with "*" when it changed since it was stored), "Compare with Amplifier ..." and
// "History ..." (the list of steps, a click goes to one). The actions live on the host
// widget, so their keys work
// anywhere in its window: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y, F5 for the A/B switch. It also
// marks the gestures of the window for the history: what changes between a left-button press
// and its release is one step.
class EditMenu : public QObject
{
    Q_OBJECT
public:
    explicit EditMenu(QWidget* host);

    // Builds the menu as a click on "Edit" shows it (the caller owns the menu).
    QMenu* buildMenu(QWidget* parent);
    // A button that switches A/B and shows the active slot.
    void attachSwitchButton(QPushButton* button);

    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }
    QAction* storeAAction() const { return m_storeA; }
    QAction* storeBAction() const { return m_storeB; }
    QAction* switchAction() const { return m_switch; }
    QAction* copyABAction() const { return m_copyAB; }
    QAction* copyBAAction() const { return m_copyBA; }
    QAction* compareAction() const { return m_compare; }
    QAction* historyAction() const { return m_showHistory; }

public slots:
    void updateActions();
    // Reads the amplifier and opens the compare window (a notice when nothing differs or the
    // read failed).
    void compareWithAmplifier();

private:
    void retranslate();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* m_host;
    QAction* m_undo;
    QAction* m_redo;
    QAction* m_storeA;
    QAction* m_storeB;
    QAction* m_switch;
    QAction* m_copyAB;
    QAction* m_copyBA;
    QAction* m_compare;
    QAction* m_showHistory;
    QPushButton* m_switchButton = nullptr;
};

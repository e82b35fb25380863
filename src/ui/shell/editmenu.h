#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QWidget;

// The Edit menu of the title bar and its keys: undo and redo of the last edits (named after
// the step, "Undo Gain CH03"), the A/B slots ("Store as A", "Store as B" and one switch) and
// "Compare with Amplifier ...", and "History ..." (the list of steps, a click goes to one).
// The actions live on the host widget, so their keys work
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
    QAction* compareAction() const { return m_compare; }
    QAction* historyAction() const { return m_showHistory; }

    // How the compare result is put to the user: the differences in, the choice out
    // (0 keep both as they are, 1 send the tool's values, 2 take the amplifier's). The
    // default is the compare dialog.
    using CompareChooser = std::function<int(const QStringList& differences)>;
    void setCompareChooser(CompareChooser chooser) { m_chooser = std::move(chooser); }

public slots:
    void updateActions();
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
    QAction* m_compare;
    QAction* m_showHistory;
    QPushButton* m_switchButton = nullptr;
    CompareChooser m_chooser;
};

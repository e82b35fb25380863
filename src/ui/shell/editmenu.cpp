/*
 * Builds the Edit actions on the host widget and keeps their enabled state and texts in step with
 * the data manager. Each action's trigger calls into the DataManager singleton (undo, redo or its
 * A/B slots), and updateActions reruns whenever the history, the slots, the connection state or
 * the parameter load changes, and after every retranslate. An event filter on the host and on the
 * whole application turns left-button presses inside the host's window into beginGesture and
 * releases or window deactivation into endGesture. The same filter takes Ctrl+Z and Ctrl+Y away
 * from value boxes so the window's actions get them. compareWithAmplifier reads the amplifier into
 * a TuningDifference and opens a CompareWindow only when something differs.
 */
#include "ui/shell/editmenu.h"

#include "ui/shell/comparewindow.h"

#include "core/userprompt.h"
#include "model/datamanager.h"
#include "model/edithistory.h"
#include "model/tuningslots.h"
#include "device/dspdevice.h"
#include "ui/shell/historylist.h"
#include "widgets/appmetrics.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

namespace {

DataManager* model() { return DataManager::instance(); }

// True only when a device is current, open and has its parameters loaded; storing, switching,
// copying and comparing all wait for this.
bool loaded()
{
    DataManager* dm = model();
    DSPDevice* dev = dm ? dm->currentDevice() : nullptr;
    return dev && dev->isOpen() && dev->isParamLoaded();
}

} // namespace

// The actions are parented to the host, not to this object, so they belong to the host widget.
EditMenu::EditMenu(QWidget* host)
    : QObject(host)
    , m_host(host)
    , m_undo(new QAction(host))
    , m_redo(new QAction(host))
    , m_storeA(new QAction(host))
    , m_storeB(new QAction(host))
    , m_switch(new QAction(host))
    , m_copyAB(new QAction(host))
    , m_copyBA(new QAction(host))
    , m_compare(new QAction(host))
    , m_showHistory(new QAction(host))
{
    m_undo->setObjectName(QStringLiteral("UndoAction"));
    m_redo->setObjectName(QStringLiteral("RedoAction"));
    m_storeA->setObjectName(QStringLiteral("StoreAAction"));
    m_storeB->setObjectName(QStringLiteral("StoreBAction"));
    m_switch->setObjectName(QStringLiteral("ABSwitchAction"));
    m_compare->setObjectName(QStringLiteral("CompareAction"));
    m_showHistory->setObjectName(QStringLiteral("HistoryAction"));
    m_copyAB->setObjectName(QStringLiteral("CopyABAction"));
    m_copyBA->setObjectName(QStringLiteral("CopyBAAction"));
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    m_switch->setShortcut(QKeySequence(Qt::Key_F5));
    // The history action is left out of this loop: it gets no key and is not added to the host, so
    // only the menu reaches it. WindowShortcut makes the other keys work in any widget of the
    // host's window.
    for (QAction* a : {m_undo, m_redo, m_storeA, m_storeB, m_switch, m_copyAB, m_copyBA, m_compare}) {
        a->setShortcutContext(Qt::WindowShortcut);
        host->addAction(a);
    }

    // Each trigger reads the singleton again, so a trigger with no data manager does nothing.
    connect(m_undo, &QAction::triggered, this, [] {
        if (model())
            model()->undo();
    });
    connect(m_redo, &QAction::triggered, this, [] {
        if (model())
            model()->redo();
    });
    connect(m_storeA, &QAction::triggered, this, [] {
        if (model())
            model()->abSlots()->store(TuningSlots::A);
    });
    connect(m_storeB, &QAction::triggered, this, [] {
        if (model())
            model()->abSlots()->store(TuningSlots::B);
    });
    connect(m_switch, &QAction::triggered, this, [] {
        if (model())
            model()->abSlots()->toggle();
    });
    connect(m_copyAB, &QAction::triggered, this, [] {
        if (model())
            model()->abSlots()->copy(TuningSlots::A, TuningSlots::B);
    });
    connect(m_copyBA, &QAction::triggered, this, [] {
        if (model())
            model()->abSlots()->copy(TuningSlots::B, TuningSlots::A);
    });
    connect(m_compare, &QAction::triggered, this, &EditMenu::compareWithAmplifier);
    connect(m_showHistory, &QAction::triggered, this, [this] {
        if (model())
            HistoryList::open(model()->history(), m_host->window());
    });

    // These links are made only if the data manager exists now; without it, updateActions leaves
    // every state-bound action disabled.
    if (DataManager* dm = model()) {
        connect(dm->history(), &EditHistory::changed, this, &EditMenu::updateActions);
        connect(dm->abSlots(), &TuningSlots::changed, this, &EditMenu::updateActions);
        connect(dm, &DataManager::connectStateChanged, this, &EditMenu::updateActions);
        connect(dm, &DataManager::dspParamLoaded, this, &EditMenu::updateActions);
    }
    host->installEventFilter(this);
    // Every press and release in the window passes here first, whichever control takes it.
    qApp->installEventFilter(this);
    retranslate();
}

bool EditMenu::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::LanguageChange:
        if (watched == m_host)
            retranslate();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        // A press on any control of the window opens a gesture, its release closes it: a drag
        // is one undo step however long the tuner pauses while holding the button. The
        // release may reach another window (a list that popped up on the press).
        auto* mouse = static_cast<QMouseEvent*>(event);
        DataManager* dm = model();
        // Only left-button events on widgets count; right clicks and presses on non-widget objects
        // leave the history's gesture alone.
        if (mouse->button() != Qt::LeftButton || !dm || !watched->isWidgetType())
            break;
        // A release ends the gesture whichever window it reaches, but a press opens one only
        // inside the host's window.
        if (event->type() == QEvent::MouseButtonRelease)
            dm->history()->endGesture();
        else if (static_cast<QWidget*>(watched)->window() == m_host->window())
            dm->history()->beginGesture();
        break;
    }
    case QEvent::ShortcutOverride: {
        // A value box with the keyboard focus would take Ctrl+Z and Ctrl+Y for the undo of
        // its own text; in this window they undo and redo the tuner's edits, whichever box
        // holds the focus (a value typed and not yet taken is taken or dropped as before).
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // A line edit counts only when its parent is a spin box, that is, the box's own editor;
        // other text fields keep their own undo keys.
        const bool valueBox = qobject_cast<QAbstractSpinBox*>(watched)
            || (qobject_cast<QLineEdit*>(watched) && qobject_cast<QAbstractSpinBox*>(widget->parentWidget()));
        if (valueBox && widget->window() == m_host->window()
            && (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)
                || key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y))) {
            // Ignoring the override tells Qt the widget does not want the key, so it is matched as
            // a shortcut and the window's undo or redo action fires; returning true keeps the box
            // from accepting it.
            event->ignore();
            return true;
        }
        break;
    }
    case QEvent::WindowDeactivate:
        // A release the window will never see (another window took the mouse) ends it too.
        if (watched == m_host->window())
            if (DataManager* dm = model())
                dm->history()->endGesture();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// The undo, redo and switch texts depend on state, so updateActions sets them; it runs last so
// they are rebuilt in the new language too.
void EditMenu::retranslate()
{
    m_storeA->setText(tr("Store as A"));
    m_storeB->setText(tr("Store as B"));
    m_copyAB->setText(tr("Copy A to B"));
    m_copyBA->setText(tr("Copy B to A"));
    m_compare->setText(tr("Compare with Amplifier ..."));
    m_showHistory->setText(tr("History ..."));
    updateActions();
}

void EditMenu::updateActions()
{
    DataManager* dm = model();
    EditHistory* h = dm ? dm->history() : nullptr;
    // An open step is closed before it is undone; its name is already known.
    const bool canUndo = h && h->canUndo();
    const bool canRedo = h && h->canRedo();
    m_undo->setEnabled(canUndo);
    m_redo->setEnabled(canRedo);
    // With "CH03 gain -7.5 → -3.0 dB" as the next undo step, the item reads "Undo CH03 gain -7.5 →
    // -3.0 dB"; with nothing to undo it reads plain "Undo".
    m_undo->setText(canUndo ? tr("Undo %1").arg(h->undoName()) : tr("Undo"));
    m_redo->setText(canRedo ? tr("Redo %1").arg(h->redoName()) : tr("Redo"));

    const bool ready = loaded();
    TuningSlots* ab = dm ? dm->abSlots() : nullptr;
    m_storeA->setEnabled(ready);
    m_storeB->setEnabled(ready);
    // next is the slot not shown: with A active it is B, otherwise (B active, no active slot, or
    // no slots at all) it is A. The switch is enabled only once that slot holds a stored tuning.
    const int next = ab && ab->active() == TuningSlots::A ? TuningSlots::B : TuningSlots::A;
    const bool canSwitch = ready && ab && ab->has(TuningSlots::Slot(next));
    m_switch->setEnabled(canSwitch);
    m_switch->setText(next == TuningSlots::A ? tr("Switch to A") : tr("Switch to B"));
    m_compare->setEnabled(ready);
    // -1 when there are no slots, which the button shows as "A/B".
    const int active = ab ? ab->active() : -1;
    // A copy from the shown slot takes its current values; from the other, its stored ones.
    m_copyAB->setEnabled(ready && ab && (active == TuningSlots::A || ab->has(TuningSlots::A)));
    m_copyBA->setEnabled(ready && ab && (active == TuningSlots::B || ab->has(TuningSlots::B)));
    if (m_switchButton) {
        m_switchButton->setEnabled(canSwitch);
        // The button reads, for example, "A*" when the shown values differ from those stored in A.
        const QString mark = ab && ab->shownDiffers() ? QStringLiteral("*") : QString();
        m_switchButton->setText(active == TuningSlots::A   ? QStringLiteral("A") + mark
                                : active == TuningSlots::B ? QStringLiteral("B") + mark
                                                           : QStringLiteral("A/B"));
        // The tooltip follows the switch action's text, for example "Switch to B (F5)".
        m_switchButton->setToolTip(m_switch->text() + QStringLiteral(" (F5)"));
    }
}

void EditMenu::attachSwitchButton(QPushButton* button)
{
    m_switchButton = button;
    // A click fires the same action as F5, so the button and the key switch slots the same way.
    connect(button, &QPushButton::clicked, m_switch, &QAction::trigger);
    updateActions();
}

QMenu* EditMenu::buildMenu(QWidget* parent)
{
    // Texts and enabled states are refreshed first so the menu shows the current ones. The actions
    // are shared, so each menu built here holds the same ones.
    retranslate();
    QFont font = AppMetrics::font(12);
    font.setWeight(QFont::Normal);
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("EditMenu"));
    menu->setFont(font);
    menu->addAction(m_undo);
    menu->addAction(m_redo);
    menu->addAction(m_showHistory);
    menu->addSeparator();
    menu->addAction(m_storeA);
    menu->addAction(m_storeB);
    menu->addAction(m_switch);
    menu->addAction(m_copyAB);
    menu->addAction(m_copyBA);
    menu->addSeparator();
    menu->addAction(m_compare);
    return menu;
}

void EditMenu::compareWithAmplifier()
{
    DataManager* dm = model();
    if (!dm || !loaded())
        return;
    TuningDifference difference;
    // false means the read itself failed; true with an empty difference means the amplifier
    // matches.
    if (!dm->compareWithAmplifier(&difference)) {
        showNotice(tr("Reading the amplifier failed. Check the USB connection and try again."));
        return;
    }
    if (difference.isEmpty()) {
        showNotice(tr("The amplifier holds the tool's values: no difference."));
        return;
    }
    // The window is parented to the host's top-level window and deletes itself when closed.
    auto* window = new CompareWindow(difference, dm, m_host->window());
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A window about another amplifier's values would send them to the wrong one.
    connect(dm, &DataManager::connectStateChanged, window, &QDialog::reject);
    // open() shows the window modal to its parent and returns at once.
    window->open();
}

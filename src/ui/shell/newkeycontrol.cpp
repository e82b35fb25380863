/*
 * Builds per-class lists of the widgets that exist at construction, sorted by screen position.
 * Then, as an application event filter, it turns navigation keys pressed on a listed widget into a
 * focus move to the next visible, enabled widget of the same class in that order. eventFilter maps
 * each key to one of four directions and hands the widget to processkey. QPointer entries let
 * destroyed widgets drop out without the lists being rebuilt.
 */
#include "ui/shell/newkeycontrol.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

NewKeyControl* g_instance = nullptr;

const QStringList& horizontalKeys()
{
    // Compared with metaObject()->className(), so a widget is listed only when its most-derived
    // Q_OBJECT class has exactly one of these names.
    static const QStringList keys = {QStringLiteral("QPushButton"), QStringLiteral("Slider"),
                                     QStringLiteral("DoubleSpinBox"), QStringLiteral("ComboBox"),
                                     QStringLiteral("QToolButton")};
    return keys;
}

const QStringList& verticalKeys()
{
    // Sliders and spin boxes are not here, so Up and Down on them reach the control and change its
    // value.
    static const QStringList keys = {QStringLiteral("QPushButton"), QStringLiteral("ComboBox"),
                                     QStringLiteral("QToolButton")};
    return keys;
}

QString classOf(const QObject* o) { return QString::fromLatin1(o->metaObject()->className()); }

// A spin box passes its focus to its line edit, so key presses arrive there first; they
// count as key presses on the spin box.
QWidget* controlOf(QWidget* w)
{
    if (qobject_cast<QLineEdit*>(w)) {
        auto* box = qobject_cast<QAbstractSpinBox*>(w->parentWidget());
        // Only the line edit that is the spin box's focus proxy is mapped to the spin box; any
        // other line edit stays itself.
        if (box && box->focusProxy() == w)
            return box;
    }
    return w;
}

} // namespace

NewKeyControl* NewKeyControl::instance() { return g_instance; }

NewKeyControl::NewKeyControl(QObject* parent)
    : QObject(parent)
{
    if (!g_instance)
        g_instance = this;

    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        const QString name = classOf(w);
        if (horizontalKeys().contains(name))
            m_horizontal[name].append(w);
        if (verticalKeys().contains(name))
            m_vertical[name].append(w);
    }
    // Screen positions as they are now.
    auto pos = [](const QPointer<QWidget>& w) { return w->mapToGlobal(QPoint(0, 0)); };
    // Positions come from mapToGlobal at construction, so a widget moved later keeps its old place
    // in the order.
    for (WidgetList& list : m_horizontal) {
        std::sort(list.begin(), list.end(), [&](const QPointer<QWidget>& a, const QPointer<QWidget>& b) {
            const QPoint pa = pos(a), pb = pos(b);
            // Reading order: top to bottom, then left to right within one row; for example,
            // (10,50) comes before (200,60).
            return pa.y() < pb.y() || (pa.y() == pb.y() && pa.x() < pb.x());
        });
    }
    for (WidgetList& list : m_vertical) {
        std::sort(list.begin(), list.end(), [&](const QPointer<QWidget>& a, const QPointer<QWidget>& b) {
            const QPoint pa = pos(a), pb = pos(b);
            return pa.x() < pb.x() || (pa.x() == pb.x() && pa.y() < pb.y());
        });
    }

    // Installed on the whole application, so it sees key presses for every widget before that
    // widget does.
    qApp->installEventFilter(this);
}

NewKeyControl::~NewKeyControl()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (g_instance == this)
        g_instance = nullptr;
}

QList<QWidget*> NewKeyControl::alive(const WidgetList& list)
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& w : list)
        if (w)
            out.append(w.data());
    return out;
}

QList<QWidget*> NewKeyControl::horizontalList(const QString& className) const
{
    return alive(m_horizontal.value(className));
}

QList<QWidget*> NewKeyControl::verticalList(const QString& className) const
{
    return alive(m_vertical.value(className));
}

bool NewKeyControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    int direction;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Tab:
    // Tab counts as Right; Backtab and all other keys are passed on unchanged.
    case Qt::Key_Right: direction = Qt::Key_Right; break;
    case Qt::Key_Left: direction = Qt::Key_Left; break;
    case Qt::Key_Up:
    case Qt::Key_PageUp: direction = Qt::Key_Up; break;
    case Qt::Key_Down:
    case Qt::Key_PageDown: direction = Qt::Key_Down; break;
    default: return false;
    }
    // A true result consumes the key, so the widget sees it only when no move was made.
    return processkey(controlOf(static_cast<QWidget*>(watched)), direction);
}

bool NewKeyControl::processkey(QWidget* w, int key)
{
    if (!w)
        return false;
    const bool horizontal = key == Qt::Key_Right || key == Qt::Key_Left;
    if (!horizontal && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    const QHash<QString, WidgetList>& map = horizontal ? m_horizontal : m_vertical;
    const auto it = map.constFind(classOf(w));
    if (it == map.constEnd())
        return false;
    const WidgetList& list = *it;
    // A widget made after construction is in no list, so its key falls through to the widget.
    const qsizetype at = list.indexOf(QPointer<QWidget>(w));
    if (at < 0)
        return false;

    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    QWidget* target = nullptr;
    // Skips hidden, disabled and destroyed entries and stops at either end without wrapping.
    for (qsizetype i = forward ? at + 1 : at - 1; i >= 0 && i < list.size(); i += forward ? 1 : -1) {
        QWidget* c = list.at(i);
        if (c && c->isVisible() && c->isEnabled()) {
            target = c;
            break;
        }
    }
    if (!target)
        return false;

    target->setFocus(Qt::OtherFocusReason);
    if (classOf(target) == QLatin1String("DoubleSpinBox")) {
        // end(false) puts the cursor after the text without selecting it.
        if (auto* edit = target->findChild<QLineEdit*>())
            edit->end(false);
    }
    return true;
}

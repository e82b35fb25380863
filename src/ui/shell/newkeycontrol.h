#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// Moves the keyboard focus between controls of one kind (button to button, slider to
// slider, spin box to spin box) by their place on the screen: Left, Right and Tab in
// reading order, Up, Down, PageUp and PageDown in column order (buttons, tool buttons and
// combo boxes only; on sliders and spin boxes those keys change the value). There is no
// wrap-around: at the last usable control the key goes on to the control as usual.
//
// The lists are taken once, at construction, from the widgets that exist then (the main
// window as built at start-up) and sorted by their screen positions at that moment.
// Widgets made later (dialogs, menus) are in no list and keep Qt's own keys.
class NewKeyControl : public QObject
{
    Q_OBJECT
public:
    // Installs itself as the application's event filter and builds the lists.
    explicit NewKeyControl(QObject* parent = nullptr);
    ~NewKeyControl() override;

    // The single instance, or null.
    static NewKeyControl* instance();

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Moves the focus from w in direction key (Qt::Key_Left, _Up, _Right or _Down);
    // returns whether it did.
    bool processkey(QWidget* w, int key);

    // The widgets of one class name in the horizontal (reading order) or vertical (column
    // order) map; destroyed widgets are left out.
    QList<QWidget*> horizontalList(const QString& className) const;
    QList<QWidget*> verticalList(const QString& className) const;

private:
    using WidgetList = QList<QPointer<QWidget>>;
    static QList<QWidget*> alive(const WidgetList& list);

    QHash<QString, WidgetList> m_horizontal;
    QHash<QString, WidgetList> m_vertical;
};

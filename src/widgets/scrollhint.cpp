/*
 * Places an arrow button along one edge of its scroll area and shows it only while that side's
 * scroll bar can still move that way. follow() recomputes the button's place and visibility. It
 * runs when the bar's range or value changes, and through the event filter when the area is
 * resized or shown. A click becomes stepRequested() with -1 or +1.
 */
#include "widgets/scrollhint.h"

#include "widgets/appmetrics.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

ScrollHint::ScrollHint(QScrollArea* area, Side side)
    : QToolButton(area)
    , m_area(area)
    , m_bar(side == Side::Left || side == Side::Right ? area->horizontalScrollBar() : area->verticalScrollBar())
    , m_side(side)
{
    setObjectName(QStringLiteral("ScrollHint"));
    switch (side) {
    case Side::Left: setArrowType(Qt::LeftArrow); break;
    case Side::Right: setArrowType(Qt::RightArrow); break;
    case Side::Top: setArrowType(Qt::UpArrow); break;
    case Side::Bottom: setArrowType(Qt::DownArrow); break;
    }
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, [this] { emit stepRequested(towardsStart() ? -1 : 1); });
    connect(m_bar, &QScrollBar::rangeChanged, this, &ScrollHint::follow);
    connect(m_bar, &QScrollBar::valueChanged, this, &ScrollHint::follow);
    area->installEventFilter(this);
    follow();
}

bool ScrollHint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        follow();
    return QToolButton::eventFilter(watched, event);
}

void ScrollHint::follow()
{
    const bool more = towardsStart() ? m_bar->value() > m_bar->minimum() : m_bar->value() < m_bar->maximum();
    const QRect inside = m_area->rect();
    if (m_side == Side::Left || m_side == Side::Right) {
        const int w = std::max(10, AppMetrics::sx(16));
        // The strip covers the area's whole height, flush with the chosen edge: in a
        // 200-pixel-wide area with w 16, a right hint sits at x 184.
        setGeometry(m_side == Side::Left ? inside.left() : inside.right() + 1 - w, inside.top(), w, inside.height());
    } else {
        const int h = std::max(10, AppMetrics::sy(16));
        setGeometry(inside.left(), m_side == Side::Top ? inside.top() : inside.bottom() + 1 - h, inside.width(), h);
    }
    setVisible(more);
    // Raising keeps the arrow drawn above the viewport and the area's other children.
    if (more)
        raise();
}

#include "widgets/scrollhint.h"

#include "widgets/appmetrics.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

ScrollHint::ScrollHint(QScrollArea* area, Side side)
    : QToolButton(area)
    , m_area(area)
    , m_bar(area->horizontalScrollBar())
    , m_side(side)
{
    setObjectName(QStringLiteral("ScrollHint"));
    setArrowType(side == Side::Left ? Qt::LeftArrow : Qt::RightArrow);
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, [this] { emit stepRequested(m_side == Side::Left ? -1 : 1); });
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
    const bool more = m_side == Side::Left ? m_bar->value() > m_bar->minimum() : m_bar->value() < m_bar->maximum();
    const int w = std::max(10, AppMetrics::sx(16));
    const QRect inside = m_area->rect();
    setGeometry(m_side == Side::Left ? inside.left() : inside.right() + 1 - w, inside.top(), w, inside.height());
    setVisible(more);
    if (more)
        raise();
}

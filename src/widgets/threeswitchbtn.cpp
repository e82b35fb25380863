/*
 * Draws a tool button as one of three circle pictures chosen by an integer state. setState stores
 * the state and schedules a repaint, and paintEvent looks up the picture through pictureOf and
 * scales it smoothly over the whole widget rectangle.
 */
#include "widgets/threeswitchbtn.h"

#include <QPainter>
#include <QPixmap>

threeSwitchBtn::threeSwitchBtn(QWidget* parent)
    : QToolButton(parent)
{
}

void threeSwitchBtn::setState(int state)
{
    m_state = state;
    update();
}

QString threeSwitchBtn::pictureOf(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral(":/images/white_circle.png");
    case 1:
        return QStringLiteral(":/images/green_circle.png");
    default:
        return QStringLiteral(":/images/red_circle.png");
    }
}

void threeSwitchBtn::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(rect(), QPixmap(pictureOf(m_state)));
}

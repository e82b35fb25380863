/*
 * Adds two marks to a push button, drawn as a frame on top of the normal look. Each setter stores
 * its flag and repaints only when the value changes; the default mark takes precedence over the
 * loaded one.
 */
#include "ui/scenes/sceneposbutton.h"

#include <QPainter>
#include <QPen>

ScenePosButton::ScenePosButton(QWidget* parent)
    : QPushButton(parent)
{
}

ScenePosButton::ScenePosButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

void ScenePosButton::setSceneLoaded(bool on)
{
    if (m_loaded == on)
        return;
    m_loaded = on;
    update();
}

void ScenePosButton::setSceneDefault(bool on)
{
    if (m_default == on)
        return;
    m_default = on;
    update();
}

void ScenePosButton::paintEvent(QPaintEvent* event)
{
    // The stock button is painted first so the frame lies over it.
    QPushButton::paintEvent(event);
    if (!m_default && !m_loaded)
        return;
    QPainter painter(this);
    const QColor colour = m_default ? QColor(255, 0, 0) : QColor(0, 255, 0);
    painter.setPen(QPen(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    // Width minus 1 and height minus 1 keep the one-pixel pen inside the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

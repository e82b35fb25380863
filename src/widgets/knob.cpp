/*
 * Turns pointer positions into knob angles and values and draws the knob from them. Press, move,
 * release and outside callers all change the value through setValue(), which clamps, updates
 * m_valueAngle and emits valueChanged(). m_moveCount is reset on press and release and raised on
 * each move, and it decides which reports carry isSend. m_sendPending lets the release make up for
 * an unsent last report. resizeEvent() sets the centre and radii that angleAt() and paintEvent()
 * share.
 */
#include "widgets/knob.h"

#include "widgets/appmetrics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {

const char* const kKnobPicture = "://images/knob.png";

// A move whose angle lies further than this from the current one (a jump across the bottom
// gap, say) is ignored.
constexpr double kMaxMoveAngle = 75.0;

} // namespace

Knob::Knob(QWidget* parent)
    : QFrame(parent)
{
}

void Knob::setRange(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    const double oldMin = m_min;
    const double oldMax = m_max;
    const double oldValue = m_value;
    m_min = minimum;
    m_max = maximum;
    bool adjusted = false;
    // A reversed range collapses to its minimum, so setRange(10, 5) gives 10..10. Only this
    // correction and the value clamps below emit, and they emit with isSend true.
    if (m_min > m_max) {
        m_max = m_min;
        adjusted = true;
    }
    if (m_value < m_min) {
        m_value = m_min;
        adjusted = true;
    }
    if (m_value > m_max) {
        m_value = m_max;
        adjusted = true;
    }
    if (m_min == oldMin && m_max == oldMax && m_value == oldValue)
        return;
    // The pointer follows the new range even when the value itself stays.
    updateAngle();
    update();
    if (adjusted) {
        m_sendPending = false;
        emit valueChanged(m_value, true);
    }
}

void Knob::setValue(double v)
{
    if (v == m_value || !std::isfinite(v))
        return;
    m_value = v;
    if (m_max < m_min)
        m_max = m_min;
    m_value = qBound(m_min, m_value, m_max);
    updateAngle();
    update();
    // Moves arrive with m_moveCount at 0, 1, 2, 3, 4 and so on, so the first move and every fourth
    // after it send. Outside a drag the count stays at 0 from the last release, so every change
    // sends.
    const bool isSend = m_moveCount % kSendDivisor == 0;
    m_sendPending = !isSend;
    emit valueChanged(m_value, isSend);
}

void Knob::setStep(double step)
{
    m_step = step;
}

void Knob::updateAngle()
{
    m_valueAngle = m_max > m_min ? 270.0 / (m_max - m_min) * (m_value - m_min) : 0.0;
}

double Knob::angleAt(const QPoint& pos) const
{
    const double dx = pos.x() - m_centreX;
    const double dy = m_centreY - pos.y();
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r == 0.0)
        return -1.0;
    const double a = qRadiansToDegrees(std::asin(dy / r));
    double theta;
    if (dx > 0)
        theta = dy < 0 ? a + 360.0 : a;
    else
        theta = 180.0 - a;
    // Theta runs counter-clockwise from east, 0..360. The bottom gap 225..315 snaps to its nearer
    // end: 225 for the minimum, 315 for the maximum.
    if (theta > 225.0 && theta <= 270.0)
        theta = 225.0;
    else if (theta > 270.0 && theta < 315.0)
        theta = 315.0;
    // Theta 225 gives 0, the top (90) gives 135, east (0) gives 225, and 315 gives -90 + 360 =
    // 270.
    double angle = 225.0 - theta;
    if (angle < 0)
        angle += 360.0;
    return angle;
}

double Knob::valueAtAngle(double angle) const
{
    double v = m_min + angle * (m_max - m_min) / 270.0;
    // Rounds half up to a multiple of the step: with step 0.5, 2.3 becomes 2.5. A step of 0 or
    // less leaves v unrounded.
    if (m_step > 0.0)
        v = m_step * std::floor(v / m_step + 0.5);
    return v;
}

void Knob::setValueFrom(const QPoint& pos)
{
    const double angle = angleAt(pos);
    if (angle < 0)
        return;
    setValue(valueAtAngle(angle));
}

void Knob::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_centreX = (width() - 2) / 2;
    m_centreY = (height() - 2) / 2;
    m_radius = qMin(width() - 1, height() - 1) / 2;
    m_innerRadius = m_radius - int(5 * AppMetrics::ratioY());
}

void Knob::mousePressEvent(QMouseEvent* event)
{
    setValueFrom(event->position().toPoint());
    m_moveCount = 0;
}

void Knob::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    const double angle = angleAt(event->position().toPoint());
    // A move that would turn more than kMaxMoveAngle away from the current value angle is dropped,
    // but it is still counted below.
    if (angle >= 0 && std::fabs(angle - m_valueAngle) <= kMaxMoveAngle)
        setValue(valueAtAngle(angle));
    ++m_moveCount;
}

void Knob::mouseReleaseEvent(QMouseEvent* event)
{
    m_moveCount = 0;
    const double before = m_value;
    setValueFrom(event->position().toPoint());
    // A drag whose last change went out unsent and whose release lands on the same value
    // still hands the owner its final value to send.
    if (m_value == before && m_sendPending) {
        m_sendPending = false;
        emit valueChanged(m_value, true);
    }
}

void Knob::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.translate(m_centreX, m_centreY);

    const int inner = m_innerRadius;
    const QColor disc(185, 186, 190);
    painter.setPen(QPen(disc, 1));
    painter.setBrush(disc);
    painter.drawEllipse(QRect(QPoint(-(inner + 5), -(inner + 5)), QPoint(inner + 4, inner + 4)));
    if (m_max == m_min)
        return;

    painter.setBrush(Qt::NoBrush);
    const QRect circle(QPoint(-inner, -inner), QPoint(inner - 1, inner - 1));
    const int penWidth = int(4 * AppMetrics::ratioY());
    painter.setPen(QPen(QColor(133, 133, 133), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawArc(circle, -45 * 16, 270 * 16);
    // 4320 is 270 * 16 sixteenths of a degree. The arc ends at 225 degrees (3600 sixteenths) and
    // reaches back by span, so half the range fills from 90 (the top) to 225.
    const int span = int(4320.0 / (m_max - m_min) * (m_value - m_min));
    painter.setPen(QPen(QColor(142, 36, 234), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawArc(circle, 3600 - span, span);

    painter.rotate(m_valueAngle);
    painter.drawPixmap(circle, QPixmap(kKnobPicture));
    painter.rotate(-m_valueAngle);
}

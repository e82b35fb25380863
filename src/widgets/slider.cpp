/*
 * Draws a slider from pixmaps inside a QFrame and maps values to pixels along a span taken from
 * the contents rect. layoutContents() sets the span and the groove, tick and handle rects.
 * computeUnits() turns the span into m_unitsPerPixel. placeHandle() moves the handle and both page
 * rects to pixelOfValue() of the value. Each change of value, range, orientation or size reruns
 * the steps it affects before update(). A drag starts only on the handle and turns pointer
 * distance back into a value, and keys move by the single step.
 */
#include "widgets/slider.h"

#include "widgets/appmetrics.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {

const char* const kHGroove = "://images/h-slider-groove.png";
const char* const kHPage = "://images/h-slider-subpage.png";
const char* const kHHandle = "://images/h-slider-handle.png";
const char* const kVGroove = "://images/slider-groove.png";
const char* const kVPage = "://images/slider-addpage.png";
const char* const kVHandle = "://images/slider-handle.png";

// Tick marks beyond this count are not drawn; they would be closer than a pixel anyway.
constexpr int kMaxTicks = 4096;

} // namespace

Slider::Slider(QWidget* parent)
    : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setOrientation(Vertical);
}

void Slider::setRange(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    if (minimum == m_min && maximum == m_max)
        return;
    m_min = minimum;
    m_max = maximum;
    // Clamping here changes the value without emitting valueChanged().
    if (m_value > m_max)
        m_value = m_max;
    if (m_value < m_min)
        m_value = m_min;
    // The pixel scale follows the range at once, so the handle of a slider that is already
    // laid out lands where the new range puts it.
    computeUnits();
    placeHandle();
    update();
}

void Slider::setValue(double v)
{
    if (v == m_value || !std::isfinite(v))
        return;
    v = qBound(m_min, v, m_max);
    m_value = v;
    placeHandle();
    update();
    emit valueChanged(m_value);
}

void Slider::setSingleStep(double step)
{
    m_singleStep = step;
}

void Slider::setTickInterval(double interval)
{
    if (interval == m_tickInterval)
        return;
    m_tickInterval = interval;
    update();
}

void Slider::setTicksVisible(bool visible)
{
    if (visible == m_ticksVisible)
        return;
    m_ticksVisible = visible;
    // Showing or hiding ticks resizes the tick strip and, in a vertical slider, moves the handle's
    // column, so the layout is redone.
    layoutContents();
    update();
}

void Slider::setDisabledShading(bool on)
{
    m_disabledShading = on;
    update();
}

void Slider::setOrientation(int orientation)
{
    m_orientation = orientation;
    // Each orientation loads its own groove, page and handle images and clears the other page.
    // Only the one page image is drawn until setPagePixmaps() supplies two.
    if (orientation == Horizontal) {
        m_groove = QPixmap(kHGroove);
        m_page = QPixmap(kHPage);
        setHandleImage(QString::fromLatin1(kHHandle));
    } else {
        m_groove = QPixmap(kVGroove);
        m_page = QPixmap(kVPage);
        setHandleImage(QString::fromLatin1(kVHandle));
    }
    m_otherPage = QPixmap();
    layoutContents();
    update();
}

void Slider::setHandlePixmap(const QPixmap& pixmap)
{
    m_handle = pixmap;
    m_handlePath.clear();
    update();
}

void Slider::setHandleImage(const QString& path)
{
    m_handle = QPixmap(path);
    m_handlePath = path;
    update();
}

void Slider::setPagePixmaps(const QPixmap& page, const QPixmap& otherPage)
{
    m_page = page;
    m_otherPage = otherPage;
    update();
}

int Slider::pixelOfValue(double v) const
{
    // (v - minimum) / unitsPerPixel, computed from the range and the span length so that
    // the ends of the range land exactly on the ends of the span; the tiny nudge keeps a
    // result like 2.9999999 from truncating to 2.
    const int length = m_spanEnd - m_spanStart + 1;
    const double range = m_max - m_min;
    // With span 10..109 (length 100) and range 0..50, v = 25 gives offset 50. That is pixel 61
    // when horizontal (counted from the left) and pixel 60 when vertical (counted up from the
    // bottom).
    const double offset = range > 0.0 && length > 0 ? (v - m_min) * length / range : 0.0;
    const double pixel = m_orientation == Horizontal ? offset + m_spanStart + 1 : m_spanEnd - offset + 1;
    return int(pixel + (pixel >= 0 ? 1e-9 : -1e-9));
}

void Slider::computeUnits()
{
    const int length = m_spanEnd - m_spanStart + 1;
    // Range per pixel, used by drags and by the minor tick test: a range of 0..50 over 100 pixels
    // gives 0.5. A span with no pixels gives 0.
    m_unitsPerPixel = length > 0 ? (m_max - m_min) / length : 0.0;
}

void Slider::layoutContents()
{
    const QRect cr = contentsRect();
    const double rx = AppMetrics::ratioX();
    if (m_orientation == Horizontal) {
        const int e = AppMetrics::sx(10);
        const int start = cr.left() + e / 4;
        const int end = cr.right() - e / 4;
        // A contents rect too small for a span keeps the previous layout, and the early return
        // also skips placeHandle().
        if (end < start)
            return;
        m_spanStart = start;
        m_spanEnd = end;
        computeUnits();
        const int handleW = int(1.3 * e);
        m_handleRect = QRect(0, cr.top() + int(AppMetrics::ratioY()), handleW, e);
        const int grooveH = int(8 * rx);
        m_grooveRect = QRect(m_spanStart, m_handleRect.top() + (e - grooveH) / 2,
                             m_spanEnd - m_spanStart + 1, grooveH);
        m_tickRect = QRect(m_spanStart, m_handleRect.top() + m_handleRect.height(),
                           m_spanEnd - m_spanStart + 1, m_ticksVisible ? AppMetrics::sy(6) : 0);
    } else {
        const int e = AppMetrics::sx(14);
        const int start = cr.top() + e / 4;
        const int end = cr.bottom() - e / 4;
        if (end < start)
            return;
        m_spanStart = start;
        m_spanEnd = end;
        computeUnits();
        const int handleW = AppMetrics::sx(20);
        const int handleH = int(0.7 * handleW);
        const int gap = int(2 * rx);
        int handleLeft;
        if (m_ticksVisible) {
            const int tickW = int(6 * rx);
            // The tick column, the gap and e are centred together in the contents width, and the
            // handle starts right after the gap. Without ticks, the handle is centred in the whole
            // widget instead.
            const int tickLeft = cr.left() + (cr.right() - cr.left() + 1 - gap - tickW - e) / 2;
            m_tickRect = QRect(tickLeft, m_spanStart, tickW, m_spanEnd - m_spanStart + 1);
            handleLeft = m_tickRect.left() + m_tickRect.width() + gap;
        } else {
            m_tickRect = QRect(cr.left(), m_spanStart, 0, m_spanEnd - m_spanStart + 1);
            handleLeft = (width() - handleW) / 2;
        }
        m_handleRect = QRect(handleLeft, 0, handleW, handleH);
        const int grooveW = int(9 * rx);
        m_grooveRect = QRect(handleLeft + (handleW - grooveW) / 2, m_spanStart, grooveW,
                             m_spanEnd - m_spanStart + 1);
    }
    // A new span moves the value's pixel, so the handle and pages are placed again.
    placeHandle();
}

void Slider::placeHandle()
{
    const int centre = pixelOfValue(m_value);
    if (m_orientation == Horizontal) {
        // The handle is centred on the value's pixel. The page runs from the span start to just
        // before that pixel, and the other page from that pixel to the span end. Horizontally this
        // puts the page on the minimum side; vertically it puts it on the maximum side.
        m_handleRect.moveLeft(centre - m_handleRect.width() / 2);
        m_pageRect = QRect(QPoint(m_spanStart, m_grooveRect.top()),
                           QPoint(centre - 1, m_grooveRect.bottom()));
        m_otherPageRect = QRect(QPoint(centre, m_grooveRect.top()),
                                QPoint(m_spanEnd - 1, m_grooveRect.bottom()));
    } else {
        m_handleRect.moveTop(centre - m_handleRect.height() / 2);
        m_pageRect = QRect(QPoint(m_grooveRect.left(), m_spanStart),
                           QPoint(m_grooveRect.right(), centre - 1));
        m_otherPageRect = QRect(QPoint(m_grooveRect.left(), centre),
                                QPoint(m_grooveRect.right(), m_spanEnd - 1));
    }
}

void Slider::paintTicks(QPainter& painter) const
{
    if (!(m_tickInterval > 0.0) || !std::isfinite(m_tickInterval) || m_tickRect.isEmpty())
        return;
    if ((m_max - m_min) / m_tickInterval > kMaxTicks)
        return;
    painter.setPen(QPen(QColor(200, 200, 200), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Minor ticks are drawn only when a fifth of the interval spans more than two pixels. With 0.5
    // units per pixel and an interval of 10, 1 < 2, so they show.
    const bool minor = 2 * m_unitsPerPixel < m_tickInterval / 5;
    const QRect& t = m_tickRect;
    auto tick = [&](double v, bool full) {
        const int p = pixelOfValue(v);
        if (m_orientation == Horizontal) {
            // Full ticks cover the whole strip. Minor ticks cover its upper half when horizontal
            // and its right half when vertical.
            const int bottom = full ? t.bottom() : t.top() + t.height() / 2 - 1;
            painter.drawLine(p, t.top(), p, qMax(t.top(), bottom));
        } else {
            const int left = full ? t.left() : t.left() + t.width() / 2;
            painter.drawLine(left, p, t.right(), p);
        }
    };
    // Steps are counted, not summed, so rounding does not drift over a long range.
    const double eps = m_tickInterval * 1e-9;
    // A tolerance of a billionth of an interval still draws a last tick that rounding has pushed a
    // hair past the maximum.
    for (int k = 0;; ++k) {
        const double v = m_min + k * m_tickInterval;
        if (v > m_max + eps)
            break;
        tick(v, true);
        if (!minor)
            continue;
        for (int j = 1; j <= m_minorTicks; ++j) {
            // The m_minorTicks ticks split each interval evenly: with 4 of them and an interval of
            // 10, they fall 2, 4, 6 and 8 past the major tick.
            const double mv = v + j * m_tickInterval / (m_minorTicks + 1);
            if (mv > m_max + eps)
                break;
            tick(mv, false);
        }
    }
}

void Slider::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Layers are drawn back to front: ticks, groove, other page, page, handle, and last the
    // disabled shade over everything. An invalid page rect, which can occur at an end of the span,
    // is skipped.
    if (m_ticksVisible)
        paintTicks(painter);
    if (!m_groove.isNull())
        painter.drawPixmap(m_grooveRect, m_groove);
    if (!m_otherPage.isNull() && m_otherPageRect.isValid())
        painter.drawPixmap(m_otherPageRect, m_otherPage);
    if (!m_page.isNull() && m_pageRect.isValid())
        painter.drawPixmap(m_pageRect, m_page);
    if (!m_handle.isNull())
        painter.drawPixmap(m_handleRect, m_handle);
    if (!isEnabled() && m_disabledShading)
        painter.fillRect(rect(), QColor(0, 0, 0, 100));
}

void Slider::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    layoutContents();
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_handleRect.contains(pos))
        return;
    const int centre = pixelOfValue(m_value);
    m_dragging = true;
    // The offset between the press and the handle's centre pixel is kept, so the handle does not
    // jump to the pointer when the drag begins. A press off the handle does nothing.
    m_dragOffset = m_orientation == Horizontal ? QPoint(pos.x() - centre, 0)
                                               : QPoint(0, pos.y() - centre);
}

void Slider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const QPoint pos = event->position().toPoint() - m_dragOffset;
    // Distance is measured from the minimum's end (the left edge when horizontal, the bottom when
    // vertical) and scaled by m_unitsPerPixel without rounding to a step. For example, 50 pixels
    // at 0.5 units each give minimum + 25.
    const int distance = m_orientation == Horizontal ? pos.x() - m_spanStart : m_spanEnd - pos.y();
    const double v = qBound(m_min, m_min + distance * m_unitsPerPixel, m_max);
    if (v == m_value)
        return;
    m_value = v;
    placeHandle();
    update();
    emit valueChanged(m_value);
}

void Slider::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    m_dragging = false;
    m_dragOffset = QPoint();
}

void Slider::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_PageUp:
        setValue(m_value + m_singleStep);
        break;
    case Qt::Key_Down:
    case Qt::Key_Minus:
    case Qt::Key_PageDown:
        setValue(m_value - m_singleStep);
        break;
    default:
        break;
    }
    // Every key is accepted, including those not handled above, so none reaches the parent widget.
    event->accept();
}

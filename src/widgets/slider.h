#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QRect>

// A picture-based slider with a double-valued range. Its value always lies in
// [minimum, maximum]; it emits valueChanged for every change, also one made by code (owners
// block its signals while they show model values). A press on the handle starts a drag, a
// press elsewhere does nothing; Up, '+', '=', PageUp and Down, '-', PageDown step by the
// single step.
class Slider : public QFrame
{
    Q_OBJECT
    // 1 horizontal, 2 vertical.
    Q_PROPERTY(int orientation READ orientation WRITE setOrientation)
    // The resource path of the handle picture; the application's focus hook switches it
    // between the plain and the highlighted handle.
    Q_PROPERTY(QString handleImage READ handleImage WRITE setHandleImage)
public:
    enum Orientation { Horizontal = 1, Vertical = 2 };

    explicit Slider(QWidget* parent = nullptr);

    void setRange(double minimum, double maximum);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    void setValue(double v);
    double value() const { return m_value; }
    void setSingleStep(double step);
    double singleStep() const { return m_singleStep; }
    void setTickInterval(double interval);
    double tickInterval() const { return m_tickInterval; }
    void setTicksVisible(bool visible);
    bool ticksVisible() const { return m_ticksVisible; }
    void setDisabledShading(bool on);
    void setOrientation(int orientation);
    int orientation() const { return m_orientation; }
    void setHandlePixmap(const QPixmap& pixmap);
    void setHandleImage(const QString& path);
    QString handleImage() const { return m_handlePath; }
    void setPagePixmaps(const QPixmap& page, const QPixmap& otherPage);

    // Layout, in widget pixels (for owners and tests).
    QRect handleRect() const { return m_handleRect; }
    QRect grooveRect() const { return m_grooveRect; }
    QRect tickRect() const { return m_tickRect; }
    int spanStart() const { return m_spanStart; }
    int spanEnd() const { return m_spanEnd; }
    // The pixel along the axis that a value is drawn at.
    int pixelOfValue(double v) const;

signals:
    void valueChanged(qreal v);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void computeUnits();
    void layoutContents();
    void placeHandle();
    void paintTicks(class QPainter& painter) const;

    double m_min = 0.0;
    double m_max = 100.0;
    double m_value = 0.0;
    double m_singleStep = 1.0;
    double m_tickInterval = 5.0;
    int m_minorTicks = 4;
    bool m_ticksVisible = true;
    bool m_disabledShading = true;
    int m_orientation = Vertical;

    QPixmap m_groove;
    QPixmap m_page;
    QPixmap m_otherPage;
    QPixmap m_handle;
    QString m_handlePath;

    int m_spanStart = 0;
    int m_spanEnd = -1;
    double m_unitsPerPixel = 0.0;
    QRect m_handleRect;
    QRect m_grooveRect;
    QRect m_tickRect;
    QRect m_pageRect;
    QRect m_otherPageRect;

    bool m_dragging = false;
    QPoint m_dragOffset;
};

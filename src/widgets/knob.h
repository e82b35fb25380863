#pragma once

#include <QFrame>

// A rotary control over 270 degrees (lower left = minimum, top = middle, lower right =
// maximum). It reports every change with valueChanged(v, isSend); while the knob is dragged
// only every fourth change carries isSend true, so the owner redraws on every signal but sends
// to the amplifier at a quarter of the rate. The release always ends with a report that
// carries isSend true.
class Knob : public QFrame
{
    Q_OBJECT
public:
    explicit Knob(QWidget* parent = nullptr);

    void setRange(double minimum, double maximum);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    void setValue(double v);
    double value() const { return m_value; }
    void setStep(double step);
    double step() const { return m_step; }

    // The value angle in degrees, 0 (minimum) to 270 (maximum), clockwise.
    double valueAngle() const { return m_valueAngle; }
    QPoint centre() const { return QPoint(m_centreX, m_centreY); }
    int radius() const { return m_radius; }
    int innerRadius() const { return m_innerRadius; }

    // The knob angle of a widget position (0..270; the bottom gap snaps to the nearer end),
    // or a negative number for the centre itself, which has no direction.
    double angleAt(const QPoint& pos) const;
    // The value an angle stands for, rounded to the step.
    double valueAtAngle(double angle) const;

signals:
    void valueChanged(qreal v, bool isSend);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateAngle();
    void setValueFrom(const QPoint& pos);

    static constexpr int kSendDivisor = 4;

    double m_min = 0.0;
    double m_max = 0.0;
    double m_value = 0.0;
    double m_step = 1.0;
    int m_centreX = 0;
    int m_centreY = 0;
    int m_radius = 0;
    int m_innerRadius = 0;
    double m_valueAngle = 0.0;
    int m_moveCount = 0;
    // The last reported change went out with isSend false: the release must send.
    bool m_sendPending = false;
};

#pragma once

#include <QFrame>

class DoubleSpinBox;
class QLabel;
class QPushButton;

// A main level ("IN VOL": the source level, "OUT VOL": the main level) in percent, with a
// bar that follows the level and can be dragged, and an on/off switch. 0 % is -40 dB and
// 100 % is +6 dB (the data manager converts).
class VolumeBox : public QFrame
{
    Q_OBJECT
public:
    explicit VolumeBox(QWidget* parent = nullptr);

    // 0 input level, 1 output level; other values leave the title empty.
    void setVolumeKind(int kind);
    int volumeKind() const { return m_kind; }
    void syncDisplay();
    void resizeContents();

    DoubleSpinBox* edit() const { return m_pEdit; }
    QPushButton* switchButton() const { return m_pSwitch; }
    QLabel* titleLabel() const { return m_pTitle; }
    QRect barRect() const { return QRect(QPoint(m_barLeft, m_barTop), QPoint(m_barRight, m_barBottom)); }
    double scale() const { return m_scale; }

public slots:
    void doSwBtnClicked();
    void doEditValueChanged(double val);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setTitle();

    int m_kind = -1;
    QLabel* m_pTitle = nullptr;
    DoubleSpinBox* m_pEdit = nullptr;
    QPushButton* m_pSwitch = nullptr;
    int m_barLeft = 0;
    int m_barTop = 0;
    int m_barRight = -1;
    int m_barBottom = -1;
    double m_scale = 0.0;
    bool m_dragging = false;
};

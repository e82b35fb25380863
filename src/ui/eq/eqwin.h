#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QStaticText>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class DataManager;
class EQCurve;
class EQPlotGeometry;
class MeasurementStore;
class OutputChannel;
class OutputChannelBands;
class QPainter;
class SumPreview;

// The EQ graph of the home page: gain over log frequency, one summed curve per output whose
// display switch is on, and the handles of the selected output's active bands. A handle is
// dragged with the left button (frequency and gain; crossover handles only move in
// frequency) and wheeled for Q (EQ bands) or slope (crossovers). Every edit goes through the
// data manager and so reaches the whole link group.
class eqwin : public QWidget
{
    Q_OBJECT
public:
    // During a drag only one step in kDragPeriod is sent to the amplifier; a pause longer
    // than kDragPauseMs makes the next step be sent. The release always sends.
    static constexpr int kDragPeriod = 15;
    static constexpr qint64 kDragPauseMs = 300;

    explicit eqwin(QWidget* parent = nullptr);
    ~eqwin() override;

    int selectedBand() const { return m_selectedBand; }
    int currentChannel() const { return m_currentChannel; }
    int curveCount() const { return int(m_curves.size()); }
    EQCurve* curve(int index) const;
    EQCurve* currentCurve() const { return m_current; }
    const EQPlotGeometry& plotGeometry() const { return *m_geometry; }
    // The sum preview drawn on this view (null without a data manager).
    SumPreview* sumPreview() const { return m_sum; }
    // Widget position of a slot's handle on the current curve.
    QPointF handlePos(int slot) const;

    // The colour of a channel's curve and display switch; invalid outside 0..15.
    static QColor channelColor(int index);

    // The clock the drag throttle reads (milliseconds, monotonic). Tests install their own to
    // step time exactly; null restores the steady clock of the program.
    static void setDragClock(std::function<qint64()> clock);

public slots:
    void doChnSelected(int ci);
    void doSelectedChannelChanged(OutputChannel* pChn);
    void doEqParamChanged();
    void syncDisplay();
    void allCurveInit();
    void setVisibleCurve(QList<bool> curves);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int outputCount() const;
    void paintScales(QPainter& painter) const;
    void paintCurve(QPainter& painter, EQCurve& curve);
    void paintHandles(QPainter& painter, EQCurve& curve);
    void dragBand(EQCurve& curve, int slot, const QPoint& plotPoint);
    // The selected output's measurement and target (with an Auto EQ preview when one is
    // pending), drawn into the background, and the prediction: the measurement with the
    // output's EQ and crossover as they are now, drawn on every paint.
    void paintMeasurementBackground(QPainter& painter, const EQCurve& curve);
    void paintPrediction(QPainter& painter, EQCurve& curve);
    // One value per grid column (plot pixels, y up) as a line of one-pixel strokes: solid
    // when gap is 0, else dash columns drawn and gap columns left out; wide doubles it.
    void paintColumns(QPainter& painter, const QColor& color, int dash, int gap, bool wide,
                      const std::function<float(int)>& yAt, int n);
    void updateMeasurementColumns(int chn, int n);
    // The sum of the shown outputs with measurements and each one's own prediction, on the
    // scale of the selected output's measurement.
    void paintSum(QPainter& painter, int n);

    DataManager* m_dm = nullptr;
    EQPlotGeometry* m_geometry = nullptr;
    int m_selectedBand = -1;
    int m_currentChannel = 0;
    std::vector<std::unique_ptr<OutputChannelBands>> m_sources;
    std::vector<std::unique_ptr<EQCurve>> m_curves;
    EQCurve* m_current = nullptr;
    // The scales depend only on the size and the window ratios: drawn once into an image.
    QImage m_scaleLayer;
    QString m_scaleKey;
    QList<QStaticText> m_bandNumbers;
    // Wheel angle not yet turned into whole notches, and the slot it was gathered over.
    int m_wheelRest = 0;
    int m_wheelSlot = -1;
    // Measurement overlay, per grid column in plot pixels (y up), shifted as the user
    // chose: the normalised measurement, the target, and the Auto EQ preview.
    MeasurementStore* m_measurements = nullptr;
    std::vector<float> m_measPx, m_targetPx, m_previewPx;
    // The measurement a Measure Again replaced, on the new one's normalisation and shift.
    std::vector<float> m_previousPx;
    QString m_measKey;
    SumPreview* m_sum = nullptr;
    std::vector<double> m_sumFreq;
    QList<QPointF> m_runBuffer;
    QList<QLineF> m_segments;
};

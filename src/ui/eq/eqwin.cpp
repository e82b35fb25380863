/*
 * Draws the EQ plot: one EQCurve for each possible output, each reading its bands through an
 * OutputChannelBands source built on a DataManager channel, and all sharing the EQPlotGeometry
 * instance whose fields resizeEvent sets. DataManager signals mark curves, or single bands, dirty
 * and schedule a repaint; the points are recomputed only when a curve is painted. A paint copies a
 * cached background image (scales, plus the selected output's measurement lines), then draws the
 * curves, the measured prediction and the summed response over it. Mouse press picks a band with
 * hitTest, and move and release drag it through dragBand, which writes to DataManager and limits
 * how often the device is sent values. The wheel changes a band's Q, or a crossover's slope code,
 * once for each whole notch.
 */
#include "ui/eq/eqwin.h"

#include "device/devmanager.h"
#include "eq/eqcurve.h"
#include "eq/eqplotgeometry.h"
#include "eq/eqautoeq.h"
#include "model/datamanager.h"
#include "model/measurementstore.h"
#include "model/outputchannel.h"
#include "model/outputchannelbands.h"
#include "model/sumpreview.h"
#include "widgets/appmetrics.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// A replaceable time source for drags, empty until setDragClock installs one; a function-local
// static, so it exists before the first call.
std::function<qint64()>& dragClock()
{
    static std::function<qint64()> clock;
    return clock;
}

// Milliseconds from the installed clock when there is one, else from a steady timer started on the
// first call, so the values count from that first call and only their differences matter.
qint64 nowMs()
{
    if (dragClock())
        return dragClock()();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

// Time of the previous drag step, shared by every curve.
qint64 g_lastDragMs = -1;

// One whole wheel notch, in eighths of a degree.
constexpr int kNotch = 120;

} // namespace

// Fixed palette of 16 output colours. Any index outside it (for example -1 or 16) gives an invalid
// QColor.
QColor eqwin::channelColor(int index)
{
    static const QList<QColor> colors{
        QColor(66, 117, 191),  QColor(160, 217, 246), QColor(0, 155, 76),   QColor(172, 206, 34),
        QColor(240, 133, 25),  QColor(245, 177, 147), QColor(228, 0, 130),  QColor(213, 153, 97),
        QColor(232, 59, 39),   QColor(254, 225, 54),  QColor(98, 189, 234), QColor(194, 121, 180),
        QColor(100, 100, 20),  QColor(255, 70, 70),   QColor(255, 0, 255),  QColor(150, 100, 60)};
    if (index < 0 || index >= colors.size())
        return QColor();
    return colors.at(index);
}

// Resetting the previous step time makes the next drag step start a new period, instead of
// comparing a time from the new clock with one from the old clock.
void eqwin::setDragClock(std::function<qint64()> clock)
{
    dragClock() = std::move(clock);
    g_lastDragMs = -1;
}

eqwin::eqwin(QWidget* parent)
    : QWidget(parent)
    , m_dm(DataManager::instance())
    , m_geometry(&EQPlotGeometry::instance())
{
    setAttribute(Qt::WA_StyledBackground, true);
    // With tracking on, moves arrive with no button held, which lets mouseMoveEvent drop the
    // selected band after a release outside the widget.
    setMouseTracking(true);

    // The curves read their bands live through the output channels. Binding the crossover
    // slots puts their handles on the -3 dB point (on the EQ channel list of this moment).
    // One curve for every possible output: a device with fewer outputs only leaves the last
    // ones unpainted, and a later device with more finds its curves ready.
    for (int i = 0; i < DataManager::kChannelCount; ++i) {
        // Without a DataManager every source is built on a null channel.
        OutputChannel* chn = m_dm ? m_dm->channel(i) : nullptr;
        m_sources.push_back(std::make_unique<OutputChannelBands>(chn));
        // The curve is given a raw pointer to the source that m_sources owns.
        auto curve = std::make_unique<EQCurve>(i, m_sources.back().get(), m_geometry);
        curve->setColor(channelColor(i).rgba());
        // Points are computed once now; the curve then starts hidden, not current and with no band
        // selected, until a channel is selected and visibility is set.
        curve->recomputeAll();
        curve->setSelectedBand(-1);
        curve->setCurrent(false);
        curve->setVisible(false);
        m_curves.push_back(std::move(curve));
    }
    OutputChannelBands::bindCrossoverSlots(m_dm);
    // The first curve is current from the start, so the paint and mouse code has a curve to act on
    // before any selection arrives.
    if (!m_curves.empty()) {
        m_current = m_curves.front().get();
        m_current->setCurrent(true);
    }

    if (m_dm) {
        connect(m_dm, &DataManager::selectedChannelChanged, this, &eqwin::doSelectedChannelChanged);
        connect(m_dm, &DataManager::eqParamChanged, this, &eqwin::doEqParamChanged);
        // A loaded parameter set can change every output, so every curve is marked dirty.
        connect(m_dm, &DataManager::dspParamLoaded, this, &eqwin::allCurveInit);
        // A copied or bypassed output: its whole curve. A new link group: the curves of its
        // outputs are drawn from the values they hold now.
        connect(m_dm, &DataManager::chnEQChanged, this, [this](int id) {
            if (EQCurve* c = curve(id)) {
                c->markAllDirty();
                update();
            }
        });
        // A change of the EQ channel list redraws the curves of the outputs now in that list.
        connect(m_dm, &DataManager::eqChannelChanged, this, &eqwin::syncDisplay);
        // The dotted look of an output that is off follows its on flag.
        connect(m_dm, &DataManager::outputEnableChanged, this, qOverload<>(&QWidget::update));
        // m_measurements is set only when a DataManager exists; paintEvent checks it before it
        // reads a measurement.
        m_measurements = m_dm->measurements();
        connect(m_measurements, &MeasurementStore::changed, this, qOverload<>(&QWidget::update));
        connect(m_measurements, &MeasurementStore::previewChanged, this, qOverload<>(&QWidget::update));
        // The sum follows the outputs' delay and polarity (their bands and on flags repaint
        // the view already).
        m_sum = new SumPreview(m_dm, m_measurements, this);
        connect(m_sum, &SumPreview::shownChanged, this, qOverload<>(&QWidget::update));
        // Delay and polarity reach only the sum, so they cause a repaint only while the sum is
        // shown.
        auto sumInput = [this] {
            if (m_sum->isShown())
                update();
        };
        connect(m_dm, &DataManager::chnDelayChanged, this, sumInput);
        connect(m_dm, &DataManager::chnPhaseChanged, this, sumInput);
    }
}

eqwin::~eqwin() = default;

// The device's output count, or every channel when there is no device manager, kept within 0 ..
// kChannelCount: a negative count gives 0 and a count above the limit gives kChannelCount.
int eqwin::outputCount() const
{
    DevManager* manager = DevManager::existingInstance();
    const int n = manager ? manager->outputCount() : DataManager::kChannelCount;
    return std::clamp(n, 0, DataManager::kChannelCount);
}

// Bounds-checked lookup: any id outside the curve list gives nullptr, so callers can pass channel
// ids without checking them.
EQCurve* eqwin::curve(int index) const
{
    return index >= 0 && index < int(m_curves.size()) ? m_curves[index].get() : nullptr;
}

// Turns a handle from plot coordinates (y up, origin at originX/originY) into widget coordinates.
// With the origin at (40, 200), a handle at (100, 50) becomes (140, 150). A bad slot, or no
// current curve, gives a null point.
QPointF eqwin::handlePos(int slot) const
{
    if (!m_current || slot < 0 || slot >= EQSlot::Count)
        return {};
    const QPointF h = m_current->filter(slot).handle();
    return QPointF(m_geometry->originX + h.x(), m_geometry->originY - h.y());
}

// ---- slots ------------------------------------------------------------------------------------

void eqwin::doChnSelected(int ci)
{
    // Only the device's outputs are walked: each is current only if it is ci, and every one loses
    // its band selection.
    const int n = std::min(outputCount(), int(m_curves.size()));
    for (int i = 0; i < n; ++i) {
        m_curves[i]->setCurrent(i == ci);
        m_curves[i]->setSelectedBand(-1);
    }
    m_selectedBand = -1;
    m_currentChannel = ci;
    // An id without a curve still sets m_currentChannel but leaves m_current on the curve it was.
    if (EQCurve* c = curve(ci)) {
        m_current = c;
        m_current->recomputeAll();
    }
    update();
}

void eqwin::doSelectedChannelChanged(OutputChannel* pChn)
{
    // A null channel is ignored.
    if (pChn)
        doChnSelected(pChn->id());
}

void eqwin::doEqParamChanged()
{
    if (!m_current || !m_dm)
        return;
    // With no band being dragged the change may touch any band, so whole curves are redrawn;
    // during a drag only the dragged band of each output in the EQ channel list is marked, as
    // linked outputs change together.
    if (m_selectedBand == -1) {
        syncDisplay();
        return;
    }
    for (OutputChannel* c : m_dm->eqChannels()) {
        if (EQCurve* cv = curve(c->id()))
            cv->markBandDirty(m_selectedBand);
    }
}

void eqwin::syncDisplay()
{
    if (m_dm) {
        // Only the outputs in the EQ channel list are marked; their points are recomputed when
        // paintCurve calls recomputeDirty.
        for (OutputChannel* c : m_dm->eqChannels()) {
            if (EQCurve* cv = curve(c->id()))
                cv->markAllDirty();
        }
    }
    update();
}

void eqwin::allCurveInit()
{
    // Every curve, including those past the device's output count, so a device with more outputs
    // later finds them current.
    for (auto& c : m_curves)
        c->markAllDirty();
    update();
}

void eqwin::setVisibleCurve(QList<bool> curves)
{
    // A shorter list leaves the remaining curves as they were, and the extra entries of a longer
    // list are ignored.
    const int n = std::min(int(curves.size()), int(m_curves.size()));
    for (int i = 0; i < n; ++i)
        m_curves[i]->setVisible(curves.at(i));
    update();
}

// ---- geometry and painting --------------------------------------------------------------------

void eqwin::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const float w = float(width());
    const float h = float(height());
    // The plot takes 80% of the height, with 7 steps of 5 dB; the origin, the 0 dB line, lies
    // three steps below the top (3/7 = 0.42857143). For a 1000 x 500 widget: plotHeight 400,
    // originY = 50 + 171.43 = 221.43, pxPer5dB = 57.14, originX = 40, plotWidth = 920.
    m_geometry->plotHeight = h * 0.8f;
    m_geometry->originY = (h - m_geometry->plotHeight) * 0.5f + m_geometry->plotHeight * 0.42857143f;
    m_geometry->originX = w * 0.04f;
    m_geometry->plotWidth = w - 2.0f * m_geometry->originX;
    m_geometry->pxPer5dB = m_geometry->plotHeight / 7.0f;
    const int n = std::min(outputCount(), int(m_curves.size()));
    // The curves' points depend on the geometry just set, so the device's curves are resized at
    // once.
    for (int i = 0; i < n; ++i)
        m_curves[i]->resize();
    update();
}

void eqwin::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange)
        m_scaleKey.clear();  // the measurement legend is in the background image too
    QWidget::changeEvent(event);
}

void eqwin::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // Until a resize has set a positive width and scale, only the styled background is drawn.
    if (m_geometry->plotWidth <= 0.0f || m_geometry->pxPer5dB <= 0.0f) {
        QStyleOption opt;
        opt.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &opt, &painter, this);
        return;
    }

    // The selected output's measurement and its target change only when the user changes
    // them: they go into the background image with the scales.
    const int n = std::min(outputCount(), int(m_curves.size()));
    // The selected output's id when it lies within the device's outputs and has a measurement,
    // else -1.
    const int measured = m_current && m_measurements && m_current->channelId() < n
                                 && m_measurements->has(m_current->channelId())
                             ? m_current->channelId()
                             : -1;
    // This refreshes m_measKey, which enters the cache key below, so new measurement columns
    // rebuild the background.
    if (measured >= 0)
        updateMeasurementColumns(measured, m_geometry->gridSize());

    // The background and the scales depend only on the size, the look and the window
    // ratios: drawn once into an opaque image, then copied on every paint.
    const qreal dpr = devicePixelRatioF();
    // Any change of size, pixel ratio, window ratios, font family, style sheet or measurement
    // columns gives a new key and a new image. With no measurement the last part is empty, so an
    // old m_measKey does not force rebuilds.
    const QString key = QStringLiteral("%1x%2@%3/%4/%5/%6/%7|%8")
                            .arg(width()).arg(height()).arg(dpr)
                            .arg(AppMetrics::ratioX()).arg(AppMetrics::ratioMin())
                            .arg(AppMetrics::applicationFont().family(), styleSheet(),
                                 measured >= 0 ? m_measKey : QString());
    if (key != m_scaleKey) {
        // The image is sized in device pixels and filled with the window colour before the style
        // draws on it.
        m_scaleLayer = QImage(size() * dpr, QImage::Format_RGB32);
        m_scaleLayer.setDevicePixelRatio(dpr);
        m_scaleLayer.fill(palette().color(QPalette::Window));
        QPainter layer(&m_scaleLayer);
        QStyleOption opt;
        opt.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &opt, &layer, this);
        // Scales and measurement lines are drawn in plot coordinates, with the origin at the 0 dB
        // line.
        layer.translate(m_geometry->originX, m_geometry->originY);
        paintScales(layer);
        if (measured >= 0)
            paintMeasurementBackground(layer, *m_curves[size_t(measured)]);
        m_scaleKey = key;
    }
    painter.drawImage(0, 0, m_scaleLayer);
    painter.translate(m_geometry->originX, m_geometry->originY);

    QFont font = AppMetrics::applicationFont();
    font.setPixelSize(8);
    painter.setFont(font);
    // The selected curve is drawn first, so the other visible curves are drawn over it.
    if (m_current && m_current->isVisible() && m_current->channelId() < n)
        paintCurve(painter, *m_current);
    for (int i = 0; i < n; ++i) {
        EQCurve& c = *m_curves[i];
        if (&c != m_current && c.isVisible())
            paintCurve(painter, c);
    }
    // The prediction and the sum come last, on top of every curve.
    if (measured >= 0)
        paintPrediction(painter, *m_current);
    if (m_sum && m_sum->isShown())
        paintSum(painter, n);
}

void eqwin::paintSum(QPainter& painter, int n)
{
    // The sum is worked out at every second column and drawn through the columns between:
    // half the work on every drag step, and a phase that turns slowly against a pixel.
    const int points = m_geometry->gridSize();
    const EQGrid& grid = m_geometry->grid(points);
    // Sum points at the even columns: a grid of 7 columns gives 4 frequencies, at columns 0, 2, 4
    // and 6.
    const size_t half = size_t(grid.size + 1) / 2;
    // The frequency list is rebuilt only when its length or last frequency no longer matches the
    // grid, so an unchanged grid passes the same vector each time.
    if (m_sumFreq.size() != half || (half > 0 && m_sumFreq.back() != double(grid.freq[2 * (half - 1)]))) {
        m_sumFreq.resize(half);
        for (size_t k = 0; k < half; ++k)
            m_sumFreq[k] = grid.freq[2 * k];
    }
    QList<int> shown;
    // Only the visible curves among the device's outputs go into the sum.
    for (int i = 0; i < n; ++i) {
        if (m_curves[size_t(i)]->isVisible())
            shown.append(i);
    }
    m_sum->update(m_sumFreq, shown);
    // Nothing is drawn until the preview reports a finished sum.
    if (m_sum->state() != SumPreview::Ready)
        return;
    const EQSum& sum = m_sum->sum();
    // One scale for all: the selected output's, when it is in the sum, else the first one's.
    const QList<int>& ids = m_sum->outputs();
    const int ref = ids.contains(m_currentChannel) ? m_currentChannel : ids.front();
    // Every line is moved by the reference output's normalisation minus its shift, so all of them
    // share one dB scale.
    const float offset = float(m_measurements->normalisation(ref) - m_measurements->shift(ref));
    // m sum points cover 2m - 1 columns: 4 points give 7 columns, never more than the grid holds.
    const int count = std::min(points, 2 * int(sum.sumDb().size()) - 1);
    // An even column reads its own point; an odd one takes the mean of the two points around it,
    // so column 3 is (level[1] + level[2]) / 2.
    auto column = [&](const std::vector<double>& level, int i) {
        const size_t k = size_t(i) / 2;
        const double db = (i % 2 == 0) ? level[k] : 0.5 * (level[k] + level[k + 1]);
        return m_geometry->dbToY(float(db) - offset);
    };
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int k = 0; k < sum.outputCount(); ++k) {
        const std::vector<double>& level = sum.outputDb(k);
        // Each output is drawn dashed, 3 pixels on and 3 off, in its own colour; the total is
        // drawn solid white below.
        paintColumns(painter, channelColor(sum.outputChannel(k)), 3, 3, false, [&](int i) { return column(level, i); },
                     count);
    }
    const std::vector<double>& total = sum.sumDb();
    paintColumns(painter, QColor(255, 255, 255), 0, 0, true, [&](int i) { return column(total, i); }, count);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void eqwin::updateMeasurementColumns(int chn, int n)
{
    // The columns are worked out again only when the measurement data, the channel, the column
    // count or the scaling change; an equal key returns at once.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6")
                            .arg(m_measurements->generation()).arg(chn).arg(n)
                            .arg(m_geometry->plotWidth).arg(m_geometry->pxPer5dB).arg(m_geometry->freqOffset);
    if (key == m_measKey)
        return;
    m_measKey = key;
    const EQGrid& grid = m_geometry->grid(n);
    const EQMeasurement* m = m_measurements->measurement(chn);
    const double mean = m_measurements->normalisation(chn);
    const EQTarget& target = m_measurements->target();
    // A preview is drawn only for the output it was made for.
    const auto* preview = m_measurements->previewChannel() == chn ? m_measurements->preview() : nullptr;
    // The output's shift is turned into pixels once and added to every column.
    const float shift = m_geometry->dbToY(float(m_measurements->shift(chn)));
    m_measPx.assign(size_t(n), 0.0f);
    m_targetPx.assign(size_t(n), 0.0f);
    // The preview and previous columns stay empty when there is none; paintMeasurementBackground
    // tests for emptiness to skip them.
    m_previewPx.assign(preview ? size_t(n) : 0, 0.0f);
    const EQMeasurement* before = m_measurements->previous(chn);
    // The earlier measurement is levelled by its own mean over the store's band, the current one
    // by the store's normalisation.
    const double beforeMean = before ? before->meanLevel(m_measurements->bandLow(), m_measurements->bandHigh()) : 0.0;
    m_previousPx.assign(before ? size_t(n) : 0, 0.0f);
    // A local source on the same channel supplies the crossover part of the preview.
    const OutputChannelBands source(m_dm ? m_dm->channel(chn) : nullptr);
    // Columns past the grid's size keep the 0 they were given.
    for (int i = 0; i < n && i < grid.size; ++i) {
        const double f = grid.freq[size_t(i)];
        m_measPx[size_t(i)] = m_geometry->dbToY(float(m->splAt(f) - mean)) + shift;
        m_targetPx[size_t(i)] = m_geometry->dbToY(float(target.levelAt(f))) + shift;
        if (before)
            m_previousPx[size_t(i)] = m_geometry->dbToY(float(before->splAt(f) - beforeMean)) + shift;
        if (preview) {
            // The preview is the measured column moved by the preview bands plus the crossovers,
            // in pixels.
            m_previewPx[size_t(i)] = m_measPx[size_t(i)]
                                     + m_geometry->dbToY(float(eqBandsDb(*preview, f) + eqCrossoverDb(source, f)));
        }
    }
}

// Draws one y value per pixel column x = i, mirrored to the painter's y-down. Values outside -20
// .. +15 dB are left out. With gap 0 the in-range points form solid polylines, broken at every
// point out of range. Otherwise the segment from i - 1 to i is drawn only when both ends are in
// range and (i - 1) mod (dash + gap) < dash: with dash 3 and gap 3, segments from columns 0, 1, 2
// are drawn, from 3, 4, 5 skipped, and from 6 on again.
void eqwin::paintColumns(QPainter& painter, const QColor& color, int dash, int gap, bool wide,
                         const std::function<float(int)>& yAt, int n)
{
    const float lo = m_geometry->dbToY(-20.0f);
    const float hi = m_geometry->dbToY(15.0f);
    painter.setPen(QPen(color, 1));
    // Member buffers, cleared rather than rebuilt, so each call reuses their storage.
    m_runBuffer.clear();
    m_segments.clear();
    auto flush = [&] {
        if (m_runBuffer.size() > 1)
            painter.drawPolyline(m_runBuffer.constData(), int(m_runBuffer.size()));
        m_runBuffer.clear();
    };
    float prev = 0.0f;
    bool prevIn = false;
    for (int i = 0; i < n; ++i) {
        const float y = yAt(i);
        const bool in = y >= lo && y <= hi;
        if (gap == 0) {
            if (in)
                m_runBuffer.append(QPointF(i, -y));
            else
                flush();
        } else if (in && prevIn && (i - 1) % (dash + gap) < dash) {
            m_segments.append(QLineF(i - 1, -prev, i, -y));
        }
        prev = y;
        prevIn = in;
    }
    flush();
    // With wide set the dashed segments are drawn a second time, one pixel lower.
    for (int pass = 0; pass < (wide ? 2 : 1); ++pass) {
        painter.translate(0, pass);
        if (!m_segments.isEmpty())
            painter.drawLines(m_segments.constData(), int(m_segments.size()));
        painter.translate(0, -pass);
    }
}

// Draws into the cached background, in this order: target (grey, dashed 6/4), earlier measurement
// (darker grey, 4/2), measured (lighter curve colour, solid) and Auto EQ preview (white, 2/3,
// doubled), each over the ones before.
void eqwin::paintMeasurementBackground(QPainter& painter, const EQCurve& curve)
{
    const int n = int(m_measPx.size());
    QColor light = QColor::fromRgba(curve.color()).lighter(160);
    light.setAlpha(200);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paintColumns(painter, QColor(200, 200, 200), 6, 4, false, [this](int i) { return m_targetPx[size_t(i)]; }, n);
    if (!m_previousPx.empty())
        paintColumns(painter, QColor(150, 150, 150), 4, 2, false, [this](int i) { return m_previousPx[size_t(i)]; }, n);
    paintColumns(painter, light, 0, 0, false, [this](int i) { return m_measPx[size_t(i)]; }, n);
    if (!m_previewPx.empty())
        paintColumns(painter, QColor(255, 255, 255), 2, 3, true, [this](int i) { return m_previewPx[size_t(i)]; }, n);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // What the lines are, in the plot's top left corner.
    const EQMeasurement* m = m_measurements->measurement(curve.channelId());
    QString legend = tr("Measured: %1   Target: %2").arg(m ? m->name : QString(), m_measurements->target().name());
    if (!m_previewPx.empty())
        legend += QStringLiteral("   ") + tr("Dotted: Auto EQ preview");
    if (const EQMeasurement* before = m_measurements->previous(curve.channelId()))
        legend += QStringLiteral("   ") + tr("Dashed grey: before (%1)").arg(before->name);
    painter.setFont(AppMetrics::font(10));
    painter.setPen(QColor(230, 230, 230));
    // The painter y of the +15 dB line, the top of the plot; the legend sits just under it.
    const float top = -m_geometry->dbToY(15.0f);
    painter.drawText(QRectF(m_geometry->freqOffset + 4, top + 2, m_geometry->plotWidth, 16),
                     Qt::AlignLeft | Qt::AlignTop, legend);
}

void eqwin::paintPrediction(QPainter& painter, EQCurve& curve)
{
    // The curve's points are brought up to date first, so the prediction follows the latest band
    // values.
    curve.recomputeDirty();
    const QList<QPoint>& total = curve.total();
    // Each column adds the curve's total EQ offset at that index to the measured level; with fewer
    // than 2 columns there is nothing to draw.
    const int n = std::min(int(total.size()), int(m_measPx.size()));
    if (n < 2)
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paintColumns(painter, QColor::fromRgba(curve.color()), 8, 4, true,
                 [&](int i) { return m_measPx[size_t(i)] + float(total[i].y()); }, n);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void eqwin::paintScales(QPainter& painter) const
{
    // Eight dB marks, i = 0 .. 7, at painter y = p * (i - 3), labelled 15 - 5i: +15 dB three steps
    // above the origin down to -20 dB four steps below it, with four small ticks inside each 5 dB
    // step.
    const float p = m_geometry->pxPer5dB;
    painter.setFont(AppMetrics::font(8));
    QPen pen(QColor(255, 255, 255), 1, Qt::SolidLine, Qt::SquareCap);
    painter.setPen(pen);

    const qreal rx = AppMetrics::ratioX();
    for (int i = 0; i <= 7; ++i) {
        const qreal y = qreal(p) * (i - 3);
        // The last mark also draws the frequency axis across the plot and the dB axis from the +15
        // dB line down to it.
        if (i == 7) {
            painter.drawLine(QPointF(0, y), QPointF(m_geometry->plotWidth, y));
            painter.drawLine(QPointF(-3, -3 * p), QPointF(-3, y));
        }
        painter.drawLine(QPointF(-3, y), QPointF(-13, y));
        if (i < 7) {
            for (int k = 1; k <= 4; ++k) {
                const qreal ty = y + qreal(p) * k / 5.0;
                painter.drawLine(QPointF(-3, ty), QPointF(-7, ty));
            }
        }
        const QRectF box(QPointF(-35 * rx, y - p / 5.0), QPointF(-15 * rx, y + p / 5.0));
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(15 - 5 * i) + QStringLiteral("dB"));
    }

    // Frequency ticks and labels at the GEQ frequencies, under the -20 dB line.
    const qreal bottom = 4.0 * p;
    for (int f : DataManager::geqFrequencies()) {
        const qreal x = m_geometry->freqToX(float(f));
        painter.drawLine(QPointF(x, bottom), QPointF(x, bottom + 4));
        painter.drawText(QRectF(x - 60, bottom + 8, 120, 12), Qt::AlignCenter, QString::number(f, 'g', 6));
    }
}

void eqwin::paintCurve(QPainter& painter, EQCurve& curve)
{
    curve.recomputeDirty();
    const QColor color = QColor::fromRgba(curve.color());
    // Without a DataManager every output counts as on.
    const bool on = m_dm ? m_dm->isOutputEnabled(curve.channelId()) : true;
    // The selected output's curve is three pixels wide. A stroke that wide makes the
    // painter work out and fill an outline of the whole curve, several times the cost of
    // thin lines; five one-pixel lines, the centre one and one shifted a pixel to each
    // side, cover the same band and look the same. The dots of an output that is off keep
    // the proportions of a dotted line of that width.
    const bool thick = curve.isCurrent();
    QPen pen(color, 1, Qt::SolidLine);
    if (!on) {
        if (thick)
            pen.setDashPattern({3.0, 6.0});
        else
            pen.setStyle(Qt::DotLine);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    static const QPoint kThickOffsets[] = {QPoint(0, 0), QPoint(0, -1), QPoint(0, 1), QPoint(-1, 0), QPoint(1, 0)};
    const int passes = thick ? 5 : 1;

    // Plot y points up; the painter's y points down: each point is mirrored.
    const QList<QPoint>& total = curve.total();
    // Points at or below -20 dB break the line, so a curve that leaves the plot is not drawn along
    // its floor.
    const int floorY = int(m_geometry->dbToY(-20.0f));
    QList<QPoint> run;
    run.reserve(total.size());
    // Draws the gathered run once per pass, each pass shifted by one of the offsets; a run of one
    // point becomes a dot.
    auto flush = [&] {
        for (int k = 0; k < passes && !run.isEmpty(); ++k) {
            const QPoint shift = kThickOffsets[k];
            painter.translate(shift);
            if (run.size() > 1)
                painter.drawPolyline(run.constData(), int(run.size()));
            else
                painter.drawPoint(run.front());
            painter.translate(-shift);
        }
        run.clear();
    };
    for (const QPoint& pt : total) {
        if (pt.y() <= floorY) {
            flush();
            continue;
        }
        const QPoint p(pt.x(), -pt.y());
        // A point on the line through the two before it only lengthens the last segment:
        // the stroke is the same without it, and the stroker has fewer joins to work out.
        const qsizetype k = run.size();
        if (k >= 2) {
            const QPoint a = run.at(k - 2);
            const QPoint b = run.at(k - 1);
            // Cross product zero means p lies on the line through a and b; a positive dot product
            // means it goes on in the same direction. For a = (0,0), b = (1,1), p = (2,2): cross =
            // 1 - 1 = 0 and dot = 2, so b is replaced by p. A point that turns back (dot < 0) is
            // kept, so sharp spikes stay. 64-bit products keep large coordinates from overflowing.
            const qint64 cross = qint64(b.x() - a.x()) * (p.y() - b.y()) - qint64(b.y() - a.y()) * (p.x() - b.x());
            const qint64 dot = qint64(b.x() - a.x()) * (p.x() - b.x()) + qint64(b.y() - a.y()) * (p.y() - b.y());
            if (cross == 0 && dot > 0) {
                run[k - 1] = p;
                continue;
            }
        }
        run.append(p);
    }
    flush();

    // Only the selected output shows its handles.
    if (curve.isCurrent())
        paintHandles(painter, curve);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void eqwin::paintHandles(QPainter& painter, EQCurve& curve)
{
    const QColor color = QColor::fromRgba(curve.color());
    QColor fill = color;
    fill.setAlpha(166);
    QPen outline(color, 1, Qt::SolidLine);
    const QPen textPen(QColor(255, 255, 255));
    const int selected = m_selectedBand;
    QRectF selectedRect;

    for (int slot = 0; slot < EQSlot::Count; ++slot) {
        const EQBandValues band = curve.filter(slot).values();
        // Slots whose enable value is below 0.001 or not finite (a NaN fails the >= test) have no
        // handle.
        if (!(band.enable >= 0.001) || !std::isfinite(band.enable))
            continue;
        // The handle rectangle in painter coordinates (y down).
        const QRectF plotRect = curve.handleRect(slot);
        // Plot rectangles have y up; the mirrored top is minus the plot bottom.
        const QRectF r(plotRect.left(), -plotRect.bottom(), plotRect.width(), plotRect.height());
        painter.setPen(outline);
        painter.setBrush(fill);
        // Crossover handles are plain squares, with no number or readout.
        if (EQSlot::isCrossover(slot)) {
            painter.drawRect(r);
            continue;
        }
        painter.drawEllipse(r);
        painter.setBrush(Qt::NoBrush);
        // The selected band shows its frequency, gain and Q above the handle, and its own response
        // as one point per grid column.
        if (slot == selected) {
            selectedRect = r;
            painter.setPen(textPen);
            const QRectF box(r.left(), r.top() - 5 - 4 * r.height(), 11 * r.width(), 4 * r.height());
            painter.drawText(box, Qt::AlignLeft | Qt::AlignBottom,
                             QStringLiteral("F:%1\nG:%2\nQ:%3")
                                 .arg(band.frequency)
                                 .arg(band.gain, 0, 'f', 1)
                                 .arg(band.q, 0, 'f', 1));
            // The band's own response, one point per grid column.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(color, 1));
            const std::vector<float>& response = curve.filter(slot).response();
            QList<QPointF> points;
            points.reserve(qsizetype(response.size()));
            for (size_t i = 0; i < response.size(); ++i)
                points.append(QPointF(qreal(i), -qreal(response[i])));
            painter.drawPoints(points.constData(), int(points.size()));
            painter.setRenderHint(QPainter::Antialiasing, true);
        } else {
            // The number centred in a box of the handle's size five pixels above it.
            painter.setPen(textPen);
            // The number texts are made on first use and kept, with caching asked for, so later
            // paints reuse their layout.
            if (m_bandNumbers.isEmpty()) {
                for (int n = 1; n <= EQSlot::BandCount; ++n) {
                    QStaticText t(QString::number(n));
                    t.setPerformanceHint(QStaticText::AggressiveCaching);
                    m_bandNumbers.append(t);
                }
            }
            const QStaticText& t = m_bandNumbers.at(slot);
            const QSizeF ts = t.size();
            const QRectF box(r.left(), r.top() - 5 - r.height(), r.width(), r.height());
            painter.drawStaticText(QPointF(box.center().x() - ts.width() / 2, box.center().y() - ts.height() / 2), t);
        }
    }
    // A selected band gets a ring three pixels outside its handle. A selected crossover slot never
    // sets selectedRect, as its pass ends at the square, so its ring comes from handleRect in the
    // branch below.
    if (selected >= 0 && selected < EQSlot::Count && !selectedRect.isNull()) {
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(selectedRect.adjusted(-3, -3, 3, 3));
    } else if (selected >= EQSlot::BandCount && selected < EQSlot::Count) {
        const QRectF plotRect = curve.handleRect(selected);
        const QRectF r(plotRect.left(), -plotRect.bottom(), plotRect.width(), plotRect.height());
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(r.adjusted(-3, -3, 3, 3));
    }
}

// ---- mouse ------------------------------------------------------------------------------------

void eqwin::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_current) {
        const QPoint pt = m_geometry->toPlot(event->position());
        // A miss gives a negative slot, which also clears the selection on the curve.
        m_selectedBand = m_current->hitTest(pt);
        m_current->setSelectedBand(m_selectedBand);
    }
    update();
}

void eqwin::mouseMoveEvent(QMouseEvent* event)
{
    // Only a move with the left button alone drags; with no left button held, a press-and-drag
    // selection is dropped.
    if (event->buttons() == Qt::LeftButton) {
        if (m_selectedBand >= 0 && m_current) {
            dragBand(*m_current, m_selectedBand, m_geometry->toPlot(event->position()));
            update();
        }
    } else if (!(event->buttons() & Qt::LeftButton)) {
        m_selectedBand = -1;
    }
}

void eqwin::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the release of the button that drags ends a drag: a right click after a wheel
    // must not move the wheeled band.
    if (event->button() != Qt::LeftButton || !m_current)
        return;
    // With the counter at 0, the last dragBand call meets 0 % kDragPeriod == 0 and always sends;
    // the second reset makes the next drag start a new period too.
    m_current->dragCounter() = 0;
    if (m_selectedBand >= 0)
        dragBand(*m_current, m_selectedBand, m_geometry->toPlot(event->position()));
    m_current->dragCounter() = 0;
    m_selectedBand = -1;
    m_current->setSelectedBand(-1);
    update();
}

void eqwin::wheelEvent(QWheelEvent* event)
{
    // The event is always accepted, so the wheel never scrolls a parent while over the plot.
    event->accept();
    if (!m_current || !m_dm)
        return;
    // The band under the cursor becomes the selected one; off every handle, the gathered angle is
    // dropped.
    const int slot = m_current->hitTest(m_geometry->toPlot(event->position()));
    m_selectedBand = slot;
    m_current->setSelectedBand(slot);
    if (slot < 0) {
        m_wheelRest = 0;
        m_wheelSlot = -1;
        update();
        return;
    }

    // High-resolution wheels and touch pads deliver a notch in many small events. The
    // angle is gathered per slot and acted on once per whole notch, in the wheel's
    // direction; a turn back starts a new gathering.
    QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // For example, deltas of 40, 40, 40 on one slot reach 120 and give one notch with 0 left; 60
    // then -30 starts again at -30. Integer division truncates toward zero, so the remainder keeps
    // the wheel's sign.
    if (slot != m_wheelSlot || (m_wheelRest > 0 && delta < 0) || (m_wheelRest < 0 && delta > 0))
        m_wheelRest = 0;
    m_wheelSlot = slot;
    m_wheelRest += delta;
    const int notches = m_wheelRest / kNotch;
    m_wheelRest -= notches * kNotch;
    if (notches == 0) {
        update();
        return;
    }

    const EQBandValues band = m_current->filter(slot).values();
    if (!EQSlot::isCrossover(slot)) {
        // Each notch moves Q by 0.1, kept within 0.1 .. 126.
        const double q = std::clamp(band.q + notches * 0.1, 0.1, 126.0);
        m_dm->setEQQValue(slot, q);
    } else {
        // Wheel down makes the slope steeper, wheel up flatter.
        const int code = std::clamp(int(band.enable) - notches, 1, 8);
        m_dm->setEQEnabled(slot, code);
    }
    m_current->markBandDirty(slot);
    update();
}

void eqwin::dragBand(EQCurve& curve, int slot, const QPoint& plotPoint)
{
    // Nothing is dragged without a DataManager or before the geometry has a usable width and
    // scale.
    if (!m_dm || m_geometry->plotWidth <= m_geometry->freqOffset || m_geometry->pxPer5dB <= 0.0f)
        return;
    curve.setSelectedBand(slot);
    const float f = m_geometry->xToFreq(float(plotPoint.x()));
    float g = m_geometry->yToDb(float(plotPoint.y()));
    // A crossover handle is only moved sideways; its level stays at -3 dB.
    if (EQSlot::isCrossover(slot))
        g = -3.0f;
    if (!std::isfinite(f) || !std::isfinite(g))
        return;

    const qint64 now = nowMs();
    // The first step, or one after a pause longer than kDragPauseMs, starts a new period. The time
    // is shared by every curve, so a switch of output does not count as a pause.
    if (g_lastDragMs < 0 || now - g_lastDragMs > kDragPauseMs)
        curve.dragCounter() = 0;
    g_lastDragMs = now;
    // Only every kDragPeriod-th step is sent to the device, starting with the first: with a period
    // of 4, steps 0, 4 and 8 send.
    const bool send = curve.dragCounter() % kDragPeriod == 0;
    ++curve.dragCounter();

    const EQBandValues band = curve.filter(slot).values();
    // Frequency is kept within 20 .. 20000 Hz and cut to a whole number; gain within DataManager's
    // EQ limits.
    const int freq = int(std::clamp(f, 20.0f, 20000.0f));
    const double gain = std::clamp(double(g), m_dm->eqGainMin(), m_dm->eqGainMax());
    // The slot's enable value and Q are kept as they are; a non-finite enable becomes 0, and the
    // clamp keeps the int conversion in range.
    const int enable = std::isfinite(band.enable) ? int(std::clamp(band.enable, -1.0e6, 1.0e6)) : 0;
    m_dm->setEQBand(curve.channelId(), slot, freq, gain, band.q, enable, send);
    curve.markBandDirty(slot);
}

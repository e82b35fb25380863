/*
 * Holds one EQBandFilter and one handle rectangle per slot for a single output, plus the summed
 * curve of all slots. Marking a slot dirty moves its handle at once but only queues the costly
 * response recompute; recomputeDirty() later recomputes the queued slots and then rebuilds the
 * total. recomputeAll() and resize() do the same work for every slot. rebuildTotal() and hitTest()
 * both read the enable value from the source, so a switched-off band neither adds to the curve nor
 * can be grabbed.
 */
#include "eq/eqcurve.h"

#include "eq/eqplotgeometry.h"

#include <algorithm>
#include <cmath>

EQCurve::EQCurve(int channelId, const EQBandSource* source, const EQPlotGeometry* geometry)
    : m_channelId(channelId), m_source(source), m_geometry(geometry ? geometry : &EQPlotGeometry::instance())
{
    for (int slot = 0; slot < EQSlot::Count; ++slot) {
        m_filters[slot] = std::make_unique<EQBandFilter>(slot, source, m_geometry);
        const qreal side = EQSlot::isCrossover(slot) ? 7.0 : 11.0;
        m_handleRects[slot] = QRectF(0.0, 0.0, side, side);
    }
}

void EQCurve::placeHandleRect(int slot)
{
    // moveCenter keeps the width and height, so the rectangle must already have its size from the
    // constructor or resize().
    m_handleRects[slot].moveCenter(m_filters[slot]->handle());
}

void EQCurve::markBandDirty(int slot)
{
    // Out-of-range slots, such as a -1 "no band", are ignored.
    if (slot < 0 || slot >= EQSlot::Count)
        return;
    m_filters[slot]->updateHandle();
    placeHandleRect(slot);
    // Each slot is queued only once, so a band moved many times between two paints is recomputed
    // once.
    if (!m_dirty.contains(slot))
        m_dirty.append(slot);
}

void EQCurve::markAllDirty()
{
    for (int slot = 0; slot < EQSlot::Count; ++slot)
        markBandDirty(slot);
}

void EQCurve::recomputeDirty()
{
    if (m_dirty.isEmpty())
        return;
    for (int slot : std::as_const(m_dirty))
        m_filters[slot]->recompute();
    m_dirty.clear();
    rebuildTotal();
}

void EQCurve::recomputeAll()
{
    for (int slot = 0; slot < EQSlot::Count; ++slot) {
        m_filters[slot]->updateHandle();
        m_filters[slot]->recompute();
        placeHandleRect(slot);
    }
    m_dirty.clear();
    rebuildTotal();
}

void EQCurve::resize()
{
    // rebuildTotal() takes its point count from m_total, so until this runs the total has no
    // points.
    const int n = m_geometry->gridSize();
    m_total.resize(n);
    for (int slot = 0; slot < EQSlot::Count; ++slot) {
        m_filters[slot]->resize(n);
        m_filters[slot]->updateHandle();
        const qreal side = EQSlot::isCrossover(slot) ? 7.0 : 11.0;
        m_handleRects[slot] = QRectF(0.0, 0.0, side, side);
        placeHandleRect(slot);
    }
    rebuildTotal();
}

void EQCurve::rebuildTotal()
{
    const int n = int(m_total.size());
    m_sum.assign(n, 0.0f);
    float* sum = m_sum.data();
    for (int slot = 0; slot < EQSlot::Count; ++slot) {
        const EQBandValues band = m_source ? m_source->eqBand(slot) : EQBandValues{};
        // Written as a negated comparison so that a NaN enable also counts as off.
        if (!(band.enable > 0.001) || !std::isfinite(band.enable))
            continue;
        if (!EQSlot::isCrossover(slot) && (band.type == EQ_APF1 || band.type == EQ_APF2))
            continue;
        const std::vector<float>& response = m_filters[slot]->response();
        // The shorter of the grid and the response is used, so a response of a different length is
        // never read past its end.
        const int m = std::min(n, int(response.size()));
        const float* r = response.data();
        for (int i = 0; i < m; ++i)
            sum[i] += r[i];
    }
    // Values from the amplifier or a file may be anything; keep the conversion defined.
    constexpr float kLimit = 1.0e7f;
    QPoint* out = m_total.data();
    for (int i = 0; i < n; ++i) {
        const float s = sum[i];
        // Converting a float outside int's range is undefined. NaN fails both comparisons and
        // becomes 0. For example, 3e8 gives 1e7 and -inf gives -1e7.
        const float clamped = s > -kLimit ? (s < kLimit ? s : kLimit) : (s <= -kLimit ? -kLimit : 0.0f);
        out[i] = QPoint(i, int(clamped));
    }
}

int EQCurve::hitTest(const QPointF& plotPoint) const
{
    // Where rectangles overlap, the lowest slot number wins.
    for (int slot = 0; slot < EQSlot::Count; ++slot) {
        if (!m_handleRects[slot].contains(plotPoint))
            continue;
        const EQBandValues band = m_source ? m_source->eqBand(slot) : EQBandValues{};
        if (band.enable > 0.001 && std::isfinite(band.enable))
            return slot;
    }
    return -1;
}

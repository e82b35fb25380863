#pragma once

#include "eq/eqbandfilter.h"
#include "eq/eqtypes.h"

#include <QList>
#include <QPoint>
#include <QRectF>

#include <array>
#include <memory>

class EQPlotGeometry;

// The response curve of one output: its 33 band filters, their handles and the summed total.
// The curve view owns one per output, marks slots dirty when band values change and calls
// recomputeDirty() before painting.
class EQCurve
{
public:
    // Drag events between two full refreshes while a band is dragged.
    static constexpr int kDragPeriod = 15;

    // geometry null: the shared EQPlotGeometry::instance().
    EQCurve(int channelId, const EQBandSource* source, const EQPlotGeometry* geometry = nullptr);

    int channelId() const { return m_channelId; }

    quint32 color() const { return m_color; } // 0xAARRGGBB
    void setColor(quint32 argb) { m_color = argb; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current) { m_current = current; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    int selectedBand() const { return m_selectedBand; }
    void setSelectedBand(int slot) { m_selectedBand = slot; }
    int& dragCounter() { return m_dragCounter; }

    const EQBandFilter& filter(int slot) const { return *m_filters[slot]; }
    // 11 x 11 for the EQ bands, 7 x 7 for the crossovers, centred on the handle (plot coordinates).
    const QRectF& handleRect(int slot) const { return m_handleRects[slot]; }
    // One point per grid index: (index, summed response in whole pixels).
    const QList<QPoint>& total() const { return m_total; }
    const QList<int>& dirtySlots() const { return m_dirty; }

    // The slot's handle is moved now; its response is recomputed with the next recomputeDirty().
    void markBandDirty(int slot);
    void markAllDirty();
    // Recomputes the dirty slots in list order, empties the list and rebuilds the total.
    // Nothing happens when no slot is dirty.
    void recomputeDirty();
    // Every slot: handle, response and handle rectangle; then the total.
    void recomputeAll();
    // After a geometry change: every response and the total get plotWidth points, every
    // handle is placed anew.
    void resize();
    // Sum of the responses of the enabled slots; all-pass bands (types 8 and 9) are left out.
    void rebuildTotal();
    // The first slot whose handle rectangle contains the plot point and whose enable value is
    // greater than 0.001; -1 when none.
    int hitTest(const QPointF& plotPoint) const;

private:
    void placeHandleRect(int slot);

    int m_channelId;
    const EQBandSource* m_source;
    const EQPlotGeometry* m_geometry;
    quint32 m_color = 0xFFFFFFFF;
    bool m_current = false;
    bool m_visible = true;
    int m_selectedBand = -1;
    int m_dragCounter = 0;
    std::array<std::unique_ptr<EQBandFilter>, EQSlot::Count> m_filters;
    std::array<QRectF, EQSlot::Count> m_handleRects;
    QList<QPoint> m_total;
    QList<int> m_dirty;
    std::vector<float> m_sum;
};

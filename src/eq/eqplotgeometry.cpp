/*
 * Converts frequency and gain to plot pixels and back, and caches a grid with one point per pixel
 * column, point i at xToFreq(i), rebuilt only when the point count or the axis geometry changes.
 */
#include "eq/eqplotgeometry.h"

#include <algorithm>
#include <cmath>

EQPlotGeometry& EQPlotGeometry::instance()
{
    static EQPlotGeometry geometry;
    return geometry;
}

float EQPlotGeometry::freqToX(float f) const
{
    f = std::clamp(f, 2.0f, 24000.0f);
    const float decades = (std::log10(f) - 1.0f) - (std::log10(20.0f) - 1.0f);
    // The span from freqOffset to plotWidth covers 28/9 decades, so plotWidth lies near 25.8 kHz;
    // the two minus-one terms cancel.
    return freqOffset + decades * (plotWidth - freqOffset) * 9.0f / 28.0f;
}

float EQPlotGeometry::xToFreq(float x) const
{
    const float exponent =
        std::log10(20.0f) + (x - freqOffset) * 28.0f / (9.0f * (plotWidth - freqOffset));
    return std::pow(10.0f, exponent);
}

float EQPlotGeometry::dbToY(float db) const
{
    return pxPer5dB * db / 5.0f;
}

float EQPlotGeometry::yToDb(float y) const
{
    return y * 5.0f / pxPer5dB;
}

QPoint EQPlotGeometry::toPlot(const QPointF& widgetPos) const
{
    // Truncates toward zero and flips y.
    return QPoint(int(std::trunc(widgetPos.x() - originX)),
                  int(std::trunc(-(widgetPos.y() - originY))));
}

int EQPlotGeometry::gridSize() const
{
    // Also catches a NaN width.
    if (!(plotWidth > 0.0f))
        return 0;
    return int(std::min(plotWidth, 1.0e7f));
}

const EQGrid& EQPlotGeometry::grid(int n) const
{
    n = std::max(n, 0);
    if (m_grid.size == n && m_gridWidth == plotWidth && m_gridOffset == freqOffset)
        return m_grid;
    m_grid.resize(n);
    for (int i = 0; i < n; ++i)
        m_grid.set(i, xToFreq(float(i)));
    m_gridWidth = plotWidth;
    m_gridOffset = freqOffset;
    return m_grid;
}

#pragma once

#include "eq/eqpeaking.h"

#include <QPoint>
#include <QPointF>

#include <vector>

// Per-grid-point values that do not depend on any band: the frequency of each pixel column
// and the sine and cosine of its normalised angle at both design sample rates.
using EQGrid = EQFrequencyGrid<float>;

// Maps frequency and gain to plot pixels. One instance is shared by every curve and the curve
// view (instance()); tests may build their own. Plot coordinates have their origin at
// (originX, originY), x to the right and y upward, 0 dB at y = 0.
class EQPlotGeometry
{
public:
    float originY = 0.0f;    // widget y of the 0 dB line
    float plotWidth = 0.0f;  // plot width in pixels; also the number of grid points
    float plotHeight = 0.0f; // plot height in pixels
    float originX = 0.0f;    // widget x of the plot origin
    float freqOffset = 9.0f; // plot x of 20 Hz, where the frequency axis starts
    float pxPer5dB = 0.0f;   // pixels per 5 dB

    static EQPlotGeometry& instance();

    // Frequency clamped to 2..24000 Hz, then placed on the 28/9-decade log axis.
    float freqToX(float f) const;
    // Inverse of freqToX, without clamping.
    float xToFreq(float x) const;
    float dbToY(float db) const;
    float yToDb(float y) const;
    // Widget pixel to plot point.
    QPoint toPlot(const QPointF& widgetPos) const;

    // Number of grid points: one per whole pixel of plot width (0 for a negative width).
    int gridSize() const;
    // The grid for n points at the current geometry; rebuilt only when n, plotWidth or
    // freqOffset changed since the last call.
    const EQGrid& grid(int n) const;

private:
    mutable EQGrid m_grid;
    mutable float m_gridWidth = -1.0f;
    mutable float m_gridOffset = -1.0f;
};

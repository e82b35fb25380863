#pragma once

#include <QFont>

// The process-wide look metrics every widget sizes itself with: the three window ratios
// (widths ratioX, heights ratioY, font pixel sizes ratioMin) and the application font.
// The application manager (SysManager) owns and changes them; until it does, the ratios are
// 1.0 and the font is the program's default, so widgets and dialogs also work without it
// (tests, tools).
namespace AppMetrics {

double ratioX();
double ratioY();
double ratioMin();

// Stores the three ratios; returns false (and changes nothing) when all three equal the
// stored ones. Non-finite or non-positive values are refused the same way.
bool setRatios(double x, double y, double min);

// The application font: family "微软雅黑", pixel size 14 unless set otherwise. The family
// is substituted by a CJK font the platform ships, so Chinese texts render on Linux.
QFont applicationFont();
void setApplicationFont(const QFont& font);

// A copy of the application font with pixel size trunc(designPixelSize * ratioMin), at
// least 1.
QFont font(int designPixelSize);

// trunc(design * ratio)
int sx(double design);
int sy(double design);
int smin(double design);

// Installs the font substitutions for the application font's family (idempotent).
void installFontSubstitutions();

} // namespace AppMetrics

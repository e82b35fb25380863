#pragma once

#include <QString>

// How delays are shown and typed: milliseconds, or the distance sound travels in that time
// (343 m/s: 1 ms = 34.3 cm = 13.5 inch). The amplifier always gets milliseconds; a value
// typed in a distance unit arrives as the nearest 0.01 ms. The choice lives in the settings
// store under "Setup/DelayUnit" ("ms", "cm" or "inch"; ms when missing or unknown).
namespace DelayUnit {

enum Unit { Ms = 0, Cm = 1, Inch = 2 };

constexpr double kCmPerMs = 34.3;
constexpr double kCmPerInch = 2.54;
constexpr double kMsStep = 0.01;

// Display units per millisecond.
double factor(int unit);
// The unit's text: "ms", "cm", "inch".
QString name(int unit);
int decimals(int unit);
double fromMs(double ms, int unit);
// The nearest representable delay (a multiple of 0.01 ms) of a displayed value.
double toMs(double shown, int unit);

int stored();
void store(int unit);

} // namespace DelayUnit

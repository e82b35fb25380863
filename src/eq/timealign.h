#pragma once

#include <vector>

// Delays that line the arrival of every speaker up at the listening position: the farthest
// speaker gets no delay, every nearer one waits for the sound of the farthest.
namespace TimeAlign {

constexpr double kMaxDelayMs = 15.0;
constexpr double kStepMs = 0.01;

// Speed of sound in air, m/s: 343 at 20 degrees C, proportional to the square root of the
// absolute temperature.
double speedOfSound(double celsius);

enum DistanceUnit { Metre = 0, Centimetre = 1, Inch = 2 };
double toMetres(double value, int unit);

struct Result {
    std::vector<double> delayMs; // per output; multiples of 0.01 ms within 0..15
    std::vector<bool> clamped;   // the exact delay lay beyond 15 ms
    bool ok = false;             // at least one distance was given
};

// distances: metres per output, a negative or non-finite value for an output without a
// distance. Outputs without one keep their current delay, unless they share a delay group
// (group per output, -1 for none) with an output that has one: then they move by the same
// amount as the first such member, as a group move does.
Result delaysFromDistances(const std::vector<double>& distances, double celsius,
                           const std::vector<double>& currentMs = {}, const std::vector<int>& groups = {});

} // namespace TimeAlign

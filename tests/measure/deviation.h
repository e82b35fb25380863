#pragma once

#include "eq/eqmeasurement.h"

#include <cmath>
#include <functional>
#include <vector>

// RMS about the mean of error(f) over the measurement's own points in [f1, f2]: how far a
// predicted response is from its target whatever the level the output's gain sets.
inline double rmsDeviation(const EQMeasurement& m, double f1, double f2, const std::function<double(double)>& error)
{
    std::vector<double> err;
    double mean = 0.0;
    for (double f : m.freq) {
        if (f < f1 || f > f2)
            continue;
        err.push_back(error(f));
        mean += err.back();
    }
    if (err.empty())
        return 0.0;
    mean /= double(err.size());
    double sum = 0.0;
    for (double e : err)
        sum += (e - mean) * (e - mean);
    return std::sqrt(sum / double(err.size()));
}

#pragma once

#include "eq/eqmeasurement.h"

#include <QString>

#include <vector>

// A frequency response as the sweep measures it: the level of the captured signal relative
// to the played one (0 dB = played back unchanged) and its phase, referenced to the impulse
// response's peak, on a 1/48-octave grid. It becomes the output's measurement through
// toEQMeasurement, the same type an imported file gives.
struct MeasuredResponse {
    std::vector<double> freq;     // Hz, rising
    std::vector<double> db;       // dB
    std::vector<double> phaseDeg; // degrees in (-180, 180]; empty when averaged over positions

    bool isEmpty() const { return freq.empty(); }
    int size() const { return int(freq.size()); }
};

// An angle in degrees brought into (-180, 180].
double wrapPhaseDegrees(double deg);

// The power average of the positions' responses: per frequency 10 log10 of the mean of
// 10^(dB / 10). The phases of different microphone positions do not describe one signal, so
// an average of two or more has none; one position is returned as it is. False, with *error
// set, when there is nothing to average or the grids differ.
bool averagePositions(const std::vector<MeasuredResponse>& positions, MeasuredResponse& out, QString* error);

// The response as the output's measurement, named for the view.
EQMeasurement toEQMeasurement(const MeasuredResponse& response, const QString& name);

#pragma once

#include "measure/measuredresponse.h"
#include "measure/sweep.h"

#include <QString>

#include <vector>

// Turns the recording of a played sweep into the path's impulse response and frequency
// response. The recording is deconvolved by the sweep (a regularised division of their
// spectra: outside the sweep's band, where the sweep has no energy, the response fades to
// nothing instead of amplifying noise); the impulse response's peak gives the delay from the
// start of playback to the start of the recording; a window around the peak (a short part
// before it, the room's decay after it, both ends tapered) is transformed again and read on a
// 1/48-octave grid from the sweep's start to its end frequency, the phase referenced to the
// peak. Pure computation: may run on any thread; a 2 s sweep takes some tens of milliseconds.
struct SweepAnalysisOptions {
    double windowBeforeMs = 10.0; // kept before the peak
    double windowAfterMs = 500.0; // kept after the peak
    int pointsPerOctave = 48;
};

struct SweepAnalysis {
    bool ok = false;
    QString error;              // for the user, when !ok
    MeasuredResponse response;
    int peakIndex = 0;          // sample of the recording at which the impulse response peaks
    double delaySeconds = 0.0;  // peakIndex / sample rate
    // The impulse response's peak above the noise floor in dB (the mean power of a stretch
    // of the deconvolved signal that holds neither the response nor its distortion products);
    // kNoNoise when that stretch is silent.
    double snrDb = 0.0;
    static constexpr double kNoNoise = 200.0;
    std::vector<double> impulse; // the windowed impulse response, peak at windowBeforeMs
};

// The recording must hold at least the sweep's length and at most captureSamples() plus
// 10 s; the played sweep must be generateSweep(settings).
SweepAnalysis analyseSweep(const SweepSettings& settings, const std::vector<float>& played,
                           const std::vector<float>& recorded, const SweepAnalysisOptions& options = {});

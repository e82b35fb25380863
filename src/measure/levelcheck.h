#pragma once

#include <QString>

#include <vector>

// The check before a sweep: a short recording of the room's noise (nothing played) and one
// of a test signal at the sweep's level. The signal must stand kMinMarginDb above the noise
// and the recording must not reach full scale; otherwise the verdict says what to change,
// in a text for the user ("Raise the volume: the signal is 42 dB above the noise").
struct LevelCheck {
    enum class Verdict { Ok, TooQuiet, Clipped };
    static constexpr double kMinMarginDb = 45.0;
    // A sample at or above this magnitude (of full scale 1.0) counts as clipped: a 16-bit
    // recording's largest value is 0.99997.
    static constexpr double kClipLevel = 0.999;
    static constexpr double kSilenceDbfs = -200.0;

    Verdict verdict = Verdict::TooQuiet;
    double noiseDbfs = kSilenceDbfs;  // RMS of the noise recording
    double signalDbfs = kSilenceDbfs; // RMS of the signal recording
    double peakDbfs = kSilenceDbfs;   // largest sample of the signal recording
    double marginDb = 0.0;            // signal above noise
    QString message;                  // empty when Ok

    bool ok() const { return verdict == Verdict::Ok; }
};

LevelCheck checkLevel(const std::vector<float>& noise, const std::vector<float>& signal);

#pragma once

#include <QString>

#include <vector>

namespace Measure {
inline constexpr double kPi = 3.14159265358979323846;
} // namespace Measure

// The test signal of a measurement: a logarithmic (exponential) sine sweep from startHz to
// endHz, played at a peak level the user sets, with a short fade in and out so the speaker
// gets no click. The sweep never exceeds its level: every sample is within
// 10^(levelDbfs / 20) of full scale (1.0).
//
//   SweepSettings s;               // 2 s, -20 dBFS, 20 Hz - 20 kHz at 48 kHz
//   s.lengthSeconds = 4;
//   QString error;
//   if (!s.isValid(&error)) ...
//   const std::vector<float> play = generateSweep(s);
struct SweepSettings {
    static constexpr int kSampleRate = 48000;
    static constexpr double kDefaultLevelDbfs = -20.0;
    static constexpr double kMinLevelDbfs = -60.0;
    static constexpr double kMaxLevelDbfs = 0.0;
    static constexpr double kMinLengthSeconds = 0.5;
    static constexpr double kMaxLengthSeconds = 8.0;
    static constexpr double kMinStartHz = 5.0;
    static constexpr double kFadeInSeconds = 0.05;
    static constexpr double kFadeOutSeconds = 0.01;
    // What is recorded after the sweep ends: the room's decay and the audio path's latency.
    static constexpr double kTailSeconds = 1.0;
    // The lengths offered to the user.
    static constexpr double kOfferedLengths[] = {1.0, 2.0, 4.0};

    int sampleRate = kSampleRate;
    double lengthSeconds = 2.0;
    double levelDbfs = kDefaultLevelDbfs; // peak level
    double startHz = 20.0;
    double endHz = 20000.0;

    // Length in samples of the sweep and of the recording that captures it with its tail.
    int sweepSamples() const;
    int captureSamples() const;
    // Linear peak amplitude (1.0 = full scale).
    double amplitude() const;
    // False, with *error set to a text for the user, when a value is out of its range: the
    // level within -60..0 dBFS, the length within 0.5..8 s, the sample rate 8..192 kHz,
    // 5 Hz <= start, start * 2 <= end <= half the sample rate.
    bool isValid(QString* error = nullptr) const;
};

// The sweep's samples; empty when the settings are not valid.
std::vector<float> generateSweep(const SweepSettings& settings);

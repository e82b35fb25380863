// Measures a sound output through a capture device with the tool's measurement classes and
// checks that the response is flat: run against a null output and its monitor, the path is
// a wire. Also reports how long the event loop was held up at most while measuring.
//   tavo_measure_loopback OUTPUT_ID INPUT_ID [POSITIONS]
// Exit 0: flat within the tolerance over the band; 1: not flat or the measurement failed;
// 2: the devices were not found.
#include "audio/measurementsession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
constexpr double kLow = 40.0;
constexpr double kHigh = 16000.0;
constexpr double kToleranceDb = 1.0;

QAudioDevice find(const QList<QAudioDevice>& list, const QByteArray& id)
{
    for (const QAudioDevice& d : list) {
        if (d.id() == id)
            return d;
    }
    return QAudioDevice();
}

void printIds(const char* what, const QList<QAudioDevice>& list)
{
    std::printf("%s:", what);
    for (const QAudioDevice& d : list)
        std::printf(" %s", d.id().constData());
    std::printf("\n");
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_ID INPUT_ID [POSITIONS]\n", argv[0]);
        return 2;
    }
    const AudioDevices devices = AudioDevices::list();
    const QAudioDevice out = find(devices.outputs, args[1].toUtf8());
    const QAudioDevice in = find(devices.inputs, args[2].toUtf8());
    if (out.isNull() || in.isNull()) {
        printIds("outputs", devices.outputs);
        printIds("inputs", devices.inputs);
        std::fprintf(stderr, "device not found\n");
        return 2;
    }
    SweepSettings settings;
    const int positions = args.size() > 3 ? args[3].toInt() : 2;
    MeasurementSession session(out, in, settings, positions, MicCalibration());

    // The longest gap between two ticks of a 5 ms timer while the session runs.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worstGap = 0;
    QTimer beat;
    beat.setInterval(5);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worstGap = std::max(worstGap, now - last);
        last = now;
    });

    int exitCode = 1;
    QObject::connect(&session, &MeasurementSession::positionFinished, [&](int position, bool ok, const QString& text) {
        std::printf("position %d: %s %s (round trip %.1f ms)\n", position, ok ? "ok" : "failed", qPrintable(text),
                    session.delaySeconds() * 1000.0);
        if (!ok) {
            app.exit(1);
            return;
        }
        if (!session.complete() && session.measured() < session.positions())
            QTimer::singleShot(0, &session, [&] { session.measureNext(); });
    });
    QObject::connect(&session, &MeasurementSession::completed, [&] {
        const MeasuredResponse& r = session.result();
        double lo = 1e9, hi = -1e9;
        int points = 0;
        for (int i = 0; i < r.size(); ++i) {
            if (r.freq[size_t(i)] < kLow || r.freq[size_t(i)] > kHigh)
                continue;
            lo = std::min(lo, r.db[size_t(i)]);
            hi = std::max(hi, r.db[size_t(i)]);
            ++points;
        }
        std::printf("level check: noise %.1f dBFS, signal %.1f dBFS, margin %.1f dB\n", session.levelCheck().noiseDbfs,
                    session.levelCheck().signalDbfs, session.levelCheck().marginDb);
        std::printf("response %g-%g Hz: %d points, %.2f .. %.2f dB (spread %.2f dB), snr %.1f dB\n", kLow, kHigh,
                    points, lo, hi, hi - lo, session.snrDb());
        std::printf("longest event-loop gap while measuring: %lld ms\n", static_cast<long long>(worstGap));
        const bool flat = points > 100 && hi - lo <= kToleranceDb && std::abs(hi) <= kToleranceDb * 3
                          && std::abs(lo) <= kToleranceDb * 3;
        std::printf("%s\n", flat ? "flat" : "NOT flat");
        exitCode = flat ? 0 : 1;
        app.exit(exitCode);
    });
    QTimer::singleShot(0, &session, [&] {
        clock.start();
        beat.start();
        session.measureNext();
    });
    const int rc = app.exec();
    return rc == 0 ? exitCode : rc;
}

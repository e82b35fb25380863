// The full 16x16 parameter image (16556 bytes, 414 chunk round trips) loaded through the
// transfer engine, the HID device wrapper and its reader and writer threads from the
// stand-in amplifier: with no reply latency (the engine's own cost per round trip) and
// with 1 ms per reply (how close the load stays to 414 x 1 ms).
#include "benchmain.h"

#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "usb/datatransfer.h"
#include "protocol/packet.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <algorithm>

namespace {

void loadImage(benchmark::State& state, qint64 latencyUs)
{
    StandinAmp amp(StandinConfig::for16x16());
    StandinBackend backend;
    backend.addAmp(&amp);
    HidBackend::install(&backend);
    amp.setLatencyUs(latencyUs);
    {
        HidDevicePtr dev(new HidDevice);
        if (!dev->open(0x2018, {0x0103})) {
            state.SkipWithError("stand-in did not open");
            HidBackend::install(nullptr);
            return;
        }
        DataTransfer engine;
        engine.setDevice(dev);
        QByteArray buf(16556, '\0');
        const QByteArray expected = amp.image();
        int failures = 0;
        for (auto _ : state) {
            if (!engine.readBlock(CmdReadParams, 16556, buf.data(), true, 5000) || buf != expected)
                ++failures;
            benchmark::DoNotOptimize(buf.data());
        }
        if (failures)
            state.SkipWithError("image load failed");
        state.counters["round_trips"] = 414;
        state.counters["per_round_trip"] =
            benchmark::Counter(414.0 * static_cast<double>(state.iterations()),
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        engine.setDevice(HidDevicePtr());
    }
    HidBackend::install(nullptr);
    backend.removeAmp(&amp);
}

// The engine alone on the GUI thread: packets go to a sink that answers each chunk with a
// queued reply, so one round trip is the engine's work plus one pass of the event loop,
// without any thread hand-over.
void BM_EngineRoundTripNoThreads(benchmark::State& state)
{
    DataTransfer engine;
    QByteArray image(16556, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i);
    engine.setPacketSink([&](const UCharBuffer& pk) {
        const quint32 off = Packet::word(pk, 4);
        const quint32 n = std::min<quint32>(10, 4139 - off);
        QByteArray payload(48, '\0');
        Packet::putWord(reinterpret_cast<uchar*>(payload.data()), off);
        Packet::putWord(reinterpret_cast<uchar*>(payload.data()) + 4, n);
        payload.replace(8, static_cast<int>(n) * 4, image.mid(static_cast<int>(off) * 4, static_cast<int>(n) * 4));
        UCharBuffer reply;
        Packet::build(Packet::command(pk), payload.constData(), 48, reply);
        QMetaObject::invokeMethod(&engine, [&engine, reply] { engine.doDataRecieved(reply, false, 0x0103); },
                                  Qt::QueuedConnection);
        return true;
    });
    QByteArray buf(16556, '\0');
    for (auto _ : state) {
        if (!engine.readBlock(CmdReadParams, 16556, buf.data(), true, 5000) || buf != image)
            state.SkipWithError("image load failed");
        benchmark::DoNotOptimize(buf.data());
    }
    state.counters["per_round_trip"] = benchmark::Counter(
        414.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ImageLoadZeroLatency(benchmark::State& state) { loadImage(state, 0); }
void BM_ImageLoad1msPerReply(benchmark::State& state) { loadImage(state, 1000); }

BENCHMARK(BM_EngineRoundTripNoThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ImageLoadZeroLatency)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ImageLoad1msPerReply)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

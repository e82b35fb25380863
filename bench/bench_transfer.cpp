// The full 16x16 parameter image (16556 bytes, 414 chunk round trips) loaded through the
// transfer engine, the HID device wrapper and its reader and writer threads from the
// stand-in amplifier: with no reply latency (the engine's own cost per round trip) and
// with 1 ms per reply (how close the load stays to 414 x 1 ms). And the sends a live write
// costs on a lossy link.
#include "benchmain.h"

#include "core/timing.h"

#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "usb/datatransfer.h"
#include "protocol/packet.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>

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

// Live writes of output records, one after another as edits go out, on a link that loses
// 2 % of the requests and 2 % of the replies at random (the stand-in's chaos): how many
// sends a write costs on average, resends after time-outs and after answers that may
// belong to an earlier send included. Answer waits are shortened twentyfold (a lost
// packet costs 50 ms instead of 1 s); the sends do not depend on it.
void BM_LiveWritesUnderRandomLoss(benchmark::State& state)
{
    constexpr int kWrites = 500;
    const double answerScale = Timing::answerScale();
    Timing::setAnswerScale(0.05);
    StandinAmp amp(StandinConfig::for16x16());
    StandinBackend backend;
    backend.addAmp(&amp);
    HidBackend::install(&backend);
    double sends = 0;
    double writes = 0;
    int failures = 0;
    {
        HidDevicePtr dev(new HidDevice);
        if (!dev->open(0x2018, {0x0103})) {
            state.SkipWithError("stand-in did not open");
        } else {
            DataTransfer engine;
            engine.setDevice(dev);
            quint32 seed = 1;
            for (auto _ : state) {
                StandinChaos chaos;
                chaos.seed = seed++;
                chaos.lostRequests = 20;
                chaos.lostReplies = 20;
                chaos.commandMask = 0xFFFFFFFFu;
                chaos.commandValue = CmdOutputChannel;
                amp.setChaos(chaos);
                const int before = amp.requestCount(CmdOutputChannel);
                for (int i = 0; i < kWrites; ++i) {
                    const float volume = -0.5f * float(i % 40);
                    quint32 rec[6] = {quint32(i % 16), 0, 0, 0, 1, 0};
                    std::memcpy(&rec[1], &volume, 4);
                    if (!engine.writeCmd(CmdOutputChannel, rec, 24, false, 1000))
                        ++failures;
                }
                sends += amp.requestCount(CmdOutputChannel) - before;
                writes += kWrites;
            }
            amp.setChaos(StandinChaos());
            engine.setDevice(HidDevicePtr());
        }
    }
    state.counters["sends_per_write"] = writes > 0 ? sends / writes : 0.0;
    state.counters["failed_writes"] = failures;
    HidBackend::install(nullptr);
    backend.removeAmp(&amp);
    Timing::setAnswerScale(answerScale);
}

void BM_ImageLoadZeroLatency(benchmark::State& state) { loadImage(state, 0); }
void BM_ImageLoad1msPerReply(benchmark::State& state) { loadImage(state, 1000); }

BENCHMARK(BM_EngineRoundTripNoThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ImageLoadZeroLatency)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ImageLoad1msPerReply)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LiveWritesUnderRandomLoss)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

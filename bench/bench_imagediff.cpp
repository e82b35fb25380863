// The command list between two parameter images that differ in 40 parameters (goal: at
// most 50 us), for both families.
#include "device/imagediff.h"

#include <benchmark/benchmark.h>

namespace {

// 40 parameters spread over channels, bands, mix and the device block.
QByteArray fortyEdits(ParamImage& img)
{
    const int outputs = img.layout().channels;
    int n = 0;
    // The counter n rises on every pass, so exactly 40 calls are made (i from 0 to 39), eight of
    // each of the five kinds.
    for (int i = 0; n < 40; ++i) {
        const int chn = i % outputs;
        switch (i % 5) {
        case 0: img.setChnVolume(chn, -1.5 - i, true); break;
        case 1: img.setEQBand(chn, i % 31, 100 + 10 * i, -3.0, 2.0, 1, true); break;
        case 2: img.setEQBand(chn, 31, 60 + i, -3.0, 0.7, 4, true); break;
        case 3: img.setInputVolume(chn, (chn + 1) % 8, -6.0 - i); break;
        case 4: img.setChnDelay(chn, 0.5 + i * 0.01); break;
        }
        ++n;
    }
    return img.bytes();
}

void diffForty(benchmark::State& state, const ImageLayout& layout)
{
    ParamImage img(layout);
    // Taken before fortyEdits, which edits img in place; calling it first would make both images
    // equal.
    const QByteArray from = img.bytes();
    const QByteArray to = fortyEdits(img);
    // The reach spans every channel and input the layout has.
    const ImageDiff::Reach reach{layout.channels, layout.maxInputs};
    qsizetype commands = 0;
    for (auto _ : state) {
        // Only the diff is timed; both images are built once, before the loop.
        auto list = ImageDiff::commands(layout, from, to, reach);
        commands = list.size();
        benchmark::DoNotOptimize(list);
    }
    // The list size from the last iteration; each iteration diffs the same pair of images.
    state.counters["commands"] = double(commands);
}

// The same forty edits on each family's layout.
void BM_Diff40_16x16(benchmark::State& s) { diffForty(s, ImageLayout::i16o16()); }
void BM_Diff40_8x12(benchmark::State& s) { diffForty(s, ImageLayout::i8o12()); }
BENCHMARK(BM_Diff40_16x16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Diff40_8x12)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

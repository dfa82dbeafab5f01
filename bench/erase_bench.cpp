// Mask stamping with progress reads on a 2048 x 2048 picture: the kept count
// (a stamp costs its brush area, a read is O(1)) against recounting the whole
// mask after every stamp, as a poll that reads pixels back would.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchRatio.h"
#include "engine/erase/EraseMask.h"

namespace {

constexpr int kSize = 2048;

// A picture with transparent margins and a hole, like a prop cut out of its
// background, so visibility matters in both ways of counting.
engine::EraseMask MakeMask() {
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(kSize) * kSize, 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool margin = x < 64 || y < 64 || x >= kSize - 64 || y >= kSize - 64;
            const int dx = x - kSize / 2, dy = y - kSize / 2;
            const bool hole = dx * dx + dy * dy < 200 * 200;
            if (margin || hole) alpha[static_cast<std::size_t>(y) * kSize + x] = 0;
        }
    return engine::EraseMask(kSize, kSize, alpha);
}

// The finger walks a zigzag over the picture; every other pass restores, so
// stamps keep changing pixels instead of erasing what is already gone.
struct Walk {
    float x = 100.0f, y = 100.0f, dx = 37.0f;
    int pass = 0;
    engine::EraseMask::Mode Next() {
        x += dx;
        if (x < 0.0f || x > kSize) {
            dx = -dx;
            y += 29.0f;
            if (y > kSize) {
                y = 0.0f;
                ++pass;
            }
        }
        return pass % 2 == 0 ? engine::EraseMask::Mode::Erase : engine::EraseMask::Mode::Restore;
    }
};

engine::EraseMask::Brush BrushFor(const benchmark::State& state) {
    return {.radius = static_cast<float>(state.range(0)), .hardness = 0.5f};
}

// One stamp a step, then the progress read through `read`: kept or recounted.
void StampThenRead(benchmark::State& state, double (engine::EraseMask::*read)() const) {
    engine::EraseMask mask = MakeMask();
    const auto brush = BrushFor(state);
    Walk walk;
    for (auto _ : state) {
        const auto mode = walk.Next();
        mask.Stamp(mode, walk.x, walk.y, brush);
        benchmark::DoNotOptimize((mask.*read)());
    }
}

void BM_StampKeptProgress(benchmark::State& state) {
    StampThenRead(state, &engine::EraseMask::Progress);
}

void BM_StampFullRecount(benchmark::State& state) {
    StampThenRead(state, &engine::EraseMask::RecountProgress);
}

// A fast drag of one frame: 300 mask pixels with stamps a quarter radius apart.
void BM_StrokeKeptProgress(benchmark::State& state) {
    engine::EraseMask mask = MakeMask();
    const auto brush = BrushFor(state);
    Walk walk;
    for (auto _ : state) {
        const float x0 = walk.x, y0 = walk.y;
        const auto mode = walk.Next();
        mask.Stroke(mode, x0, y0, x0 + 300.0f, y0 + 40.0f, brush);
        benchmark::DoNotOptimize(mask.Progress());
    }
}

BENCHMARK(BM_StampKeptProgress)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(BM_StampFullRecount)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(BM_StrokeKeptProgress)->Arg(32);

}  // namespace

// Radius 32 is a fingertip on a 2048 picture shown about as wide as a phone.
SCRUB_BENCH_MAIN({.what = "erase stamp+progress vs stamp+recount 2048x2048 r32",
                  .naive = "BM_StampFullRecount/32",
                  .ours = "BM_StampKeptProgress/32",
                  .goal = 300})

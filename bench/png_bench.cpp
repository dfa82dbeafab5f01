// A full-screen picture (540 x 960, one of the house-ad pictures the
// cross-promotion cache writes on a first run):
//  - encoding: our Fast effort against the Small one, zlib's default level
//    with every row filter tried, which is what the encoder did before. Both
//    write the same pixels; the counters give the file sizes;
//  - loading a picture in a run that draws no frame: the structure check
//    that stands in for decoding until the pixels are first used, against
//    the full decode.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/BenchRatio.h"
#include "engine/device/Png.h"

namespace {

const std::filesystem::path& PictureFile() {
    static const std::filesystem::path file =
        std::filesystem::path(SCRUB_GENERATED_CONTENT_DIR) / "pictures/house_sudsypups_portrait.png";
    return file;
}

const engine::Pixels& Picture() {
    static const engine::Pixels pixels = [] {
        std::string error;
        auto decoded = engine::Png::LoadFile(PictureFile(), &error);
        return decoded ? std::move(*decoded) : engine::Pixels{};
    }();
    return pixels;
}

const std::vector<uint8_t>& PictureBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(PictureFile(), std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

void Encode(benchmark::State& state, engine::Png::Effort effort) {
    const engine::Pixels& picture = Picture();
    if (picture.rgba.empty()) {
        state.SkipWithError("the house picture is not built");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = engine::Png::Encode(picture, effort).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_kB"] = static_cast<double>(bytes) / 1024.0;
}

void BM_PngEncodeSmall(benchmark::State& state) {
    Encode(state, engine::Png::Effort::Small);
}
void BM_PngEncodeFast(benchmark::State& state) {
    Encode(state, engine::Png::Effort::Fast);
}

void BM_PngDecode(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = PictureBytes();
    for (auto _ : state) {
        std::string error;
        auto pixels = engine::Png::Decode(bytes, &error);
        if (!pixels) {
            state.SkipWithError("the house picture does not decode");
            return;
        }
        benchmark::DoNotOptimize(pixels->rgba.data());
    }
}

void BM_PngCheck(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = PictureBytes();
    for (auto _ : state) {
        int width = 0, height = 0;
        std::string error;
        if (!engine::Png::Check(bytes, &width, &height, &error)) {
            state.SkipWithError("the house picture fails the check");
            return;
        }
        benchmark::DoNotOptimize(width);
    }
}

BENCHMARK(BM_PngEncodeSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncodeFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PngCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

SCRUB_BENCH_MAIN({.what = "PNG encode 540x960: fast effort vs small effort",
                  .naive = "BM_PngEncodeSmall",
                  .ours = "BM_PngEncodeFast",
                  .goal = 3},
                 {.what = "undrawn picture load 540x960: structure check vs decode",
                  .naive = "BM_PngDecode",
                  .ours = "BM_PngCheck",
                  .goal = 10})

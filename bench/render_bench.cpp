// Frame cost of the SDL renderer, offscreen (headless software renderer, the
// path screenshots take): a bare clear-and-present frame against a full one
// with a full-screen picture and 40 alpha-blended sprites, and the erase
// case where a full-screen texture changes a little every frame, uploaded
// whole (what a backend without dirty rectangles does) or by its dirty
// rectangle.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/BenchRatio.h"
#include "engine/backend/sdl/SdlDisplay.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/render/SpriteRenderer.h"

namespace {

std::shared_ptr<engine::Texture> Gradient(int w, int h) {
    auto t = std::make_shared<engine::Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = t->PixelAt(x, y);
            p[0] = static_cast<uint8_t>(x * 255 / std::max(w - 1, 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(h - 1, 1));
            p[2] = 160;
            p[3] = 255;
        }
    return t;
}

// A soft disc: transparent corners so blending has work to do.
std::shared_ptr<engine::Texture> Disc(int size, uint8_t r, uint8_t g, uint8_t b) {
    auto t = std::make_shared<engine::Texture>(size, size);
    const float c = (size - 1) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x - c, y - c) / c;
            uint8_t* p = t->PixelAt(x, y);
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = static_cast<uint8_t>(std::clamp(1.0f - d, 0.0f, 1.0f) * 255);
        }
    return t;
}

struct Scene {
    engine::test::TestWorld tw;
    engine::SdlDisplay display;
    engine::RenderList list;
    std::shared_ptr<engine::Texture> background;

    explicit Scene(bool full) {
        engine::Log::SetConsoleEnabled(false);
        display.Open({.headless = true});
        if (!full) return;
        background = Gradient(540, 960);
        auto* bg = tw->CreateGameObject("Background")->AddComponent<engine::SpriteRenderer>();
        bg->sprite = engine::Sprite::FromTexture(background);
        bg->sortingOrder = -1;
        std::shared_ptr<engine::Texture> discs[] = {Disc(96, 255, 80, 80), Disc(64, 80, 255, 120),
                                                    Disc(128, 90, 120, 255), Disc(48, 255, 230, 90)};
        for (int i = 0; i < 40; ++i) {
            auto* s =
                tw->CreateGameObject("Sprite" + std::to_string(i))->AddComponent<engine::SpriteRenderer>();
            s->sprite = engine::Sprite::FromTexture(discs[i % 4]);
            s->transform().localPosition = {static_cast<float>((i * 97) % 500 - 250),
                                            static_cast<float>((i * 173) % 900 - 450), 0};
            s->sortingOrder = i;
        }
    }
    void Frame() {
        list.Collect(tw.world());
        display.Render(list, engine::Camera::main(), {0.1f, 0.1f, 0.1f, 1});
        display.Present();
    }
};

void BM_ClearAndPresent(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond);

void BM_FullFrame(benchmark::State& state) {
    Scene scene(true);
    scene.Frame();  // first upload outside the timing
    for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);

// The background changes by a 32 x 32 stamp per frame (an erase stroke).
void EraseFrames(benchmark::State& state, bool wholeUpload) {
    Scene scene(true);
    scene.Frame();
    int i = 0;
    for (auto _ : state) {
        int x = (i * 37) % (540 - 32), y = (i * 53) % (960 - 32);
        ++i;
        for (int row = 0; row < 32; ++row) scene.background->PixelAt(x, y + row)[3] = 0;
        if (wholeUpload)
            scene.background->MarkAllDirty();
        else
            scene.background->MarkDirty(x, y, 32, 32);
        scene.Frame();
    }
}
void BM_EraseFrameWholeUpload(benchmark::State& state) {
    EraseFrames(state, true);
}
void BM_EraseFrameDirtyRect(benchmark::State& state) {
    EraseFrames(state, false);
}
BENCHMARK(BM_EraseFrameWholeUpload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraseFrameDirtyRect)->Unit(benchmark::kMillisecond);

}  // namespace

// The first ratio is a bare frame's cost over a full one's: 0.1 means the full
// frame costs at most ten bare frames.
SCRUB_BENCH_MAIN({.what = "clear-and-present frame / full frame (picture + 40 sprites)",
                  .naive = "BM_ClearAndPresent",
                  .ours = "BM_FullFrame",
                  .goal = 0.1},
                 {.what = "erase frame, whole-texture upload vs dirty-rect upload",
                  .naive = "BM_EraseFrameWholeUpload",
                  .ours = "BM_EraseFrameDirtyRect",
                  .goal = 1.15})

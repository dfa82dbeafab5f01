// One frame of a drag over a 1024 x 1024 erasable picture: a stroke of a
// fingertip brush, then the texture update. Ours composes only the rectangle
// the stroke changed (and the backend uploads only that); the naive way
// recomposes the whole picture every frame, as a full re-upload would.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchRatio.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/erase/ErasableSprite.h"

namespace {

constexpr int kSize = 1024;

struct Scene {
    engine::test::TestWorld tw;
    engine::ErasableSprite* card = nullptr;
    float x = -400, y = -400, dx = 60;
    bool restore = false;

    Scene() {
        auto texture = std::make_shared<engine::Texture>(kSize, kSize);
        texture->Fill({0.8f, 0.6f, 0.4f, 1});
        card = tw->CreateGameObject("Picture")->AddComponent<engine::ErasableSprite>();
        card->brushRadius = 24;
        card->SetSprite(engine::Sprite::FromTexture(texture, "picture"));
    }
    // The finger zigzags over the picture; every other sweep restores, so
    // strokes keep changing pixels.
    void Stroke() {
        float x0 = x, y0 = y;
        x += dx;
        if (x < -450 || x > 450) {
            dx = -dx;
            y += 40;
            if (y > 450) {
                y = -450;
                restore = !restore;
                card->mode = restore ? engine::ErasableSprite::BrushMode::Restore
                                     : engine::ErasableSprite::BrushMode::Erase;
            }
        }
        card->StrokeBetween({x0, y0}, {x, y});
    }
};

void BM_StrokeDirtyRectCompose(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.Stroke();
        s.card->Redraw();
        benchmark::DoNotOptimize(s.card->texture()->TakeDirty());
    }
}

void BM_StrokeFullCompose(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.Stroke();
        s.card->maskChanged = true;  // redraw everything
        s.card->Redraw();
        benchmark::DoNotOptimize(s.card->texture()->TakeDirty());
    }
}

// A frame of a run that draws nothing: the texture waits for a draw, so a
// stroke costs only its mask work; composing it every frame is the naive way
// (about a quarter of such a frame).
void BM_UndrawnStrokeComposedEachFrame(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.Stroke();
        s.card->Redraw();
    }
}

void BM_UndrawnStrokeComposedOnDraw(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.Stroke();
        benchmark::DoNotOptimize(s.card->mask()->MaskChanged());
    }
}

BENCHMARK(BM_StrokeDirtyRectCompose);
BENCHMARK(BM_StrokeFullCompose);
BENCHMARK(BM_UndrawnStrokeComposedEachFrame);
BENCHMARK(BM_UndrawnStrokeComposedOnDraw);

}  // namespace

SCRUB_BENCH_MAIN({.what = "erasable frame: dirty-rect compose vs full compose 1024x1024 r24",
                  .naive = "BM_StrokeFullCompose",
                  .ours = "BM_StrokeDirtyRectCompose",
                  .goal = 20},
                 {.what = "undrawn erasable frame: compose on draw vs compose every frame 1024x1024 r24",
                  .naive = "BM_UndrawnStrokeComposedEachFrame",
                  .ours = "BM_UndrawnStrokeComposedOnDraw",
                  .goal = 1.1})

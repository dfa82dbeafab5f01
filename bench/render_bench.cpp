// Frame cost of the SDL renderer, offscreen (headless software renderer, the
// path screenshots take): a bare clear-and-present frame against a full one
// with a full-screen picture and 40 alpha-blended sprites; the erase case
// where a full-screen texture changes a little every frame, uploaded whole
// (what a backend without dirty rectangles does) or by its dirty rectangle,
// the upload alone and in a frame SDL draws; and one table of the draws the
// game's frames are made of (BM_Draw/...).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchRatio.h"
#include "engine/backend/sdl/SdlDisplay.h"
#include "engine/backend/sdl/SoftwareBlend.h"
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

// The background changes by a 32 x 32 stamp per frame (an erase stroke),
// and the changed picture's SDL copy is brought up to date whole or by its
// dirty rectangle. That upload is what the two ways differ in, and what the
// CPU pays for an erase frame in a window, where the GPU draws. Offscreen
// the game uploads nothing at all (this picture is drawn straight from its
// pixels), and a whole frame drawn by SDL's software blitter here is mostly
// that blitter's work: the EraseFrame pair shows how little the upload is
// next to it, the EraseUpload pair gives the ratio.
struct Erasing {
    Scene scene{true};
    int i = 0;
    Erasing() {
        scene.display.renderer()->SetDirectBlending(false);  // SDL draws, and needs the copy
        scene.Frame();
    }
    void Stamp(bool wholeUpload) {
        int x = (i * 37) % (540 - 32), y = (i * 53) % (960 - 32);
        ++i;
        for (int row = 0; row < 32; ++row) scene.background->PixelAt(x, y + row)[3] = 0;
        if (wholeUpload)
            scene.background->MarkAllDirty();
        else
            scene.background->MarkDirty(x, y, 32, 32);
    }
};
void EraseFrames(benchmark::State& state, bool wholeUpload) {
    Erasing e;
    for (auto _ : state) {
        e.Stamp(wholeUpload);
        e.scene.Frame();
    }
}
void EraseUploads(benchmark::State& state, bool wholeUpload) {
    Erasing e;
    auto& copies = e.scene.display.renderer()->textures();
    for (auto _ : state) {
        e.Stamp(wholeUpload);
        benchmark::DoNotOptimize(copies.Get(e.scene.background));
    }
}
void BM_EraseFrameWholeUpload(benchmark::State& state) {
    EraseFrames(state, true);
}
void BM_EraseFrameDirtyRect(benchmark::State& state) {
    EraseFrames(state, false);
}
void BM_EraseUploadWhole(benchmark::State& state) {
    EraseUploads(state, true);
}
void BM_EraseUploadDirtyRect(benchmark::State& state) {
    EraseUploads(state, false);
}
BENCHMARK(BM_EraseFrameWholeUpload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraseFrameDirtyRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraseUploadWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EraseUploadDirtyRect)->Unit(benchmark::kMicrosecond);

// --- the draws of the game's frames, each alone on a cleared screen
enum class DrawCase { OpaqueFullScreen, AlphaFullScreen, Stretched8x8Alpha, TintedParticles, CachedText };

std::shared_ptr<engine::Texture> Solid(int w, int h, engine::Color c) {
    auto t = std::make_shared<engine::Texture>(w, h);
    t->Fill(c);
    return t;
}

engine::DrawItem ScreenQuad(std::shared_ptr<engine::Texture> texture, engine::Rect dest,
                            engine::Color color) {
    engine::DrawItem item;
    item.space = engine::DrawItem::Space::Screen;
    item.source = {0, 0, texture->width(), texture->height()};
    item.texture = std::move(texture);
    item.dest = dest;
    item.color = color;
    return item;
}

void BM_Draw(benchmark::State& state, DrawCase what) {
    engine::Log::SetConsoleEnabled(false);
    engine::SdlDisplay display;
    display.Open({.headless = true});
    engine::RenderList list;
    const engine::Rect full{0, 0, 540, 960};
    switch (what) {
        case DrawCase::OpaqueFullScreen:  // a background picture
            list.Add(ScreenQuad(Gradient(540, 960), full, {1, 1, 1, 1}));
            break;
        case DrawCase::AlphaFullScreen: {  // a picture with see-through parts over the screen
            auto t = Gradient(540, 960);
            for (int y = 0; y < 960; ++y)
                for (int x = 0; x < 540; ++x) t->PixelAt(x, y)[3] = static_cast<uint8_t>((x + y) % 256);
            list.Add(ScreenQuad(t, full, {1, 1, 1, 1}));
            break;
        }
        case DrawCase::Stretched8x8Alpha:  // the fade and the shade behind panels
            list.Add(ScreenQuad(Solid(8, 8, {0, 0, 0, 1}), full, {1, 1, 1, 0.6f}));
            break;
        case DrawCase::TintedParticles: {  // a burst of 60 tinted, fading, scaled particles
            auto disc = Disc(64, 255, 255, 255);
            for (int i = 0; i < 60; ++i) {
                float size = 24.0f + static_cast<float>(i % 5) * 12.0f;
                list.Add(ScreenQuad(
                    disc,
                    {static_cast<float>((i * 97) % 500), static_cast<float>((i * 173) % 900), size, size},
                    {1, 0.8f, 0.3f, 0.4f + static_cast<float>(i % 6) / 10.0f}));
            }
            break;
        }
        case DrawCase::CachedText:  // the level label and two button captions
            for (const char* line : {"Level 12", "Next", "Continue"}) {
                engine::DrawItem item;
                item.kind = engine::DrawItem::Kind::Text;
                item.space = engine::DrawItem::Space::Screen;
                item.text = line;
                item.fontSize = 40;
                item.bold = true;
                item.align = engine::DrawItem::Align::MiddleCenter;
                item.dest = {70, static_cast<float>(100 + list.size() * 200), 400, 80};
                item.color = {1, 1, 1, 1};
                list.Add(std::move(item));
            }
            break;
    }
    display.Render(list, nullptr, {0.1f, 0.1f, 0.1f, 1});  // first uploads outside the timing
    for (auto _ : state) {
        display.Render(list, nullptr, {0.1f, 0.1f, 0.1f, 1});
        display.Present();
    }
}
BENCHMARK_CAPTURE(BM_Draw, opaque_full_screen, DrawCase::OpaqueFullScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Draw, alpha_full_screen, DrawCase::AlphaFullScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Draw, stretched_8x8_alpha, DrawCase::Stretched8x8Alpha)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Draw, tinted_particles_60, DrawCase::TintedParticles)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Draw, cached_text_3_lines, DrawCase::CachedText)->Unit(benchmark::kMicrosecond);

// The blend loop alone, per instruction set: a 420 x 520 picture, mostly
// see-through with opaque and clear patches (the level's dirt layer), onto a
// frame-sized buffer.
void BM_BlendRows(benchmark::State& state, engine::BlendPath path) {
    if (!engine::SetBlendPath(path)) {
        state.SkipWithError("this processor lacks the instruction set");
        return;
    }
    auto picture = Disc(64, 200, 180, 120);
    auto dirt = std::make_shared<engine::Texture>(420, 520);
    for (int y = 0; y < 520; ++y)
        for (int x = 0; x < 420; ++x) {
            uint8_t* p = dirt->PixelAt(x, y);
            std::memcpy(p, picture->PixelAt(x % 64, y % 64), 4);
            p[3] = static_cast<uint8_t>(x < 30 || y < 30 ? 255 : x > 400 ? 0 : 60 + (x * y) % 150);
        }
    std::vector<uint32_t> frame(540 * 960, 0xFF336699u);
    for (auto _ : state) {
        engine::BlendRgbaOntoArgb(dirt->data(), 420, frame.data() + 200 * 540 + 60, 540, 420, 520);
        benchmark::DoNotOptimize(frame.data());
    }
    engine::ResetBlendPath();
}
BENCHMARK_CAPTURE(BM_BlendRows, sse2, engine::BlendPath::Sse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BlendRows, avx2, engine::BlendPath::Avx2)->Unit(benchmark::kMicrosecond);

}  // namespace

// The first ratio is a bare frame's cost over a full one's: 0.1 means the full
// frame costs at most ten bare frames.
SCRUB_BENCH_MAIN({.what = "clear-and-present frame / full frame (picture + 40 sprites)",
                  .naive = "BM_ClearAndPresent",
                  .ours = "BM_FullFrame",
                  .goal = 0.1},
                 {.what = "erase frame, whole-texture upload vs dirty-rect upload",
                  .naive = "BM_EraseUploadWhole",
                  .ours = "BM_EraseUploadDirtyRect",
                  .goal = 1.15},
                 {.what = "picture blend, sse2 vs avx2",
                  .naive = "BM_BlendRows/sse2",
                  .ours = "BM_BlendRows/avx2",
                  .goal = 1.3})

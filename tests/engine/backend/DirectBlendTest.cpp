// Blending pictures and filled rectangles straight into the software
// renderer's surface must leave the very bytes SDL's own blitter leaves:
// every frame is drawn twice, once each way, and compared whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/backend/sdl/SdlDisplay.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/data/Prefab.h"
#include "engine/erase/ErasableSprite.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"

namespace {

using engine::Color;
using engine::DrawItem;
using engine::Pixels;
using engine::SdlDisplay;

// Two offscreen displays, with and without drawing straight into the surface.
// A texture's changes are uploaded by whichever display draws it first, so a
// changed picture is compared against a fresh display of SDL's.
struct BothWays {
    SdlDisplay direct;
    std::unique_ptr<SdlDisplay> sdl;
    BothWays() {
        EXPECT_TRUE(direct.Open({.headless = true}));
        FreshSdl();
    }
    void FreshSdl() {
        sdl = std::make_unique<SdlDisplay>();
        EXPECT_TRUE(sdl->Open({.headless = true}));
        sdl->renderer()->SetDirectBlending(false);
    }
    std::pair<Pixels, Pixels> Draw(const engine::RenderList& list, const engine::Camera* camera = nullptr) {
        for (SdlDisplay* d : {&direct, sdl.get()}) d->Render(list, camera, {0.2f, 0.4f, 0.6f, 1});
        return {direct.ReadPixels(), sdl->ReadPixels()};
    }
};

void ExpectSameBytes(const std::pair<Pixels, Pixels>& frames) {
    const auto& [direct, sdl] = frames;
    ASSERT_EQ(direct.rgba.size(), sdl.rgba.size());
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < direct.rgba.size(); ++i)
        if (direct.rgba[i] != sdl.rgba[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "first at pixel " << first / 4 << " (x " << first / 4 % direct.width << ", y "
                             << first / 4 / direct.width << ")";
}

// Every alpha 0..255 along x, colours along y, a few runs fully clear or solid.
std::shared_ptr<engine::Texture> AlphaRamp(int w, int h) {
    auto t = std::make_shared<engine::Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = t->PixelAt(x, y);
            p[0] = static_cast<uint8_t>(x * 7 + y * 3);
            p[1] = static_cast<uint8_t>(255 - y * 5);
            p[2] = static_cast<uint8_t>(x * y);
            p[3] = y % 5 == 0 ? 0 : y % 5 == 1 ? 255 : static_cast<uint8_t>(x + y);
        }
    return t;
}

DrawItem Screen(std::shared_ptr<engine::Texture> t, engine::Rect dest, engine::RectInt source = {},
                Color color = {1, 1, 1, 1}) {
    DrawItem item;
    item.space = DrawItem::Space::Screen;
    if (t) item.source = source.Empty() ? engine::RectInt{0, 0, t->width(), t->height()} : source;
    item.texture = std::move(t);
    item.dest = dest;
    item.color = color;
    return item;
}

TEST(DirectBlend, LeavesTheBytesOfSdlsBlitter) {
    auto under = AlphaRamp(540, 960);  // a busy, partly see-through layer under everything
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 540; ++x) under->PixelAt(x, y)[3] = static_cast<uint8_t>(x % 3 ? 255 : y);
    auto ramp = AlphaRamp(259, 67);  // not a multiple of four: the row tails too
    engine::RenderList list;
    list.Add(Screen(under, {0, 0, 540, 960}));
    // Opaque: copied at its own size (whole and fractional pixels, over the
    // edge, a part, clipped); stretched or tinted, SDL's.
    auto solid = AlphaRamp(131, 45);
    for (int y = 0; y < solid->height(); ++y)
        for (int x = 0; x < solid->width(); ++x) solid->PixelAt(x, y)[3] = 255;
    list.Add(Screen(solid, {60, 200, 131, 45}));
    list.Add(Screen(solid, {5.5f, 250.3f, 131.6f, 45.2f}));
    list.Add(Screen(solid, {480, -10.5f, 131, 45}));
    list.Add(Screen(solid, {70, 260, 50, 20}, {7, 3, 50, 20}));
    DrawItem clippedSolid = Screen(solid, {200, 260, 131, 45});
    clippedSolid.clip = engine::Rect{210, 270, 40, 20};
    list.Add(std::move(clippedSolid));
    list.Add(Screen(solid, {350, 250, 90, 30}));
    list.Add(Screen(solid, {350, 290, 131, 45}, {}, {0.5f, 1, 1, 1}));
    // At its own size: whole and fractional pixels, over the edges, a part, clipped.
    list.Add(Screen(ramp, {100, 300, 259, 67}));
    list.Add(Screen(ramp, {10.5f, 100.7f, 259.4f, 67.2f}));
    list.Add(Screen(ramp, {-50.5f, -20.25f, 259, 67}));
    list.Add(Screen(ramp, {400, 920, 259, 67}));
    list.Add(Screen(ramp, {30, 600, 90, 40}, {13, 9, 90, 40}));
    DrawItem clipped = Screen(ramp, {200, 500, 259, 67});
    clipped.clip = engine::Rect{250, 510, 77, 31};
    list.Add(std::move(clipped));
    // Stretched down and up, at fractional places and sizes, a part of it,
    // tinted and faded like particles, and over the screen edge.
    list.Add(Screen(ramp, {300, 100, 200, 50}));
    list.Add(Screen(ramp, {20.6f, 700.3f, 300.8f, 120.5f}));
    list.Add(Screen(ramp, {300, 400, 60, 33}, {40, 10, 90, 40}));
    list.Add(Screen(ramp, {100, 800, 130, 90}, {}, {1, 0.8f, 0.3f, 0.7f}));
    list.Add(Screen(ramp, {150, 820, 64, 64}, {}, {1, 1, 1, 0.5f}));
    list.Add(Screen(ramp, {480, 200, 130, 50}));
    DrawItem clippedStretch = Screen(ramp, {300, 600, 130, 50});
    clippedStretch.clip = engine::Rect{280, 590, 200, 100};  // wholly inside its clip
    list.Add(std::move(clippedStretch));
    DrawItem cutStretch = Screen(ramp, {300, 500, 130, 50});
    cutStretch.clip = engine::Rect{320, 510, 50, 20};
    list.Add(std::move(cutStretch));
    // See-through filled rectangles: the shade, fractional and over the edges,
    // clipped, and a one-colour picture tinted (drawn as a fill too).
    list.Add(Screen(nullptr, {0, 0, 540, 960}, {}, {0, 0, 0, 0.6f}));
    list.Add(Screen(nullptr, {33.3f, 41.7f, 101.9f, 57.5f}, {}, {0.9f, 0.5f, 0.1f, 0.35f}));
    list.Add(Screen(nullptr, {-20.5f, 900.2f, 81, 90}, {}, {1, 1, 1, 0.01f}));
    DrawItem clippedFill = Screen(nullptr, {200, 200, 300, 300}, {}, {0.2f, 1, 0.4f, 0.99f});
    clippedFill.clip = engine::Rect{250, 230, 77, 31};
    list.Add(std::move(clippedFill));
    auto white = std::make_shared<engine::Texture>(8, 8);
    white->Fill({1, 1, 1, 0.5f});
    list.Add(Screen(white, {300, 50, 123, 45}, {}, {0.3f, 0.6f, 0.9f, 0.8f}));
    BothWays frames;
    ExpectSameBytes(frames.Draw(list));

    // The kept stretched copy and the pictures' copies follow their changes.
    for (int y = 0; y < ramp->height(); ++y)
        for (int x = 0; x < 100; ++x) ramp->PixelAt(x, y)[0] ^= 0x5a;
    ramp->MarkDirty(0, 0, 100, ramp->height());
    solid->PixelAt(3, 4)[1] ^= 0xff;
    solid->MarkDirty(3, 4, 1, 1);
    frames.FreshSdl();
    ExpectSameBytes(frames.Draw(list));
}

// A mostly opaque picture: see-through rounded corners, a soft edge, and a
// see-through window in some rows, so its rows' opaque runs differ.
std::shared_ptr<engine::Texture> Panel(int w, int h) {
    auto t = std::make_shared<engine::Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = t->PixelAt(x, y);
            p[0] = static_cast<uint8_t>(x * 3), p[1] = static_cast<uint8_t>(y * 5), p[2] = 90;
            const int cx = std::min(x, w - 1 - x), cy = std::min(y, h - 1 - y);
            const int corner = cx < 12 && cy < 12 ? (12 - cx) * (12 - cx) + (12 - cy) * (12 - cy) : 0;
            p[3] = corner > 144 ? 0 : cx == 0 || cy == 0 ? 128 : 255;
            if (y > h / 3 && y < h / 2 && x > w / 4 && x < w / 2)
                p[3] = static_cast<uint8_t>(x % 2 ? 0 : 200);
        }
    return t;
}

// What lies under a later opaque picture is not drawn; the frame is the same.
TEST(DirectBlend, PicturesUnderOpaqueOnesLeaveTheBytesOfSdlsBlitter) {
    auto under = AlphaRamp(540, 960);
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 540; ++x) under->PixelAt(x, y)[3] = static_cast<uint8_t>(x % 3 ? 255 : y);
    auto ramp = AlphaRamp(259, 67);
    auto panel = Panel(200, 150);
    auto solid = std::make_shared<engine::Texture>(100, 80);
    solid->Fill({0.3f, 0.7f, 0.2f, 1});
    for (int y = 0; y < 80; ++y) solid->PixelAt(y, y)[0] = static_cast<uint8_t>(y);  // not one colour
    engine::RenderList list;
    list.Add(Screen(under, {0, 0, 540, 960}));
    list.Add(Screen(ramp, {60, 300, 259, 67}));
    list.Add(Screen(ramp, {50, 250, 300, 100}));  // stretched: drawn whole under the panel
    list.Add(Screen(nullptr, {70, 260, 100, 100}, {}, {0.9f, 0.5f, 0.1f, 0.35f}));
    DrawItem text;
    text.kind = DrawItem::Kind::Text;
    text.space = DrawItem::Space::Screen;
    text.text = "Level 1";
    text.fontSize = 40;
    text.dest = {90, 300, 300, 60};
    text.color = {1, 1, 1, 1};
    list.Add(std::move(text));
    // Over all of that at fractional places: whole, a part of it, clipped,
    // over the screen's edges, tinted (then it covers nothing), and opaque.
    list.Add(Screen(panel, {80.5f, 280.3f, 200, 150}));
    DrawItem part = Screen(panel, {150, 320, 120, 100}, {60, 10, 120, 100});
    part.clip = engine::Rect{160, 330, 200, 200};
    list.Add(std::move(part));
    list.Add(Screen(panel, {-50, 880, 200, 150}));
    list.Add(Screen(panel, {420, -40, 200, 150}));
    list.Add(Screen(panel, {200, 600, 200, 150}, {}, {1, 1, 1, 0.9f}));
    list.Add(Screen(solid, {400.7f, 100.2f, 100, 80}));
    list.Add(Screen(solid, {230, 610, 100, 80}));  // over the faded panel
    BothWays frames;
    // The first frame draws everything; pictures are looked at from the next.
    for (int frame = 0; frame < 3; ++frame) ExpectSameBytes(frames.Draw(list));

    // Changed, the panel's old runs must not hide what now shows through it.
    for (int y = 20; y < 130; ++y)
        for (int x = 90; x < 110; ++x) panel->PixelAt(x, y)[3] = static_cast<uint8_t>(y);
    panel->MarkDirty(90, 20, 20, 110);
    for (int frame = 0; frame < 2; ++frame) {
        frames.FreshSdl();
        ExpectSameBytes(frames.Draw(list));
    }
}

// The real level-1 picture: the clean window, its dirt half wiped, the sponge, the UI.
TEST(DirectBlend, LeavesTheBytesOfALevelOneFrame) {
    engine::test::TestWorld tw;
    ASSERT_TRUE(tw->LoadBuild("build.json"));
    tw->LoadScene(1);
    tw.Frame();
    auto level = tw->assets().Load<engine::Prefab>("levels/level_1.json");
    ASSERT_TRUE(level);
    tw->Instantiate(*level);
    tw.Frames(2);
    auto* dirt = tw->FindObjectOfType<engine::ErasableSprite>();
    ASSERT_TRUE(dirt && dirt->hasRenderer());
    dirt->StrokeBetween({-200, 200}, {180, -120});
    dirt->StrokeBetween({180, -120}, {-150, -200});
    tw.Frame();
    ASSERT_GT(dirt->progress(), 0.02f);
    engine::RenderList list;
    list.Collect(tw.world());
    ExpectSameBytes(BothWays().Draw(list, engine::Camera::main()));
}

}  // namespace

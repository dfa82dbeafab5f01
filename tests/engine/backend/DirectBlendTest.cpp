// Blending pictures straight into the software renderer's surface must leave
// the very bytes SDL's own blitter leaves: every frame is drawn twice, once
// each way, and compared whole.
#include <gtest/gtest.h>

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

// Draws `list` offscreen with or without the direct blend.
Pixels DrawFrame(const engine::RenderList& list, const engine::Camera* camera, bool direct) {
    SdlDisplay display;
    EXPECT_TRUE(display.Open({.headless = true}));
    display.renderer()->SetDirectBlending(direct);
    display.Render(list, camera, {0.2f, 0.4f, 0.6f, 1});
    return display.ReadPixels();
}

void ExpectSameBytes(const Pixels& direct, const Pixels& sdl) {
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

DrawItem Screen(std::shared_ptr<engine::Texture> t, engine::Rect dest, engine::RectInt source = {}) {
    DrawItem item;
    item.space = DrawItem::Space::Screen;
    item.source = source.Empty() ? engine::RectInt{0, 0, t->width(), t->height()} : source;
    item.texture = std::move(t);
    item.dest = dest;
    item.color = {1, 1, 1, 1};
    return item;
}

TEST(DirectBlend, LeavesTheBytesOfSdlsBlitter) {
    auto under = AlphaRamp(540, 960);  // a busy, partly see-through layer under everything
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 540; ++x) under->PixelAt(x, y)[3] = static_cast<uint8_t>(x % 3 ? 255 : y);
    auto ramp = AlphaRamp(259, 67);  // not a multiple of four: the row tails too
    engine::RenderList list;
    list.Add(Screen(under, {0, 0, 540, 960}));
    list.Add(Screen(ramp, {100, 300, 259, 67}));
    list.Add(Screen(ramp, {-50, -20, 259, 67}));                 // off the bottom-left corner
    list.Add(Screen(ramp, {400, 920, 259, 67}));                 // off the top-right corner
    list.Add(Screen(ramp, {30, 600, 90, 40}, {13, 9, 90, 40}));  // a part of the picture
    DrawItem clipped = Screen(ramp, {200, 500, 259, 67});
    clipped.clip = engine::Rect{250, 510, 77, 31};
    list.Add(std::move(clipped));
    list.Add(Screen(ramp, {10.5f, 100, 259, 67}));  // half a pixel off: SDL's own path
    list.Add(Screen(ramp, {0, 0, 540, 960}));       // stretched: SDL's own path
    ExpectSameBytes(DrawFrame(list, nullptr, true), DrawFrame(list, nullptr, false));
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
    const engine::Camera* camera = engine::Camera::main();
    ExpectSameBytes(DrawFrame(list, camera, true), DrawFrame(list, camera, false));
}

}  // namespace

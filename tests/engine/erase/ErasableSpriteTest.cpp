/*
 * Drives a picture that is scrubbed away with the pointer and checks its mask, its progress and
 * the texture composed from both. Taps and drags are given in world units and converted to screen
 * points; the frames that follow turn them into brush marks, and the composed alpha follows the
 * mask. An unscaled picture is centred on its object with y pointing up while pixel rows count
 * downwards, so for an object at the origin world (x, y) is pixel (x + w/2, h/2 - y). Texture
 * checks after a mask change need a frame in between, and TakeDirty empties the changed area it
 * returns.
 */
#include <gtest/gtest.h>

#include "engine/backend/test/TestWorld.h"
#include "engine/data/Prefab.h"
#include "engine/erase/ErasableSprite.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

using engine::Color;
using engine::ErasableSprite;
using engine::RectInt;
using engine::Vec2;
using engine::Vec3;
using engine::test::TestWorld;

// An opaque picture, or with columns x < transparentLeft fully transparent.
std::shared_ptr<engine::Sprite> Picture(int w, int h, int transparentLeft = 0) {
    auto tex = std::make_shared<engine::Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = tex->PixelAt(x, y);
            // The three colour values differ, so swapped channels would show up. Transparent
            // columns keep the same colour and differ in alpha alone.
            p[0] = 200;
            p[1] = 100;
            p[2] = 50;
            p[3] = x < transparentLeft ? 0 : 255;
        }
    return engine::Sprite::FromTexture(tex, "picture");
}

struct EraseFixture : ::testing::Test {
    TestWorld tw;
    // Created through `tw`, so the world has to be declared first.
    engine::GameObject* object = tw->CreateGameObject("Picture");
    ErasableSprite* card = object->AddComponent<ErasableSprite>();

    EraseFixture() {
        card->brushRadius = 6;
        card->SetSprite(Picture(100, 60));
        tw.Frame();  // Start; the first composition is taken below
        // Discards the area of the first composition, so a test sees only the changes it makes
        // itself.
        card->texture()->TakeDirty();
    }
    static Vec2 Screen(Vec2 world) { return TestWorld::WorldToScreen({world.x, world.y, 0}); }
    void DragWorld(Vec2 from, Vec2 to, int frames) { tw.Drag(Screen(from), Screen(to), frames); }
    // Mask value at a picture pixel (quality 1).
    int MaskAt(int x, int y) const { return card->mask()->At(x, y); }
};

TEST_F(EraseFixture, FastDragAcrossThePictureErasesAGaplessStroke) {
    EXPECT_EQ(card->progress(), 0);
    // Marks placed only where the pointer is on each frame would reach 6 units around it and leave
    // wide gaps, so the stroke has to be filled in between frames. The drag starts and ends 10
    // units outside the picture, which covers both edges.
    DragWorld({-60, 0}, {60, 0}, 2);  // 60 units per frame, ten brush radii
    // A stroke of radius 6 covers about 12 of the 60 rows, near 0.2 of the picture; the bounds
    // leave room for the soft edge.
    EXPECT_GT(card->progress(), 0.1f);
    EXPECT_LT(card->progress(), 0.5f);
    for (int x = 0; x < 100; ++x) {
        SCOPED_TRACE(x);
        ASSERT_EQ(MaskAt(x, 30), engine::EraseMask::kErased);  // along the centre row
    }
    EXPECT_EQ(MaskAt(50, 5), engine::EraseMask::kIntact);  // well off the stroke
    // The composed picture shows the stroke as transparent, the rest as painted.
    EXPECT_EQ(card->texture()->PixelAt(50, 30)[3], 0);
    EXPECT_EQ(card->texture()->PixelAt(50, 5)[3], 255);
    EXPECT_EQ(card->texture()->PixelAt(50, 5)[0], 200);
    EXPECT_FALSE(card->stroking());
}

TEST_F(EraseFixture, NoBrushWithoutAHeldPointerOrWhileDisabled) {
    // The pointer moves over the picture without being pressed.
    tw.PointerMove(Screen({0, 0}));
    tw.Frames(3);
    EXPECT_EQ(card->progress(), 0);

    card->SetEnabled(false);
    DragWorld({-40, 0}, {40, 0}, 5);
    EXPECT_EQ(card->progress(), 0);

    // Disabled in the middle of a stroke: it ends there and does not resume.
    card->SetEnabled(true);
    tw.PointerDown(Screen({-40, 20}));
    tw.Frame();
    float afterPress = card->progress();
    EXPECT_GT(afterPress, 0);
    card->SetEnabled(false);
    card->SetEnabled(true);
    tw.PointerMove(Screen({40, 20}));
    // The pointer is still held and has crossed the picture, so a stroke that resumed would raise
    // the progress here.
    tw.Frame();
    EXPECT_EQ(card->progress(), afterPress);
    tw.PointerUp(Screen({40, 20}));
    tw.Frame();
}

TEST_F(EraseFixture, PressOnTheUserInterfaceStartsNoStroke) {
    auto* canvasObject = tw->CreateGameObject("Canvas");
    canvasObject->AddComponent<engine::Canvas>();
    auto* button = tw->CreateGameObject("Button", canvasObject);
    button->AddComponent<engine::RectTransform>()->sizeDelta = {40, 40};
    button->AddComponent<engine::Image>();
    // This drag leaves the button and ends over bare picture, yet erases nothing: where the press
    // lands decides, not where the pointer goes later.
    DragWorld({0, 0}, {45, 0}, 4);  // starts on the button at the screen centre
    EXPECT_EQ(card->progress(), 0);
    DragWorld({-45, 0}, {0, 0}, 4);  // starts beside it and ends over it
    EXPECT_GT(card->progress(), 0);
}

TEST_F(EraseFixture, BrushCentreComesThroughTheMainCamera) {
    auto* cam = tw->CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform.localPosition = {30, 0, -10};
    cam->AddComponent<engine::Camera>();
    tw.Tap({270, 480});  // screen centre: world (30, 0), picture pixel (80, 30)
    EXPECT_EQ(MaskAt(80, 30), engine::EraseMask::kErased);
    // Pixel (50, 30) is where the tap would land if the camera's offset of 30 were ignored.
    EXPECT_EQ(MaskAt(50, 30), engine::EraseMask::kIntact);
}

TEST_F(EraseFixture, RestoreModePaintsBack) {
    card->FillMask({1, 1, 1, 1});
    EXPECT_FLOAT_EQ(card->progress(), 1);
    card->mode = ErasableSprite::BrushMode::Restore;
    DragWorld({-60, 0}, {60, 0}, 6);
    float partly = card->progress();
    // The sweep restores a band of about a fifth of the rows, so progress falls from 1 to roughly
    // 0.8.
    EXPECT_LT(partly, 0.9f);
    EXPECT_EQ(MaskAt(50, 30), engine::EraseMask::kIntact);
    EXPECT_EQ(card->texture()->PixelAt(50, 30)[3], 255);

    // A brush larger than the picture brings all of it back.
    card->brushRadius = 200;
    card->brushHardness = 1;
    // The corners are about 58 units from the centre, well within the radius of 200, so one tap
    // reaches each pixel. Progress reads exactly 0 only if none is left partly erased.
    tw.Tap(Screen({0, 0}));
    EXPECT_FLOAT_EQ(card->progress(), 0);

    // Erasing what was restored takes it away again.
    card->mode = ErasableSprite::BrushMode::Erase;
    tw.Tap(Screen({0, 0}));
    EXPECT_FLOAT_EQ(card->progress(), 1);
}

TEST_F(EraseFixture, FillSetsTheWholeMaskAndTheFlagRedrawsEverything) {
    struct Case {
        Color fill;
        float progress;
        int alpha;
    };
    // The third fill has full colour but zero alpha and leaves the picture intact, so it is the
    // alpha that decides.
    for (Case c : {Case{{1, 1, 1, 1}, 1, 0}, Case{{0, 0, 0, 0}, 0, 255}, Case{{1, 1, 1, 0}, 0, 255}}) {
        SCOPED_TRACE(c.progress);
        card->FillMask(c.fill);
        card->maskChanged = true;
        // Progress follows the fill at once, before a frame has redrawn the texture.
        EXPECT_FLOAT_EQ(card->progress(), c.progress);
        tw.Frame();
        EXPECT_FALSE(card->maskChanged);
        EXPECT_EQ(card->texture()->TakeDirty(), (RectInt{0, 0, 100, 60}));
        EXPECT_EQ(card->texture()->PixelAt(0, 0)[3], c.alpha);
        // Together with pixel (0, 0) this checks opposite corners, so a redraw that stops short is
        // noticed.
        EXPECT_EQ(card->texture()->PixelAt(99, 59)[3], c.alpha);
    }
    // The flag alone redraws the whole picture.
    card->maskChanged = true;
    tw.Frame();
    EXPECT_EQ(card->texture()->TakeDirty(), (RectInt{0, 0, 100, 60}));
    tw.Frame();
    // The last TakeDirty emptied the area and dirty() only looks at it, so it stays empty if the
    // second frame redrew nothing.
    EXPECT_TRUE(card->texture()->dirty().Empty());  // nothing changed, nothing to upload
}

TEST_F(EraseFixture, DirtyRectCoversJustTheStroke) {
    DragWorld({-40, 20}, {-30, 20}, 3);  // picture pixels x 10..20, y 10, radius 6
    RectInt dirty = card->texture()->TakeDirty();
    ASSERT_FALSE(dirty.Empty());
    // The margin of 7 is the radius of 6 plus a pixel for rounding, so the area must stay within x
    // 3 to 27 and y 3 to 17.
    EXPECT_GE(dirty.x, 10 - 7);
    EXPECT_LE(dirty.x + dirty.w, 20 + 7);
    EXPECT_GE(dirty.y, 10 - 7);
    EXPECT_LE(dirty.y + dirty.h, 10 + 7);
    // Every erased pixel lies inside it.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            if (MaskAt(x, y) != engine::EraseMask::kIntact) {
                // The right and bottom edges are exclusive: x equal to dirty.x + dirty.w is
                // already outside.
                ASSERT_TRUE(x >= dirty.x && x < dirty.x + dirty.w && y >= dirty.y && y < dirty.y + dirty.h)
                    << x << "," << y;
            }
}

TEST(ErasableSpriteProgress, CountsVisiblePixelsOnly) {
    TestWorld tw;
    auto* card = tw->CreateGameObject("Half")->AddComponent<ErasableSprite>();
    card->SetSprite(Picture(40, 20, 20));  // left half transparent
    tw.Frame();
    // Scrub the transparent half (world x -20..0): nothing counts.
    card->brushRadius = 6;
    // Six strokes 4 units apart overlap at radius 6. They run over pixels 0 to 8 and reach about
    // 14, short of the visible half that starts at 20.
    for (float y = -10; y <= 10; y += 4)
        tw.Drag(TestWorld::WorldToScreen({-20, y, 0}), TestWorld::WorldToScreen({-12, y, 0}), 3);
    // The mask did change here, so the progress of 0 comes from leaving transparent pixels out of
    // the count.
    EXPECT_LT(card->mask()->At(5, 10), engine::EraseMask::kIntact);  // it was scrubbed
    EXPECT_EQ(card->progress(), 0);
    // The visible half alone reaches all of it.
    card->brushRadius = 40;
    card->brushHardness = 1;
    // The far corners of the visible half are about 14 units from this point, so one tap covers it
    // whole.
    tw.Tap(TestWorld::WorldToScreen({10, 0, 0}));
    EXPECT_FLOAT_EQ(card->progress(), 1);
}

TEST(ErasableSpriteProgress, APictureThatArrivesLateIsScrubbedFromItsOwnPixels) {
    // Shown clear until it arrives (the web page's downloads): nothing to scrub yet.
    TestWorld tw;
    auto clear = std::make_shared<engine::Texture>(40, 20);
    auto* card = tw->CreateGameObject("Late")->AddComponent<ErasableSprite>();
    // The card keeps using this same texture object, so it has to notice later that the pixels
    // inside it were replaced.
    card->SetSprite(engine::Sprite::FromTexture(clear, "late"));
    card->brushRadius = 40;
    card->brushHardness = 1;
    tw.Frame();
    tw.Tap(TestWorld::WorldToScreen({0, 0, 0}));
    // The tap covered the whole picture, but with no visible pixel there is nothing to count.
    EXPECT_EQ(card->progress(), 0);

    // Its pixels replaced whole: built again, the earlier strokes forgotten, and scrubbed.
    const auto arrived = Picture(40, 20, 20);
    std::copy(arrived->texture()->data(), arrived->texture()->data() + 40 * 20 * 4, clear->data());
    clear->MarkReplaced();
    tw.Frame();
    // Had the earlier tap stayed in the mask, the visible half would already count as scrubbed and
    // this would read 1.
    EXPECT_EQ(card->progress(), 0);
    EXPECT_EQ(card->texture()->PixelAt(30, 10)[3], 255);  // composed from the new pixels
    tw.Tap(TestWorld::WorldToScreen({10, 0, 0}));
    EXPECT_FLOAT_EQ(card->progress(), 1);

    // Written to in place (a mark, not a replacement): the strokes stay.
    clear->MarkAllDirty();
    // MarkReplaced above reset the strokes; MarkAllDirty reports changed pixels and must leave the
    // mask alone.
    tw.Frame();
    EXPECT_FLOAT_EQ(card->progress(), 1);
}

TEST(ErasableSpriteMapping, ScaleMirrorAndQualityMapThePointerToTheRightPixels) {
    struct Case {
        const char* what;
        Vec3 scale;
        float quality;
        Vec2 world;      // where the pointer taps
        Vec2 maskPixel;  // what it must erase
        Vec2 untouched;  // what it must leave
    };
    // The pointer offset is divided by the scale before it becomes a pixel. At scale 2, world x 60
    // is 30 from the centre, so pixel 80; mirrored, -40 becomes 40, so pixel 90. At half quality
    // the mask is 50 by 30, and picture pixel (10, 10) is mask cell (5, 5). In the mirrored and
    // upside-down cases the untouched point is where the tap would land if the flip were ignored.
    const Case cases[] = {
        {"scaled twice", {2, 2, 1}, 1, {60, 0}, {80, 30}, {70, 30}},
        {"mirrored", {-1, 1, 1}, 1, {-40, 0}, {90, 30}, {10, 30}},
        {"upside down", {1, -1, 1}, 1, {0, 20}, {50, 50}, {50, 10}},
        {"half quality", {1, 1, 1}, 0.5f, {-40, 20}, {5, 5}, {45, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld tw;
        auto* g = tw->CreateGameObject("Picture");
        g->transform.localScale = c.scale;
        auto* card = g->AddComponent<ErasableSprite>();
        card->brushRadius = 4;
        card->quality = c.quality;
        card->SetSprite(Picture(100, 60));
        tw.Frame();
        tw.Tap(TestWorld::WorldToScreen({c.world.x, c.world.y, 0}));
        const auto* mask = card->mask();
        EXPECT_EQ(mask->At(int(c.maskPixel.x), int(c.maskPixel.y)), engine::EraseMask::kErased);
        EXPECT_EQ(mask->At(int(c.untouched.x), int(c.untouched.y)), engine::EraseMask::kIntact);
    }
}

TEST(ErasableSpriteRender, DrawsItsComposedTextureLikeASprite) {
    TestWorld tw;
    auto* g = tw->CreateGameObject("Picture");
    g->transform.localPosition = {10, 20, 0};
    auto* card = g->AddComponent<ErasableSprite>();
    card->sortingOrder = 4;
    card->color = {1, 1, 1, 0.5f};
    card->SetSprite(Picture(30, 10));
    engine::RenderList list;
    // No frame has run, so the card has to be drawable as soon as its sprite is set.
    list.Collect(tw.world());
    ASSERT_EQ(list.size(), 1u);
    const engine::DrawItem& item = list.items()[0];
    EXPECT_EQ(item.texture, card->texture());
    EXPECT_NE(item.texture, card->sprite->texture());
    // The rectangle starts at its lower corner: centre (10, 20) less half of 30 by 10 gives (-5,
    // 15).
    EXPECT_EQ(item.dest, (engine::Rect{-5, 15, 30, 10}));
    EXPECT_EQ(item.sortOrder, 4);
    EXPECT_EQ(item.color.a, 0.5f);
}

TEST(ErasableSpriteSetup, RendererExistsOnlyWithAPictureAndBadSettingsAreNamed) {
    TestWorld tw;
    auto* g = tw->CreateGameObject("Card");
    auto* card = g->AddComponent<ErasableSprite>();
    EXPECT_FALSE(card->hasRenderer());
    EXPECT_EQ(card->progress(), 0);
    // Without a picture there is no mask to fill, so the call throws, while reading the progress
    // gives 0.
    EXPECT_THROW(card->FillMask({1, 1, 1, 1}), engine::NullReferenceError);

    nlohmann::json obj = R"({"name": "Painting", "components": [{"type": "ErasableSprite", "fields": {
        "mode": "Restore", "brushRadius": -3, "brushHardness": 0.8, "brushSpacing": 0.5, "quality": 0.5,
        "startErased": true, "sortingOrder": 2, "color": [1, 1, 1, 1], "size": [50, 30]}}]})"_json;
    // The negative radius is the one bad field. It is logged with the object's path and replaced
    // by 24, and the other fields still apply.
    auto* painting = tw->Instantiate(engine::Prefab{"painting.json", "Painting", obj});
    ASSERT_NE(painting, nullptr);
    auto* restore = painting->GetComponent<ErasableSprite>();
    EXPECT_EQ(restore->mode, ErasableSprite::BrushMode::Restore);
    EXPECT_FALSE(restore->hasRenderer());  // no picture authored
    restore->SetSprite(Picture(20, 10));
    EXPECT_TRUE(restore->hasRenderer());
    // The picture is 20 wide and the quality 0.5, so the mask is 10 wide, built by SetSprite
    // without waiting for a frame.
    EXPECT_EQ(restore->mask()->Width(), 10);
    EXPECT_FLOAT_EQ(restore->progress(), 1);  // starts erased, to be restored
    EXPECT_FLOAT_EQ(restore->brushRadius, 24);
    EXPECT_TRUE(tw.log().ContainsError("ErasableSprite on '/Painting': brushRadius"));
    // The authored size wins over the picture's own 20 by 10.
    EXPECT_EQ(restore->drawnSize(), (Vec2{50, 30}));
}

}  // namespace

/*
 * Checks the mapping between screen pixels and world units, and which camera counts as the main
 * one. The expected numbers rest on a 540 by 960 screen with its origin at the bottom left.
 */
#include <gtest/gtest.h>

#include "engine/backend/test/TestWorld.h"
#include "engine/render/Camera.h"

namespace {

using engine::Camera;
using engine::Vec3;
using engine::test::TestWorld;

TEST(Camera, ScreenAndWorldConvertBothWays) {
    struct Case {
        const char* what;
        Vec3 cameraPos;
        float size;
        Vec3 screen, world;
    };
    // orthographicSize is half the height of the view: 480 shows 960 units, one to a pixel. At 960
    // a pixel covers two units, so screen x 540, which is 270 right of the centre, lands on world
    // x 540. The moved camera's row also shows z passing through unchanged.
    const Case cases[] = {
        {"centre", {0, 0, -10}, 480, {270, 480, 0}, {0, 0, 0}},
        {"bottom-left corner", {0, 0, -10}, 480, {0, 0, 0}, {-270, -480, 0}},
        {"top-right corner", {0, 0, -10}, 480, {540, 960, 0}, {270, 480, 0}},
        {"moved camera", {100, -40, -10}, 480, {270, 480, 5}, {100, -40, 5}},
        {"zoomed out twice", {0, 0, -10}, 960, {540, 480, 0}, {540, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld tw;
        auto* g = tw->CreateGameObject("Main Camera");
        g->transform.localPosition = c.cameraPos;
        auto* cam = g->AddComponent<Camera>();
        cam->orthographicSize = c.size;
        EXPECT_EQ(cam->ScreenToWorldPoint(c.screen), c.world);
        EXPECT_EQ(cam->WorldToScreenPoint(c.world), c.screen);
    }
}

TEST(Camera, MainPrefersTheTaggedActiveCamera) {
    TestWorld tw;
    EXPECT_EQ(Camera::main(), nullptr);
    // Without a camera the default view is the screen centred on the origin.
    EXPECT_EQ(Camera::ScreenToWorld(nullptr, {0, 960, 0}), (Vec3{-270, 480, 0}));
    auto* plain = tw->CreateGameObject("Other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), plain);
    auto* tagged = tw->CreateGameObject("Main")->AddComponent<Camera>();
    tagged->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), tagged);
    // Being tagged is not enough: an inactive camera gives way to the plain one.
    tagged->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), plain);
    engine::Bounds view = plain->ViewBounds();
    EXPECT_EQ(view.extents.x, 270);
    EXPECT_EQ(view.extents.y, 480);
}

}  // namespace

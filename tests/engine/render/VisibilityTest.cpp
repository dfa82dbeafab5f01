/*
 * Checks that a component is told when its sprite goes from seen to unseen, and that nothing is
 * reported otherwise. A fixture puts one sprite and a call-counting probe on the same object; the
 * tests move the sprite or a camera, step a frame so that visibility is judged anew, and read the
 * count. A sprite has to have been seen in an earlier frame before leaving counts, so the tests
 * run a frame before they move anything.
 */
#include <gtest/gtest.h>

#include "engine/backend/test/TestWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using engine::test::TestWorld;

struct InvisibleProbe : engine::Component {
    int calls = 0;
    bool destroySelf = false;
    void OnBecameInvisible() override {
        ++calls;
        // Destroys the object from within its own notification, while the engine is still
        // delivering it.
        if (destroySelf) engine::Destroy(gameObject());
    }
};

struct Fixture {
    TestWorld tw;
    engine::SpriteRenderer* renderer;
    InvisibleProbe* probe;
    Fixture(engine::Vec3 at) {
        auto* g = tw->CreateGameObject("Leaf");
        g->transform.localPosition = at;
        renderer = g->AddComponent<engine::SpriteRenderer>();
        // Reaches 10 units to each side: at x = 275 it spans 265 to 285 and still crosses the edge
        // at 270, at x = 300 it begins at 290 and is out.
        renderer->size = {20, 20};
        probe = g->AddComponent<InvisibleProbe>();
    }
};

TEST(Visibility, LeavingTheViewCallsOnBecameInvisibleOnce) {
    Fixture f({0, 0, 0});
    f.tw.Frame();
    EXPECT_EQ(f.probe->calls, 0);
    // Partly outside still counts as seen (the view's edge is x = 270).
    f.renderer->transform().localPosition = {275, 0, 0};
    f.tw.Frame();
    EXPECT_EQ(f.probe->calls, 0);
    f.renderer->transform().localPosition = {300, 0, 0};
    f.tw.Frame();
    EXPECT_EQ(f.probe->calls, 1);
    f.tw.Frames(3);
    EXPECT_EQ(f.probe->calls, 1);
    // Coming back and leaving again calls again.
    f.renderer->transform().localPosition = {0, 0, 0};
    f.tw.Frame();
    f.renderer->transform().localPosition = {0, -600, 0};
    f.tw.Frame();
    EXPECT_EQ(f.probe->calls, 2);
}

TEST(Visibility, NeverSeenObjectsAndTheCameraViewDecide) {
    Fixture f({1000, 0, 0});
    f.tw.Frames(2);
    EXPECT_EQ(f.probe->calls, 0);  // was never inside the view
    // A camera moved onto it sees it; moving the camera away makes it leave.
    auto* cam = f.tw->CreateGameObject("Cam")->AddComponent<engine::Camera>();
    cam->transform().localPosition = {1000, 0, -10};
    f.tw.Frame();
    cam->transform().localPosition = {0, 0, -10};
    f.tw.Frame();
    EXPECT_EQ(f.probe->calls, 1);
}

TEST(Visibility, AHandlerMayDestroyTheObject) {
    Fixture f({0, 0, 0});
    f.probe->destroySelf = true;
    // The fixture's raw pointers can't be used once the handler has run, so the destruction is
    // observed through a Ref, which turns false.
    engine::Ref<engine::GameObject> leaf(f.renderer->gameObject());
    f.tw.Frame();
    f.renderer->transform().localPosition = {0, 2000, 0};
    f.tw.Frame();
    f.tw.Frame();
    EXPECT_FALSE(leaf);
    EXPECT_FALSE(f.tw.log().ContainsError(""));
}

}  // namespace

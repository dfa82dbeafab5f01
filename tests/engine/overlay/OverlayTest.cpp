/*
 * Checks how overlay views share pointer input with the game and where they are drawn. A spy
 * system in the world's input phase counts what gets through to the game, while a counter in each
 * view's control shows what the view took. The tests play taps and drags over full-screen and
 * banner views and compare both sides. A view lasts only as long as the test holds its pointer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/backend/test/TestWorld.h"
#include "engine/overlay/Overlay.h"
#include "engine/render/RenderList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

using engine::Overlay;
using engine::OverlayView;
using engine::Rect;
using engine::Vec2;

// What the game's input systems saw, frame by frame.
struct GameInputSpy {
    int presses = 0, releases = 0, heldFrames = 0;
};

class OverlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Runs as an ordinary input system, so it sees only the input that the overlay lets
        // through.
        tw->AddSystem(engine::World::Phase::Input, "spy", [this](engine::World& w) {
            spy.presses += w.input().pressedThisFrame();
            spy.releases += w.input().releasedThisFrame();
            spy.heldFrames += w.input().held();
        });
    }
    // The caller must keep the returned pointer, since letting go of it removes the view. The
    // counter is held by address and has to outlive the view.
    std::shared_ptr<OverlayView> AddView(OverlayView::Kind kind, Rect rect, int* pressed = nullptr) {
        auto v = Overlay::Of(tw.world()).Create(kind, "V");
        v->rect = rect;
        engine::OverlayControl c;
        c.id = "close";
        // A 40 x 40 square in the corner at the view's origin. For a view at (0, 0) it contains
        // (10, 10) and (20, 20) but not (300, 300).
        c.rect = {rect.x, rect.y, 40, 40};
        c.onPress = [pressed] {
            if (pressed) ++*pressed;
        };
        v->controls.push_back(c);
        return v;
    }

    engine::test::TestWorld tw;
    GameInputSpy spy;
};

TEST_F(OverlayTest, FullScreenViewTakesEveryPointerEventAndItsControlFiresOnRelease) {
    int closes = 0;
    auto card = AddView(OverlayView::Kind::FullScreen, {0, 0, 540, 960}, &closes);

    tw.Tap({300, 500});  // not on the control
    tw.Tap({10, 10});    // on it
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(spy.presses, 0);
    EXPECT_EQ(spy.releases, 0);

    card.reset();  // its owner let go: gone from input at once
    tw.Tap({300, 500});
    EXPECT_EQ(spy.presses, 1);
    EXPECT_EQ(spy.releases, 1);
}

TEST_F(OverlayTest, ControlFiresOnlyWhenPressAndReleaseBothLandOnItAndItIsEnabled) {
    struct Case {
        const char* name;
        Vec2 down, up;
        bool enabled;
        int expected;
    };
    const Case cases[] = {
        {"press and release on it", {10, 10}, {20, 20}, true, 1},
        {"released elsewhere", {10, 10}, {300, 300}, true, 0},
        {"pressed elsewhere", {300, 300}, {10, 10}, true, 0},
        {"disabled", {10, 10}, {10, 10}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int closes = 0;
        // The card goes away at the end of each pass, before the counter it points to, and the
        // next case starts with a new one.
        auto card = AddView(OverlayView::Kind::FullScreen, {0, 0, 540, 960}, &closes);
        card->controls[0].enabled = c.enabled;
        tw.PointerDown(c.down);
        // Gives the press a frame of its own before the release arrives.
        tw.Frame();
        tw.PointerUp(c.up);
        tw.Frame();
        EXPECT_EQ(closes, c.expected);
    }
    EXPECT_EQ(spy.presses, 0);
}

TEST_F(OverlayTest, BannerTakesOnlyGesturesThatStartOnIt) {
    int clicks = 0;
    auto banner = AddView(OverlayView::Kind::Banner, {0, 0, 540, 84}, &clicks);

    tw.Tap({10, 10});  // on the banner
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(spy.presses, 0);

    tw.Tap({270, 480});  // above it: the game's
    EXPECT_EQ(spy.presses, 1);
    EXPECT_EQ(spy.releases, 1);

    // A drag that starts in the game and ends on the banner stays the game's.
    tw.Drag({270, 480}, {10, 10}, 5);
    EXPECT_EQ(spy.presses, 2);
    EXPECT_EQ(spy.releases, 2);
    EXPECT_EQ(clicks, 1);

    // A hidden banner takes nothing.
    banner->visible = false;
    tw.Tap({10, 10});
    EXPECT_EQ(spy.presses, 3);
}

TEST_F(OverlayTest, CardThatComesUpMidGestureTakesTheRestOfIt) {
    tw.PointerDown({270, 480});
    // Delivers the press to the game before the card exists.
    tw.Frame();
    auto card = AddView(OverlayView::Kind::FullScreen, {0, 0, 540, 960});
    const int heldBefore = spy.heldFrames;
    tw.Frames(3);
    tw.PointerUp({270, 480});
    tw.Frame();
    // The game saw the press but gets neither further held frames nor a release, so its input code
    // cannot count on a release for every press.
    EXPECT_EQ(spy.heldFrames, heldBefore);
    EXPECT_EQ(spy.releases, 0);
}

TEST_F(OverlayTest, ViewsAreDrawnAboveEveryCanvasAndAreNoSceneObjects) {
    engine::GameObject* canvasObject = tw->CreateGameObject("Canvas");
    canvasObject->AddComponent<engine::Canvas>()->sortingOrder = 100;
    engine::GameObject* panel = tw->CreateGameObject("Panel", canvasObject);
    panel->AddComponent<engine::RectTransform>();
    panel->AddComponent<engine::Image>();
    auto banner = AddView(OverlayView::Kind::Banner, {0, 0, 540, 84});
    auto card = AddView(OverlayView::Kind::FullScreen, {0, 0, 540, 960});
    card->name = "Card";
    // A colour of its own lets the loop below recognise the card's background among the draw
    // items.
    card->background = {0.5f, 0, 0, 1};

    engine::RenderList list;
    list.Collect(tw.world());
    ASSERT_FALSE(list.items().empty());
    // The card's background is drawn after every game item and after the banner.
    size_t cardAt = 0, panelAt = 0, bannerAt = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const engine::DrawItem& d = list.items()[i];
        if (d.sourceObject == panel) panelAt = i;
        if (d.color == card->background && d.dest == card->rect) cardAt = i;
        if (d.dest == banner->rect && d.color == banner->background) bannerAt = i;
    }
    EXPECT_LT(panelAt, bannerAt);
    EXPECT_LT(bannerAt, cardAt);
    for (engine::GameObject* root : tw->RootObjects()) EXPECT_NE(root->name, "Card");

    // A scene load leaves the overlay alone.
    tw->Destroy(canvasObject);
    tw.Frame();
    EXPECT_EQ(Overlay::Of(tw.world()).VisibleViews().size(), 2u);
    EXPECT_EQ(Overlay::Of(tw.world()).TopCapturing(), card);
}

}  // namespace

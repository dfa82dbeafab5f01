/*
 * Exercises the pointer-driven parts of a level with simulated input and time: dragged tools,
 * hints that appear after idle seconds, tap targets and two small components. DragTest sets up one
 * tool and a screen button; DragPanelTest and HintTest extend it with a pausing panel or a hint
 * handler. A typical test sends pointer events, runs a frame so the components react, then checks
 * positions, event counters and vibrations. Hints for tap steps are built without a tool by
 * MakeTapHint, which also begins the game, so the items must exist before it is called.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Assets/Script/BecameInvisible.h"
#include "Assets/Script/DragController.h"
#include "Assets/Script/IndicationHandler.h"
#include "Assets/Script/MouseDown.h"
#include "Assets/Script/PlayParticles.h"
#include "Assets/Script/UiPanel.h"
#include "ScreensFixture.h"
#include "engine/haptics/Haptics.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace {

using engine::HapticPreset;
using engine::Vec2;
using engine::Vec3;
using engine::test::TestWorld;

// A level with one tool and a button on the screens at the top-left corner.
class DragTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.canvas->AddComponent<engine::Canvas>();
        engine::GameObject* b = f.tw->CreateGameObject("UiButton", f.canvas);
        auto* rect = b->AddComponent<engine::RectTransform>();
        rect->anchorMin = rect->anchorMax = {0, 1};
        rect->pivot = {0, 1};
        rect->sizeDelta = {100, 100};
        b->AddComponent<engine::Image>();
        b->AddComponent<engine::Button>();
        // Starts at depth 5, so a drag shows in z as well: it brings the tool to 0, while an
        // ignored press leaves 5.
        tool = MakeTool("Tool", {100, 100, 5});
        f.Begin();
        f.game->gameState = GameState::Gameplay;
    }

    DragController* MakeTool(const std::string& name, Vec3 at) {
        engine::GameObject* g = f.tw->CreateGameObject(name);
        g->transform.localPosition = at;
        auto* d = g->AddComponent<DragController>();
        // Each tool made here adds to the same two counters, so one press with two tools raises
        // downs by 2.
        d->mouseDown.AddListener([this] { ++downs; });
        d->mouseUp.AddListener([this] { ++ups; });
        return d;
    }

    static Vec2 Screen(Vec3 world) { return TestWorld::WorldToScreen(world); }
    // A screen point, not a world one. y grows upward, so 910 is near the top, over UiButton.
    static constexpr Vec2 kOverButton{50, 910};

    ScreensFixture f;
    DragController* tool = nullptr;
    int downs = 0, ups = 0;
};

TEST_F(DragTest, PressOutsideTheScreensDragsTheToolUnderThePointerAtZeroDepth) {
    f.tw.PointerDown(Screen({-40, 60, 0}));
    f.tw.Frame();
    EXPECT_TRUE(tool->isDragging);
    EXPECT_TRUE(tool->GetDraggingCheck());
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ScreensFixture::Haptics(HapticPreset::MediumImpact), 1);
    EXPECT_EQ(tool->transform().position(), (Vec3{-40, 60, 0}));

    f.tw.PointerMove(Screen({30, -20, 0}));
    f.tw.Frame();
    EXPECT_EQ(tool->transform().position(), (Vec3{30, -20, 0}));
    EXPECT_EQ(downs, 1);

    f.tw.PointerUp(Screen({30, -20, 0}));
    f.tw.Frame();
    EXPECT_FALSE(tool->isDragging);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(ScreensFixture::Haptics(HapticPreset::MediumImpact), 2);

    // Idle again: the pointer moves, the tool stays.
    f.tw.PointerMove(Screen({0, 0, 0}));
    f.tw.Frame();
    EXPECT_EQ(tool->transform().position(), (Vec3{30, -20, 0}));
}

// The screens block the press but not the release. The release is counted without a drag having
// begun, so ups and the vibration count go to 1 while the tool stays put.
TEST_F(DragTest, PressOnAButtonStartsNoDragButItsReleaseStillCounts) {
    f.tw.PointerDown(kOverButton);
    f.tw.Frame();
    EXPECT_FALSE(tool->isDragging);
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(engine::Haptics::RequestCount(), 0u);
    f.tw.PointerUp(kOverButton);
    f.tw.Frame();
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(ScreensFixture::Haptics(HapticPreset::MediumImpact), 1);
    EXPECT_EQ(tool->transform().position(), (Vec3{100, 100, 5}));
}

TEST_F(DragTest, ALockedToolIgnoresPressAndRelease) {
    // isDragDone set to false is the lock. The forced isDragging shows that a locked tool also
    // drops a drag already running, within one frame.
    tool->isDragging = true;
    tool->isDragDone = false;
    f.tw.Frame();
    EXPECT_FALSE(tool->isDragging);
    f.tw.Tap(Screen({0, 0, 0}));
    f.tw.Frame();
    EXPECT_EQ(downs + ups, 0);
    EXPECT_EQ(engine::Haptics::RequestCount(), 0u);
    EXPECT_EQ(tool->transform().position(), (Vec3{100, 100, 5}));

    tool->EnableDragAfterToolInAnimation();
    EXPECT_TRUE(tool->isDragDone);
    f.tw.Tap(Screen({0, 0, 0}));
    f.tw.Frame();
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}

TEST_F(DragTest, APauseFreezesTheDragAndHidesItsRelease) {
    f.tw.PointerDown(Screen({0, 0, 0}));
    f.tw.Frame();
    ASSERT_TRUE(tool->isDragging);

    // Both the release at (50, 50) and the new press at (80, 80) happen in the pause, so the tool
    // keeps isDragging, stays at the origin, and neither counter moves.
    f.game->gameState = GameState::GamePause;
    f.tw.PointerMove(Screen({50, 50, 0}));
    f.tw.PointerUp(Screen({50, 50, 0}));
    f.tw.Frame();
    f.tw.PointerDown(Screen({80, 80, 0}));
    f.tw.Frame();
    EXPECT_TRUE(tool->isDragging);
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(tool->transform().position(), (Vec3{0, 0, 0}));

    // Back in play the running drag goes on until the next release.
    f.game->gameState = GameState::Gameplay;
    // The pointer has been held again since the press at (80, 80), so the kept drag resumes under
    // it without another mouseDown.
    f.tw.PointerMove(Screen({-60, 20, 0}));
    f.tw.Frame();
    EXPECT_EQ(tool->transform().position(), (Vec3{-60, 20, 0}));
    f.tw.PointerUp(Screen({-60, 20, 0}));
    f.tw.Frame();
    EXPECT_FALSE(tool->isDragging);
    EXPECT_EQ(ups, 1);
}

// A pausing panel over the level with its Close button in the middle of the
// screen, right above where the tool would jump to.
class DragPanelTest : public DragTest {
  protected:
    void SetUp() override {
        DragTest::SetUp();
        panel = f.tw->CreateGameObject("Panel", f.canvas);
        auto* rect = panel->AddComponent<engine::RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->sizeDelta = {0, 0};
        panel->AddComponent<engine::Image>();
        // Switched off before UiPanel is added: activating the panel pauses the game, which set-up
        // must not do.
        panel->SetActive(false);
        panel->AddComponent<UiPanel>();
        engine::GameObject* close = f.tw->CreateGameObject("Close", panel);
        auto* closeRect = close->AddComponent<engine::RectTransform>();
        closeRect->anchorMin = closeRect->anchorMax = {0.5f, 0.5f};
        closeRect->sizeDelta = {120, 120};
        close->AddComponent<engine::Image>();
        close->AddComponent<engine::Button>()->onClick.AddListener([this] { panel->SetActive(false); });
        f.tw.Frame();
    }
    engine::Vec2 OverClose() {
        return engine::RectTransform::ScreenRectOf(panel->transform.Find("Close")).center();
    }
    engine::GameObject* panel = nullptr;
};

TEST_F(DragPanelTest, ATapThatClosesAPanelNeverMovesTheTool) {
    struct Case {
        const char* name;
        bool dragBeforePanel;  // a drag runs when the panel comes up
        bool oneFrame;         // press and release in the same frame
    };
    for (const Case c : {Case{"tap in one frame", false, true}, Case{"tap over two frames", false, false},
                         Case{"tap in one frame, drag from before", true, true},
                         Case{"tap over two frames, drag from before", true, false}}) {
        SCOPED_TRACE(c.name);
        // All cases share one tool, so a position or drag left by the case before is undone first.
        tool->transform().SetPosition({100, 100, 5});
        tool->isDragging = false;
        if (c.dragBeforePanel) {
            f.tw.PointerDown(Screen({100, 100, 0}));
            f.tw.Frame();
            ASSERT_TRUE(tool->isDragging);
        }
        // Read after any drag has begun: (100, 100, 0) in the drag cases, as a drag sets the depth
        // to 0, and (100, 100, 5) in the others.
        const Vec3 before = tool->transform().position();
        panel->SetActive(true);
        ASSERT_EQ(f.game->gameState, GameState::GamePause);
        if (c.dragBeforePanel) {
            f.tw.PointerUp(Screen({100, 100, 0}));  // unseen during the pause
            f.tw.Frame();
        }
        // Close switches the panel off during this tap, which returns the game to Gameplay. From
        // then on the tool can react to input again, and it must not jump to the pointer over
        // Close.
        f.tw.PointerDown(OverClose());
        if (!c.oneFrame) f.tw.Frame();
        f.tw.PointerUp(OverClose());
        f.tw.Frame();
        EXPECT_FALSE(panel->activeSelf()) << "the tap closed the panel";
        EXPECT_EQ(f.game->gameState, GameState::Gameplay);
        EXPECT_EQ(tool->transform().position(), before);
        // In the drag cases the flag stays true through the pause; with the pointer up again it
        // has to be cleared, or the tool would stick to the pointer.
        EXPECT_FALSE(tool->isDragging);
    }
}

TEST_F(DragTest, EveryReleaseReachesEveryActiveTool) {
    DragController* second = MakeTool("Second", {-100, -100, 0});
    f.tw.Frame();
    // Leaves just the requests of the coming tap: two tools, each with a press and a release, make
    // 4.
    ScreensFixture::ClearHaptics();
    f.tw.Tap(Screen({0, 0, 0}));
    f.tw.Frame();
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, 2);
    EXPECT_EQ(ScreensFixture::Haptics(HapticPreset::MediumImpact), 4);
    // Both jumped under the pointer: each tool follows the finger on its own.
    EXPECT_EQ(second->transform().position(), tool->transform().position());
}

// --- hint

class HintTest : public DragTest {
  protected:
    void SetUp() override {
        DragTest::SetUp();
        // Left switched on here: the handler is what hides it, as the first hint test checks right
        // after set-up.
        hint = f.tw->CreateGameObject("Hint");
        // Fields first, as a load sets them: Awake runs when the object comes on.
        engine::GameObject* g = f.tw->CreateGameObject("HintHandler");
        g->SetActive(false);
        handler = g->AddComponent<IndicationHandler>();
        handler->dragController = tool;
        handler->indication = hint;
        g->SetActive(true);
        f.tw.Frame();  // the handler's first frame: t = 0 for the delays
    }
    engine::GameObject* hint = nullptr;
    IndicationHandler* handler = nullptr;
};

TEST_F(HintTest, ShownFourSecondsAfterTheFirstFrameWithoutADrag) {
    EXPECT_FALSE(hint->activeSelf());
    // The two steps bracket the 4 s delay, at 3.9 and 4.05 s, without depending on the exact
    // frame.
    f.tw.Advance(3.9);
    EXPECT_FALSE(hint->activeSelf());
    f.tw.Advance(0.15);
    EXPECT_TRUE(hint->activeSelf());
    // A drag hides it.
    f.tw.PointerDown(Screen({0, 0, 0}));
    f.tw.Frame();
    EXPECT_FALSE(hint->activeSelf());
}

TEST_F(HintTest, ADragRunningAtFourSecondsDefersTheHintToFourSecondsAfterRelease) {
    f.tw.Advance(3.0);
    f.tw.PointerDown(Screen({0, 0, 0}));
    f.tw.Frame();
    f.tw.Advance(1.5);  // past the first display: it found the tool busy
    EXPECT_FALSE(hint->activeSelf());
    f.tw.PointerUp(Screen({0, 0, 0}));
    f.tw.Frame();
    // About 4.5 s have passed already, so the wait is counted from the release: still hidden 3.9 s
    // after it, shown at 4.05 s.
    f.tw.Advance(3.9);
    EXPECT_FALSE(hint->activeSelf());
    f.tw.Advance(0.15);
    EXPECT_TRUE(hint->activeSelf());
}

TEST_F(HintTest, ADisplayThatFindsANewDragShowsNothing) {
    // The release of this tap starts a wait that ends near 4 s, about when the first display is
    // due. The press made at 3 s is still held at that time, so neither may show the hint.
    f.tw.Tap(Screen({0, 0, 0}));
    f.tw.Frame();
    f.tw.Advance(3.0);
    f.tw.PointerDown(Screen({10, 0, 0}));
    f.tw.Frame();
    f.tw.Advance(2.0);  // both the first display and the one after the release have passed
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_TRUE(tool->isDragging);
}

// A tap step's hint over `items`, set up as a load does, then the first frame.
engine::GameObject* MakeTapHint(ScreensFixture& f, const std::vector<MouseDown*>& items, Vec3 offset) {
    // No dragController is set, so the handler works from tapTargets alone.
    engine::GameObject* hint = f.tw->CreateGameObject("Hint");
    engine::GameObject* g = f.tw->CreateGameObject("TapHintHandler");
    g->SetActive(false);
    auto* handler = g->AddComponent<IndicationHandler>();
    handler->indication = hint;
    // The order counts: the hint points at the first entry that can still be tapped.
    for (MouseDown* item : items) handler->tapTargets.emplace_back(item);
    handler->tapHintOffset = offset;
    g->SetActive(true);
    // The game begins here, so a caller creates its items first and does not call Begin itself.
    f.Begin();
    return hint;
}

// A tap step's hint: no tool, two items. It waits for 4 seconds without a
// tap, stands over the first item that can still be tapped (fingertip
// offset), hides at each tap and waits 4 seconds again; with nothing left
// to tap it stays hidden.
TEST(TapHintTest, PointsAtTheNextItemAfterFourIdleSecondsAndStopsWhenAllAreTapped) {
    ScreensFixture f;
    std::vector<engine::BoxCollider2D*> colliders;
    std::vector<MouseDown*> items;
    for (float x : {-100.0f, 120.0f}) {
        engine::GameObject* g = f.tw->CreateGameObject("Item");
        g->transform.localPosition = {x, 50, 0};
        auto* collider = g->AddComponent<engine::BoxCollider2D>();
        collider->size = {40, 40};
        auto* tap = g->AddComponent<MouseDown>();
        // An item with its collider off no longer counts as tappable, which moves the hint on to
        // the next one.
        tap->mouseDown.AddListener([collider] { collider->SetEnabled(false); });  // as a dirt item does
        colliders.push_back(collider);
        items.push_back(tap);
    }
    engine::GameObject* hint = MakeTapHint(f, items, {11, -54, 0});

    auto tapItem = [&](int i) {
        Vec3 at = colliders[i]->bounds().center;
        f.tw.Tap(TestWorld::WorldToScreen(at));
    };
    f.tw.Advance(3.9);
    EXPECT_FALSE(hint->activeSelf());
    f.tw.Advance(0.15);
    ASSERT_TRUE(hint->activeSelf());
    EXPECT_EQ(hint->transform.position(), (Vec3{-100 + 11, 50 - 54, 0}));

    tapItem(0);
    EXPECT_FALSE(hint->activeSelf());
    // Checked 3.8 and then 4.1 s after the tap: the wait starts afresh with each tap.
    f.tw.Advance(3.8);
    EXPECT_FALSE(hint->activeSelf());
    f.tw.Advance(0.3);
    ASSERT_TRUE(hint->activeSelf());
    EXPECT_EQ(hint->transform.position(), (Vec3{120 + 11, 50 - 54, 0}));

    tapItem(1);
    f.tw.Advance(6.0);
    EXPECT_FALSE(hint->activeSelf()) << "nothing is left to tap";
}

// Shown over an item that walks (MovingDirt moves it frame by frame), the
// hand goes along with it, and stays put once the item is tapped and hidden.
TEST(TapHintTest, FollowsAnItemThatMoves) {
    ScreensFixture f;
    engine::GameObject* item = f.tw->CreateGameObject("Ant");
    item->transform.localPosition = {-100, 50, 0};
    auto* collider = item->AddComponent<engine::BoxCollider2D>();
    collider->size = {40, 40};
    auto* tap = item->AddComponent<MouseDown>();
    tap->mouseDown.AddListener([collider] { collider->SetEnabled(false); });
    engine::GameObject* hint = MakeTapHint(f, {tap}, {11, -54, 0});

    f.tw.Advance(4.1);
    ASSERT_TRUE(hint->activeSelf());
    // Moved without a tap, so the hand must follow by the next frame, from (-89, -4) to (41, 26).
    item->transform.localPosition = {30, 80, 0};
    f.tw.Frame();
    EXPECT_EQ(hint->transform.position(), (Vec3{30 + 11, 80 - 54, 0}));

    f.tw.Tap(TestWorld::WorldToScreen({30, 80, 0}));
    EXPECT_FALSE(hint->activeSelf());
    // With its item tapped, the hidden hand is no longer moved: it keeps (41, 26) instead of going
    // to (211, 26).
    item->transform.localPosition = {200, 80, 0};
    f.tw.Frame();
    EXPECT_EQ(hint->transform.position(), (Vec3{30 + 11, 80 - 54, 0})) << "a tapped item leaves the hand";
}

// A tap before the first display pushes it back to 4 seconds after the tap.
TEST(TapHintTest, ATapBeforeTheFirstDisplayStartsTheWaitAgain) {
    ScreensFixture f;
    engine::GameObject* item = f.tw->CreateGameObject("Item");
    item->AddComponent<engine::BoxCollider2D>()->size = {40, 40};
    auto* tap = item->AddComponent<MouseDown>();
    engine::GameObject* hint = MakeTapHint(f, {tap}, {0, 0, 0});

    f.tw.Advance(2.0);
    f.tw.Tap(TestWorld::WorldToScreen({0, 0, 0}));  // the collider stays on: it can be tapped again
    // 4.5 s after the start but 2.5 s after the tap: the first display would have come at 4 s.
    // Another 1.6 s makes 4.1 s since the tap.
    f.tw.Advance(2.5);
    EXPECT_FALSE(hint->activeSelf()) << "the display from the first frame was not cancelled";
    f.tw.Advance(1.6);
    EXPECT_TRUE(hint->activeSelf());
}

// --- small level components

TEST(MouseDownTest, ATapOnTheColliderRaisesTheEventInAnyGameState) {
    ScreensFixture f;
    engine::GameObject* g = f.tw->CreateGameObject("Crumb");
    g->transform.localPosition = {40, -30, 0};
    g->AddComponent<engine::BoxCollider2D>()->size = {50, 50};
    auto* tap = g->AddComponent<MouseDown>();
    int raised = 0;
    tap->mouseDown.AddListener([&] { ++raised; });
    f.Begin();
    // Unlike a DragController, MouseDown takes its tap during a pause too.
    f.game->gameState = GameState::GamePause;

    f.tw.Tap(TestWorld::WorldToScreen({200, 200, 0}));  // a miss
    f.tw.Frame();
    EXPECT_EQ(raised, 0);
    // Inside the box but off centre: it spans x 15 to 65 and y -55 to -5. The one vibration
    // belongs to this tap, as the miss gives none.
    f.tw.Tap(TestWorld::WorldToScreen({50, -20, 0}));
    f.tw.Frame();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(ScreensFixture::Haptics(HapticPreset::MediumImpact), 1);
}

TEST(BecameInvisibleTest, AnObjectThatLeavesTheViewIsDestroyed) {
    ScreensFixture f;
    engine::GameObject* g = f.tw->CreateGameObject("Leaf");
    g->AddComponent<engine::SpriteRenderer>()->size = {20, 20};
    g->AddComponent<BecameInvisible>();
    // Turns false once the object is destroyed, when the raw pointer g may no longer be used.
    engine::Ref<engine::GameObject> ref(g);
    f.tw.Frames(2);
    ASSERT_TRUE(ref);
    g->transform.localPosition = {400, 0, 0};  // just off the right edge
    f.tw.Frames(2);
    EXPECT_FALSE(ref);
}

TEST(PlayParticlesTest, PlaysTheBurstTheFirstTimeItsObjectIsActive) {
    ScreensFixture f;
    engine::GameObject* g = f.tw->CreateGameObject("Done");
    // Inactive before the component is added, so the two frames after Begin pass without a burst;
    // switching the object on is what starts it.
    g->SetActive(false);
    g->AddComponent<PlayParticles>();
    f.Begin();
    f.tw.Frames(2);
    EXPECT_FALSE(f.particles->isPlaying());
    g->SetActive(true);
    f.tw.Frame();
    EXPECT_TRUE(f.particles->isPlaying());
    EXPECT_EQ(ScreensFixture::Haptics(HapticPreset::MediumImpact), 1);
}

}  // namespace

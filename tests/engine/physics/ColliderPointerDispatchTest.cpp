/*
 * Checks which object gets a pointer press when colliders, cameras and user interface compete for
 * it. Probes on the objects write their label and event into one shared log, g_calls, and the
 * tests compare it with the exact sequence expected, so an extra call fails just as a lost one
 * does. The log outlives a test and has to be emptied before use: the fixture's constructor does
 * so for the collider tests, ItemUnderACanvas for the tests with a canvas. Positions are given in
 * world units and turned into screen points before they reach the TestWorld.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/test/TestWorld.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/ColliderPointerDispatch.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiTestUtil.h"

namespace {

using engine::BoxCollider2D;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::test::TestWorld;

// Events in order of arrival, as label plus ".down" or ".up". It lives outside the fixture because
// the probes have no link back to the running test.
std::vector<std::string> g_calls;

// An object may carry several probes; the label tells them apart in the log.
struct PressProbe : engine::Component {
    std::string label;
    void OnMouseDown() override { g_calls.push_back(label + ".down"); }
    void OnMouseUp() override { g_calls.push_back(label + ".up"); }
};

struct DispatchFixture : ::testing::Test {
    TestWorld tw;
    DispatchFixture() { g_calls.clear(); }

    // With the default sortingOrder of -1 the object gets no SpriteRenderer at all, which is a
    // different case from order 0. The name doubles as the probe's label, so an object called
    // Right logs "Right.down".
    GameObject* Pressable(const std::string& name, Vec3 pos, Vec2 size, int sortingOrder = -1) {
        auto* g = tw->CreateGameObject(name);
        g->transform.localPosition = pos;
        g->AddComponent<BoxCollider2D>()->size = size;
        g->AddComponent<PressProbe>()->label = name;
        if (sortingOrder >= 0) g->AddComponent<engine::SpriteRenderer>()->sortingOrder = sortingOrder;
        return g;
    }
    // Running a frame after the pointer event gives the dispatch its turn, and puts a Press and a
    // later Release in separate frames.
    void Press(Vec3 world) {
        tw.PointerDown(TestWorld::WorldToScreen(world));
        tw.Frame();
    }
    void Release(Vec3 world) {
        tw.PointerUp(TestWorld::WorldToScreen(world));
        tw.Frame();
    }
};

TEST_F(DispatchFixture, PressGoesToTheObjectUnderThePointerAndReleaseToTheSameObject) {
    Pressable("Left", {-100, 0, 0}, {50, 50});
    Pressable("Right", {100, 0, 0}, {50, 50});
    // Right's box is 50 wide around x = 100, so it covers x 75 to 125 and y -25 to 25; (100, 10)
    // is inside but off its centre.
    Press({100, 10, 0});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Right.down"}));
    // The pointer is over Left for a whole frame before the release. Left must still hear nothing:
    // the release belongs to the object that took the press.
    tw.PointerMove(TestWorld::WorldToScreen({-100, 0, 0}));
    tw.Frame();
    Release({-100, 0, 0});  // released over the other object
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Right.down", "Right.up"}));

    g_calls.clear();
    // The boxes end at x = -75 and begin again at x = 75, so the origin hits neither.
    tw.Tap(TestWorld::WorldToScreen({0, 0, 0}));  // empty space
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(DispatchFixture, OverlappingCollidersGoToTheOneDrawnOnTop) {
    struct Case {
        const char* what;
        int orderA, orderB;  // -1: no renderer
        const char* expected;
    };
    // A is made before B in each row. The last row shows that creation order counts only between
    // equals: B is later, but having no renderer it loses to A at order 1.
    const Case cases[] = {
        {"higher sorting order wins", 5, 2, "A.down"},
        {"equal order: the later one", 3, 3, "B.down"},
        {"no renderers: the later one", -1, -1, "B.down"},
        {"a renderer beats none at order 1", 1, -1, "A.down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs its own world, or the colliders of earlier rows would still lie under the
        // tap. The log is emptied here too, since the fixture's constructor runs once for the test
        // and not once for each row.
        TestWorld local;
        g_calls.clear();
        // Both objects stay at the origin with the same 40 by 40 box, so the tap hits both and the
        // order alone decides.
        auto make = [&](const char* name, int order) {
            auto* g = local->CreateGameObject(name);
            g->AddComponent<BoxCollider2D>()->size = {40, 40};
            g->AddComponent<PressProbe>()->label = name;
            if (order >= 0) g->AddComponent<engine::SpriteRenderer>()->sortingOrder = order;
        };
        make("A", c.orderA);
        make("B", c.orderB);
        local.Tap(TestWorld::WorldToScreen({0, 0, 0}));
        // std::string(c.expected, 1) keeps the first character, so "A.down" gives "A" and the
        // second entry becomes "A.up". This relies on the labels being one letter long.
        EXPECT_EQ(g_calls, (std::vector<std::string>{c.expected, std::string(c.expected, 1) + ".up"}));
    }
}

TEST_F(DispatchFixture, EveryEnabledComponentOfThePressedObjectHearsIt) {
    GameObject* g = Pressable("Item", {0, 0, 0}, {50, 50});
    // These probes share Item's one collider. The expected log has them in the order they were
    // added, and Off is missing because it is disabled before the press.
    auto* second = g->AddComponent<PressProbe>();
    second->label = "Second";
    auto* off = g->AddComponent<PressProbe>();
    off->label = "Off";
    off->SetEnabled(false);
    Press({0, 0, 0});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Item.down", "Second.down"}));
}

TEST_F(DispatchFixture, DisabledColliderIsIgnoredAndTheOneBelowGetsThePress) {
    // Above has order 9 against 0 and would win if its collider were enabled. Its probe and
    // renderer stay enabled, so the collider alone takes it out of the choice.
    Pressable("Below", {0, 0, 0}, {80, 80}, 0);
    GameObject* above = Pressable("Above", {0, 0, 0}, {80, 80}, 9);
    above->GetComponent<BoxCollider2D>()->SetEnabled(false);
    tw.Tap(TestWorld::WorldToScreen({0, 0, 0}));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Below.down", "Below.up"}));
}

TEST_F(DispatchFixture, PressedObjectDestroyedBeforeTheReleaseIsForgotten) {
    GameObject* g = Pressable("Gone", {0, 0, 0}, {50, 50});
    Press({0, 0, 0});
    // The object goes away between press and release. The release must neither reach its probe nor
    // leave PressedObject pointing at it, so the log stops at "Gone.down" and the pressed object
    // is null.
    tw->Destroy(g);
    Release({0, 0, 0});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Gone.down"}));
    EXPECT_EQ(engine::ColliderPointerDispatch::PressedObject(tw.world()), nullptr);
}

TEST_F(DispatchFixture, ScreenPointGoesThroughTheMainCamera) {
    auto* cam = tw->CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform.localPosition = {300, 0, -10};
    cam->AddComponent<engine::Camera>();
    // With the camera at x = 300 the screen centre looks at world (300, 0), inside Target. Origin
    // is the counter-check: it would take the press if the camera were ignored, as the default
    // view centres on the world origin.
    Pressable("Target", {300, 0, 0}, {20, 20});
    Pressable("Origin", {0, 0, 0}, {20, 20});
    tw.Tap({270, 480});  // the screen centre
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Target.down", "Target.up"}));
}

TEST_F(DispatchFixture, CircleColliderPressIsExact) {
    auto* g = tw->CreateGameObject("Ball");
    g->AddComponent<engine::CircleCollider2D>()->radius = 20;
    g->AddComponent<PressProbe>()->label = "Ball";
    // The distance from the centre is about 25.5, more than the radius of 20, though both
    // coordinates are below 20. The second tap at (10, 10) is about 14.1 away and hits.
    tw.Tap(TestWorld::WorldToScreen({18, 18, 0}));  // inside the box, outside the circle
    EXPECT_TRUE(g_calls.empty());
    tw.Tap(TestWorld::WorldToScreen({10, 10, 0}));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Ball.down", "Ball.up"}));
}

// A pressable item at the world origin and an empty canvas above it.
GameObject* ItemUnderACanvas(TestWorld& tw) {
    // The tests that call this have no fixture to empty the log.
    g_calls.clear();
    auto* item = tw->CreateGameObject("Item");
    item->AddComponent<BoxCollider2D>()->size = {60, 60};
    item->AddComponent<PressProbe>()->label = "Item";
    return uitest::MakeCanvas(tw.world());
}

// A widget over a collider: presses on controls and on shown panels belong to
// the user interface; plain widgets such as a progress bar let them through.
TEST(DispatchUnderUi, ControlsAndShownPanelsKeepThePressFromTheCollider) {
    enum class Over { Nothing, PlainImage, Button, DisabledButton, Slider, ScrollView, Panel, HiddenPanel };
    struct Case {
        const char* what;
        Over over;
        bool reaches;
    };
    // The third field says whether the item should get the press. The pairs matter most: the
    // button with and without interactable, and the panel shown and hidden, differ in one setting
    // each.
    const Case cases[] = {
        {"nothing", Over::Nothing, true},
        {"a plain image (progress bar)", Over::PlainImage, true},
        {"an interactable button", Over::Button, false},
        {"a button that is not interactable", Over::DisabledButton, true},
        {"a slider", Over::Slider, false},
        {"a scroll view's background", Over::ScrollView, false},
        {"a shown panel's shade", Over::Panel, false},
        {"a panel that is hidden", Over::HiddenPanel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld tw;
        GameObject* canvas = ItemUnderACanvas(tw);
        if (c.over != Over::Nothing) {
            GameObject* parent = canvas;
            Vec2 centre = TestWorld::WorldToScreen({0, 0, 0});  // boxes are placed from their parent's corner
            if (c.over == Over::Panel || c.over == Over::HiddenPanel) {
                // In the panel rows the Widget inside is a plain box, which by itself lets a press
                // through, so what stops the press is the panel. The new centre (100, 100) is the
                // middle of the 200 by 200 panel, which keeps the Widget over the item.
                parent = uitest::MakeBox(tw.world(), canvas, "Panel", centre, {200, 200}, false);
                parent->AddComponent<engine::ModalPanel>();
                centre = {100, 100};
            }
            GameObject* w = uitest::MakeBox(tw.world(), parent, "Widget", centre, {100, 100});
            // The comparison gives true for Button and false for DisabledButton, so one line sets
            // up both rows.
            if (c.over == Over::Button || c.over == Over::DisabledButton)
                w->AddComponent<engine::Button>()->interactable = c.over == Over::Button;
            if (c.over == Over::Slider) w->AddComponent<engine::Slider>();
            if (c.over == Over::ScrollView) w->AddComponent<engine::ScrollRect>();
            if (c.over == Over::HiddenPanel) parent->SetActive(false);
        }
        tw.Tap(TestWorld::WorldToScreen({0, 0, 0}));
        // Where the press is kept, the log must be empty: a lone "Item.up" would be an error too.
        const std::vector<std::string> expected =
            c.reaches ? std::vector<std::string>{"Item.down", "Item.up"} : std::vector<std::string>{};
        EXPECT_EQ(g_calls, expected);
    }
}

// A tap shorter than a frame on a button that closes its panel: the press is
// judged by the panel as it was when the press began, not after the click.
TEST(DispatchUnderUi, AOneFrameTapThatClosesThePanelStaysWithThePanel) {
    TestWorld tw;
    GameObject* canvas = ItemUnderACanvas(tw);
    const Vec2 at = TestWorld::WorldToScreen({0, 0, 0});
    GameObject* panel = uitest::MakeBox(tw.world(), canvas, "Panel", at, {300, 300});
    panel->AddComponent<engine::ModalPanel>();
    // (150, 150) is the middle of the 300 by 300 panel, so the button lies right under the tap
    // point.
    auto* close =
        uitest::MakeBox(tw.world(), panel, "Close", {150, 150}, {80, 80})->AddComponent<engine::Button>();
    close->onClick.AddListener([panel] { panel->SetActive(false); });
    // Both events come before the single frame, so the click closes the panel in the same frame in
    // which the press has to be judged.
    tw.PointerDown(at);
    tw.PointerUp(at);
    tw.Frame();
    // Shows that the click did run; without it an empty log would prove little.
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(g_calls.empty());
    tw.Tap(at);  // with the panel gone the item is reachable again
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Item.down", "Item.up"}));
}

}  // namespace

/*
 * Tests how pointer input reaches the widgets: buttons, a slider and a scroll view, laid out on
 * canvases in screen coordinates. The tests queue a press, move or release and run frames; the
 * event system finds the topmost raycast target under the pointer, and the widget that takes it
 * calls its listeners. Canvas order comes first in that choice, then sibling order, and a
 * suspension narrows it to one view or to nothing. Results are read from click counters, widget
 * state and screen rectangles.
 */
#include <gtest/gtest.h>

#include "engine/backend/test/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestUtil.h"

namespace {

using engine::Button;
using engine::EventSystem;
using engine::GameObject;
using engine::Image;
using engine::ScrollRect;
using engine::Slider;
using engine::Vec2;
using engine::test::TestWorld;

struct Clicks {
    int count = 0;
    void Watch(Button* b) {
        // Stores this object's address in the button, so the counter must not move and must stay
        // alive as long as clicks can come.
        b->onClick.AddListener([this] { ++count; });
    }
};

GameObject* MakeButton(TestWorld& tw, GameObject* parent, const std::string& name, Vec2 centre, Vec2 size) {
    auto* g = uitest::MakeBox(tw.world(), parent, name, centre, size);
    g->AddComponent<Button>();
    return g;
}

TEST(EventSystem, AClickIsPressAndReleaseOnTheSameInteractableButton) {
    struct Case {
        const char* what;
        Vec2 press, release;
        bool interactable;
        int clicks;
    };
    const Case cases[] = {
        {"tap inside", {100, 100}, {100, 100}, true, 1},
        {"slide within the button", {70, 90}, {130, 110}, true, 1},
        {"release outside", {100, 100}, {300, 300}, true, 0},
        {"press outside, release inside", {300, 300}, {100, 100}, true, 0},
        {"not interactable", {100, 100}, {100, 100}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld tw;
        auto* canvas = uitest::MakeCanvas(tw.world());
        // Covers x 60 to 140 and y 80 to 120, so the slide from (70, 90) to (130, 110) stays
        // inside while (300, 300) is well clear.
        auto* b = MakeButton(tw, canvas, "B", {100, 100}, {80, 40})->GetComponent<Button>();
        b->interactable = c.interactable;
        Clicks clicks;
        clicks.Watch(b);
        // The world's one hook for control sounds follows each click, after the button's own listeners.
        int used = 0;
        bool afterTheButton = true;
        EventSystem::ControlUsed(tw.world()).AddListener([&] {
            ++used;
            // Holds when the button's listener has counted the click before this one runs. If the
            // hook came first, it would see 0 clicks against 1 use.
            afterTheButton = afterTheButton && clicks.count == used;
        });
        // A frame follows each pointer event, so press, move and release are handled in separate
        // frames.
        tw.PointerDown(c.press);
        tw.Frame();
        tw.PointerMove(c.release);
        tw.Frame();
        tw.PointerUp(c.release);
        tw.Frame();
        EXPECT_EQ(clicks.count, c.clicks);
        EXPECT_EQ(used, c.clicks);
        EXPECT_TRUE(afterTheButton);
        EXPECT_FALSE(b->pressed());
    }
}

TEST(EventSystem, ButtonShowsPressWhileHeldAndALabelChildPassesTheClickUp) {
    TestWorld tw;
    auto* canvas = uitest::MakeCanvas(tw.world());
    auto* g = MakeButton(tw, canvas, "B", {100, 100}, {80, 40});
    // The centre is measured from the parent's corner: (40, 20) with the button's own size lays
    // the label over the whole button, so the press lands on the text.
    auto* label = uitest::MakeBox(tw.world(), g, "Label", {40, 20}, {80, 40}, false);
    label->AddComponent<engine::Text>()->raycastTarget = true;
    Clicks clicks;
    clicks.Watch(g->GetComponent<Button>());
    tw.PointerDown({100, 100});
    tw.Frame();
    EXPECT_TRUE(g->GetComponent<Button>()->pressed());
    EXPECT_EQ(clicks.count, 0);
    tw.PointerUp({100, 100});
    tw.Frame();
    EXPECT_EQ(clicks.count, 1);
}

TEST(EventSystem, TopmostWidgetTakesThePress) {
    TestWorld tw;
    auto* back = uitest::MakeCanvas(tw.world(), 5, "Back");
    auto* front = uitest::MakeCanvas(tw.world(), 1, "Front");  // created later, drawn first
    Clicks low, high, sibling;
    low.Watch(MakeButton(tw, front, "Low", {100, 100}, {80, 40})->GetComponent<Button>());
    high.Watch(MakeButton(tw, back, "High", {100, 100}, {80, 40})->GetComponent<Button>());
    // Covers x 90 to 110 only, which leaves the bigger button reachable at x = 70.
    sibling.Watch(MakeButton(tw, back, "Later", {100, 100}, {20, 20})->GetComponent<Button>());
    tw.Tap({100, 100});
    EXPECT_EQ(sibling.count, 1);  // later sibling of the higher canvas
    tw.Tap({70, 100});
    EXPECT_EQ(high.count, 1);
    EXPECT_EQ(low.count, 0);
    // A blocking panel without a button swallows the press.
    uitest::MakeBox(tw.world(), back, "Blocker", {100, 100}, {200, 200});
    tw.Tap({70, 100});
    EXPECT_EQ(high.count, 1);
}

// Suspended under an SDK's own view the game's widgets hear nothing; under a
// view made of game objects (the house interstitial) only its widgets do,
// even where a game button lies on top of it.
TEST(EventSystem, WhileSuspendedOnlyTheCoveringViewsWidgetsTakeThePointer) {
    TestWorld tw;
    auto* game = uitest::MakeCanvas(tw.world(), 200, "Game");
    auto* view = uitest::MakeCanvas(tw.world(), 100, "View");
    Clicks gameClicks, viewClicks;
    gameClicks.Watch(MakeButton(tw, game, "Play", {100, 100}, {80, 40})->GetComponent<Button>());
    viewClicks.Watch(MakeButton(tw, view, "Close", {100, 100}, {80, 40})->GetComponent<Button>());
    auto* held = MakeButton(tw, game, "Held", {300, 300}, {80, 40})->GetComponent<Button>();
    Clicks heldClicks;
    heldClicks.Watch(held);
    // Pressed before the suspension begins, to show what becomes of a press in progress.
    tw.PointerDown({300, 300});
    tw.Frame();
    ASSERT_TRUE(held->pressed());
    {
        // The suspension lasts as long as this object, so the closing brace ends it.
        engine::World::Suspension card = tw->Suspend("card");
        tw.Frame();
        EXPECT_FALSE(held->pressed()) << "a press that began before lets go";
        // The button has already let go, so this release must not count as a click.
        tw.PointerUp({300, 300});
        tw.Frame();
        tw.Tap({100, 100});
        EXPECT_EQ(gameClicks.count + viewClicks.count + heldClicks.count, 0);
    }
    {
        engine::World::Suspension house = tw->Suspend("house", view);
        // The game canvas is drawn above the view at this point, so a plain topmost search would
        // pick the wrong button.
        tw.Tap({100, 100});
        EXPECT_EQ(viewClicks.count, 1);
        EXPECT_EQ(gameClicks.count, 0);
    }
    tw.Frame();
    tw.Tap({100, 100});
    EXPECT_EQ(gameClicks.count, 1) << "the game's topmost button again";
}

TEST(EventSystem, PointerOverUiSeesOnlyActiveRaycastTargets) {
    TestWorld tw;
    auto* canvas = uitest::MakeCanvas(tw.world());
    auto* box = uitest::MakeBox(tw.world(), canvas, "Box", {100, 100}, {50, 50});
    auto* image = box->GetComponent<Image>();
    EXPECT_TRUE(EventSystem::IsPointerOverUIObject({100, 100}));
    // The box spans 75 to 125 both ways, so this is its very corner.
    EXPECT_TRUE(EventSystem::IsPointerOverUIObject({125, 125}));  // edges count
    EXPECT_FALSE(EventSystem::IsPointerOverUIObject({130, 100}));
    // Each switch is put back before the next is tried, so every miss has a single cause.
    image->raycastTarget = false;
    EXPECT_FALSE(EventSystem::IsPointerOverUIObject({100, 100}));
    image->raycastTarget = true;
    image->SetEnabled(false);
    EXPECT_FALSE(EventSystem::IsPointerOverUIObject({100, 100}));
    image->SetEnabled(true);
    canvas->SetActive(false);
    EXPECT_FALSE(EventSystem::IsPointerOverUIObject({100, 100}));
    canvas->SetActive(true);
    // Transparent images still catch the pointer, as full-screen blockers rely on it.
    image->color.a = 0;
    EXPECT_TRUE(EventSystem::IsPointerOverUIObject({100, 100}));
}

TEST(EventSystem, SliderFollowsThePointerAndTellsListeners) {
    TestWorld tw;
    auto* canvas = uitest::MakeCanvas(tw.world());
    auto* track = uitest::MakeBox(tw.world(), canvas, "Track", {200, 100}, {200, 20});
    auto* fill = uitest::MakeBox(tw.world(), track, "Fill", {0, 0}, {0, 0});
    auto* fillRt = fill->GetComponent<engine::RectTransform>();
    // Pins the fill to the track's left edge at full height and no width, so a width measured
    // later is the slider's doing.
    fillRt->anchorMin = {0, 0};
    fillRt->anchorMax = {0, 1};
    fillRt->pivot = {0, 0};
    fillRt->anchoredPosition = {0, 0};
    auto* slider = track->AddComponent<Slider>();
    slider->fillRect = fillRt;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    std::vector<float> seen;
    int downs = 0;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    slider->onPointerDown.AddListener([&] { ++downs; });
    int used = 0;
    EventSystem::ControlUsed(tw.world()).AddListener([&] { ++used; });

    // The track spans x 100 to 300: 150 is a quarter of the way, or 2.5 of 10, and 400 is past the
    // end and is held at 10.
    tw.Drag({150, 100}, {400, 100}, 5);  // 25% then off the end
    EXPECT_EQ(downs, 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(seen.front(), 3);  // 2.5 rounds to the nearest whole number
    EXPECT_FLOAT_EQ(slider->value(), 10);
    EXPECT_FLOAT_EQ(fillRt->ScreenRect().w, 200);

    // Setting the same value again is silent; a non-interactable slider ignores drags.
    size_t before = seen.size();
    slider->SetValue(10);
    EXPECT_EQ(seen.size(), before);
    slider->interactable = false;
    // An interactable slider would drop to 1 or 0 here, as x = 110 is 5% of the track. The value
    // stays, yet the pointer-down listeners are still told.
    tw.Tap({110, 100});
    EXPECT_FLOAT_EQ(slider->value(), 10);
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(used, 2) << "every press on a slider, interactable or not, is a use of it";
    // Clamped to the minimum of 0. Listeners hear nothing, but the fill still shrinks to match.
    slider->SetValueWithoutNotify(-5);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    EXPECT_EQ(seen.size(), before);
    EXPECT_FLOAT_EQ(fillRt->ScreenRect().w, 0);
}

// A view 300 wide over content 600 wide, which leaves 300 units to scroll. Icons stand 100 apart,
// so icon i starts out centred at x = 170 + 100 * i.
struct ScrollFixture {
    TestWorld tw;
    GameObject* view = nullptr;
    engine::RectTransform* content = nullptr;
    Button* firstIcon = nullptr;
    ScrollRect* scroll = nullptr;

    ScrollFixture() {
        auto* canvas = uitest::MakeCanvas(tw.world());
        view = uitest::MakeBox(tw.world(), canvas, "View", {270, 200}, {300, 100});
        scroll = view->AddComponent<ScrollRect>();
        // Without inertia the content stops with the pointer, so the tests can compare exact
        // positions.
        scroll->inertia = false;
        auto* c = tw->CreateGameObject("Content", view);
        content = c->AddComponent<engine::RectTransform>();
        // Attached to the view's left edge and stretched to its height. With the pivot on the
        // left, the 600 units of width extend to the right.
        content->anchorMin = {0, 0};
        content->anchorMax = {0, 1};
        content->pivot = {0, 0.5f};
        content->sizeDelta = {600, 0};
        scroll->content = content;
        for (int i = 0; i < 6; ++i) {
            auto* icon = MakeButton(tw, c, "Icon" + std::to_string(i), {50.0f + 100 * i, 50}, {80, 80});
            if (i == 0) firstIcon = icon->GetComponent<Button>();
        }
    }
};

TEST(ScrollRect, DragScrollsWithinBoundsAndCancelsTheButtonClick) {
    ScrollFixture f;
    Clicks clicks;
    clicks.Watch(f.firstIcon);
    // view spans x 120..420; content starts at 120 and is 600 wide.
    f.tw.Drag({170, 200}, {70, 200}, 10);
    // The press began on the first icon, but the drag took it over, so the release is no click.
    EXPECT_EQ(clicks.count, 0);
    // The content follows the finger the whole way, the first few pixels included.
    EXPECT_FLOAT_EQ(f.content->ScreenRect().x, 20);

    // The content's left edge can go no lower than 420 - 600 = -180, however far the pointer
    // travels.
    f.tw.Drag({400, 200}, {-600, 200}, 10);  // far past the end: stops with the edges aligned
    EXPECT_FLOAT_EQ(f.content->ScreenRect().xMax(), 420);
    EXPECT_FLOAT_EQ(f.scroll->horizontalNormalizedPosition(), 1);
    f.tw.Drag({200, 200}, {1200, 200}, 10);
    EXPECT_FLOAT_EQ(f.content->ScreenRect().x, 120);

    // A small wobble is still a click.
    f.tw.Drag({170, 200}, {173, 200}, 3);
    EXPECT_EQ(clicks.count, 1);
}

TEST(ScrollRect, ClipsWhatIsOutsideTheViewport) {
    ScrollFixture f;
    // Icon 4 sits around x 570, outside the view: not hit, and drawn clipped.
    EXPECT_TRUE(EventSystem::IsPointerOverUIObject({370, 200}));
    EXPECT_FALSE(EventSystem::IsPointerOverUIObject({570, 200}));
    engine::RenderList list;
    list.Collect(f.tw.world());
    int clipped = 0;
    for (auto& item : list.items())
        if (item.sourceObject && item.sourceObject->name.rfind("Icon", 0) == 0) {
            ASSERT_TRUE(item.clip.has_value());
            // The clip is the view's own rectangle: 270 - 150 = 120 and 200 - 50 = 150, sized 300
            // by 100.
            EXPECT_EQ(*item.clip, (engine::Rect{120, 150, 300, 100}));
            ++clipped;
        }
    // Icons wholly outside the view are still collected, with the clip to hide them. The count
    // also keeps the loop from passing without having found one.
    EXPECT_EQ(clipped, 6);
}

TEST(ScrollRect, InertiaKeepsMovingAfterReleaseAndSlowsDown) {
    ScrollFixture f;
    f.scroll->inertia = true;
    // Dragging to the left gives the content a negative velocity at release.
    f.tw.Drag({400, 200}, {300, 200}, 5);
    float atRelease = f.content->ScreenRect().x;
    EXPECT_LT(f.scroll->velocity().x, 0);
    f.tw.Frames(10);
    float later = f.content->ScreenRect().x;
    EXPECT_LT(later, atRelease);
    f.tw.Advance(5);
    // Compared with exactly 0: the slowing must come to a real stop and not just approach one.
    EXPECT_EQ(f.scroll->velocity().x, 0);
    // Gliding obeys the same bounds as dragging, so the content's right edge doesn't come inside
    // the view.
    EXPECT_GE(f.content->ScreenRect().xMax(), 420);
}

}  // namespace

/*
 * Builds small worlds by hand, switches their objects on and off, and checks what ScreenWatcher
 * reports after each step. A watcher remembers the visible screens between calls, so each
 * Changed() answers for everything that happened since the one before, and the order of calls is
 * part of every test. The name it hands back is that of a screen that appeared or, with a minus in
 * front, of one that went away.
 */
#include <gtest/gtest.h>

#include "app/ScreenWatcher.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Canvas.h"

namespace {

using engine::test::TestWorld;

TEST(ScreenWatcher, ScreensAreCanvasChildrenShownOrHidden) {
    TestWorld tw;
    auto* canvas = tw->CreateGameObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* menu = tw->CreateGameObject("MainMenu", canvas);
    auto* loading = tw->CreateGameObject("Loading", canvas);
    tw->CreateGameObject("Button", menu);  // deeper objects are not screens
    loading->SetActive(false);

    ScreenWatcher w;
    std::string shown;
    // The first call has nothing to compare with, so a screen already visible counts as a change.
    ASSERT_TRUE(w.Changed(tw.world(), &shown));
    EXPECT_EQ(shown, "MainMenu");
    EXPECT_FALSE(w.Changed(tw.world(), &shown));
    menu->transform.Find("Button")->SetActive(false);
    EXPECT_FALSE(w.Changed(tw.world(), &shown));

    loading->SetActive(true);
    ASSERT_TRUE(w.Changed(tw.world(), &shown));
    EXPECT_EQ(shown, "Loading");
    loading->SetActive(false);
    // Nothing new appeared here, so the hidden screen is named with a minus; MainMenu stayed
    // visible and is not mentioned.
    ASSERT_TRUE(w.Changed(tw.world(), &shown));
    EXPECT_EQ(shown, "-Loading");
    // Hiding the whole canvas hides its screens.
    canvas->SetActive(false);
    // MainMenu's own active flag is still set; it drops out because its parent is inactive.
    ASSERT_TRUE(w.Changed(tw.world(), &shown));
    EXPECT_TRUE(w.visible().empty());
}

// The house interstitial comes up with the level-complete screen beneath
// it: the shot is named after the one on top, whatever the hierarchy order.
TEST(ScreenWatcher, AChangeIsNamedAfterTheScreenDrawnOnTop) {
    TestWorld tw;
    auto* house = tw->CreateGameObject("CrossPromotion");  // created first, drawn above
    house->AddComponent<engine::Canvas>()->sortingOrder = 120;
    auto* interstitial = tw->CreateGameObject("HouseInterstitial", house);
    auto* game = tw->CreateGameObject("Canvas");
    game->AddComponent<engine::Canvas>()->sortingOrder = 0;
    auto* complete = tw->CreateGameObject("LevelComplete", game);
    interstitial->SetActive(false);
    complete->SetActive(false);
    ScreenWatcher w;
    std::string shown;
    // Takes the baseline with both screens hidden, so the two activations below arrive as one
    // change.
    w.Changed(tw.world(), &shown);

    complete->SetActive(true);
    interstitial->SetActive(true);
    ASSERT_TRUE(w.Changed(tw.world(), &shown));
    EXPECT_EQ(shown, "HouseInterstitial");
    // The list runs from bottom to top: sorting order 0 comes before 120, although the house
    // canvas was created first.
    EXPECT_EQ(w.visible(), (std::vector<std::string>{"LevelComplete", "HouseInterstitial"}));
}

TEST(ScreenWatcher, AnObjectWithAUiPanelIsAScreenAnywhere) {
    const engine::TypeDesc* panelType = engine::TypeRegistry::Global().Find("UiPanel");
    if (!panelType) GTEST_SKIP() << "the game's UiPanel is not linked";
    TestWorld tw;
    auto* holder = tw->CreateGameObject("World");
    auto* settings = tw->CreateGameObject("Settings", holder);
    settings->SetActive(false);
    settings->AttachComponent(panelType->create(), true);
    ScreenWatcher w;
    std::string shown;
    // With no screen visible, even a first call reports no change.
    EXPECT_FALSE(w.Changed(tw.world(), &shown));
    settings->SetActive(true);
    ASSERT_TRUE(w.Changed(tw.world(), &shown));
    EXPECT_EQ(shown, "Settings");
}

}  // namespace

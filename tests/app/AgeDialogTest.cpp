// The age question of the shipped build on a fresh data folder, when the
// splash timer fires while the player is still answering it.
#include <gtest/gtest.h>

#include "adsmanager/Runtime/AdsManager.h"
#include "adsmanager/Runtime/ConsentManager.h"
#include "engine/device/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "tests/app/BuildFixture.h"

namespace {

using engine::test::TestWorld;

engine::Vec2 CentreOf(engine::GameObject* g) {
    return engine::RectTransform::ScreenRectOf(g).center();
}

// The question stays over the main menu until answered, a tap on it never
// presses Play beneath, and the answer given after the switch starts the ads.
TEST(AgeDialog, OutlivesTheSplashSwitchAndKeepsItsTapsFromTheMenu) {
    buildtest::TempDir data("age-dialog");
    TestWorld tw;
    buildtest::StartBuild(tw, data.path, 0);
    engine::Ref<ConsentManager> consent(tw->FindObjectOfType<ConsentManager>());
    engine::Rect track = engine::RectTransform::ScreenRectOf(consent->ageSlider->gameObject());
    tw.Tap({track.x + track.w * 0.3f, track.center().y});
    const int age = consent->userAge();
    ASSERT_GT(age, 0);

    ASSERT_TRUE(tw.RunUntil([&] { return tw->Find("/Canvas/MainMenu/PlayButton") != nullptr; }, 15.0))
        << "the splash timer did not switch to the main scene";
    ASSERT_TRUE(consent) << "the main scene took the question along";
    EXPECT_TRUE(consent->gameObject()->activeInHierarchy());
    EXPECT_EQ(consent->userAge(), age) << "the answer given so far is kept";
    EXPECT_EQ(tw->FindObjectsOfType<ConsentManager>().size(), 1u);

    tw.Tap(CentreOf(tw->Find("/Canvas/MainMenu/PlayButton")));
    tw.Advance(0.5);
    EXPECT_TRUE(tw->Find("/Canvas/MainMenu")->activeSelf());
    EXPECT_FALSE(tw->Find("/Canvas/Loading")->activeSelf()) << "the tap reached Play under the dialog";

    tw.Tap(CentreOf(consent->continueButton->gameObject()));
    tw.Frames(2);
    EXPECT_FALSE(consent->gameObject()->activeSelf());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("consent"), 1);
    EXPECT_TRUE(AdsManager::Instance->isAllAdsProviderAdded());
    engine::PlayerPrefs::DeleteAll();
}

}  // namespace

/*
 * Drives the sandbox scene the way a player would: taps and drags go in at screen points, and the
 * results are read back from component fields, object active flags and the log. The fixture loads
 * the scene into a test world before each test and looks up the controller, and its helpers turn
 * an object path into the screen point to press. GoogleTest builds a new fixture for each test, so
 * click counts and toggles do not carry over. The device's list of opened URLs is reached through
 * static calls instead, so the test that reads it clears it before and after.
 */
#include <gtest/gtest.h>

#include "adsmanager/Runtime/ATT/ATTConsent.h"
#include "adsmanager/Runtime/AdmobNativeAD.h"
#include "adsmanager/Runtime/AdmobRectBanner.h"
#include "adsmanager/Runtime/MRecBanner.h"
#include "adsmanager/Runtime/RewardedButton.h"
#include "app/SandboxController.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/device/Device.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"

namespace {

using engine::test::TestWorld;

// The shipped sandbox scene, with its pictures from the content build.
class Sandbox : public ::testing::Test {
  protected:
    // A skip or a failed assertion here keeps the test body from running, so the bodies use the
    // scene and controller without checking them again. The picture check comes first, so a
    // checkout without built content skips instead of failing.
    void SetUp() override {
        if (!tw->assets().Resolve("pictures/bg_menu.png"))
            GTEST_SKIP() << "pictures not built (content target)";
        ASSERT_TRUE(tw->LoadSceneFile("scenes/sandbox.json"));
        tw.Frame();
        controller = tw->FindObjectOfType<SandboxController>();
        ASSERT_TRUE(controller);
    }
    engine::GameObject* Find(const char* path) { return tw->Find(path); }
    engine::Vec2 CentreOf(const char* path) {
        return engine::RectTransform::ScreenRectOf(Find(path)).center();
    }

    TestWorld tw;
    SandboxController* controller = nullptr;
};

TEST_F(Sandbox, PlayCountsBurstsAndShowsTheToastForASecond) {
    tw.Tap(CentreOf("/Canvas/Hud/Play"));
    EXPECT_EQ(controller->clicks(), 1);
    EXPECT_EQ(Find("/Canvas/Hud/Clicks")->GetComponent<engine::Text>()->text, "Clicks: 1");
    EXPECT_TRUE(Find("/Canvas/Hud/Play/Burst")->GetComponent<engine::ParticleSystem>()->isPlaying());
    EXPECT_TRUE(Find("/Canvas/Toast")->activeSelf());
    // The extra 0.1 puts the check just past the toast's one second rather than on its edge.
    tw.Advance(1.1);
    EXPECT_FALSE(Find("/Canvas/Toast")->activeSelf());
    EXPECT_TRUE(tw.log().Contains("Sandbox: Play clicked 1"));
}

TEST_F(Sandbox, DimmedButtonWakesUpThroughToggle) {
    auto* dimmed = Find("/Canvas/Hud/Dimmed")->GetComponent<engine::Button>();
    tw.Tap(CentreOf("/Canvas/Hud/Dimmed"));
    // This must be checked before the toggle: with no such line logged yet, the one found at the
    // end can only come from a later tap.
    EXPECT_FALSE(tw.log().Contains("Sandbox: icon dimmed"));
    tw.Tap(CentreOf("/Canvas/Hud/Toggle"));
    EXPECT_TRUE(dimmed->interactable);
    tw.Tap(CentreOf("/Canvas/Hud/Dimmed"));
    EXPECT_TRUE(tw.log().Contains("Sandbox: icon dimmed"));
}

TEST_F(Sandbox, SliderLabelBarAndScrollRowAreAlive) {
    auto* label = Find("/Canvas/Hud/VolumeLabel")->GetComponent<engine::Text>();
    EXPECT_EQ(label->text, "Volume: 5");
    engine::Rect track = engine::RectTransform::ScreenRectOf(Find("/Canvas/Hud/Volume"));
    // The tap lands at 80% of the track's width and must read 8, up from the starting 5.
    tw.Tap({track.x + track.w * 0.8f, track.center().y});
    EXPECT_EQ(label->text, "Volume: 8");

    auto* bar = Find("/Canvas/Hud/Bar/Fill")->GetComponent<engine::Image>();
    float before = bar->fillAmount;
    tw.Advance(0.5);
    EXPECT_GT(bar->fillAmount, before);

    auto* row = Find("/Canvas/Hud/Scroll/Row");
    ASSERT_EQ(row->transform.childCount(), 8);
    // Saved as a number before the drag, since the row's rectangle is measured again afterwards. A
    // drag of 150 to the left must move it by more than 100, which leaves 50 of slack.
    float x0 = engine::RectTransform::ScreenRectOf(row).x;
    engine::Vec2 c = CentreOf("/Canvas/Hud/Scroll");
    tw.Drag(c, c - engine::Vec2{150, 0}, 10);
    EXPECT_LT(engine::RectTransform::ScreenRectOf(row).x, x0 - 100);
    EXPECT_FALSE(tw.log().ContainsError(""));
}

// The ads page holds each ad widget no shipped scene uses, wired to its
// controls; the buttons that need no ad answer at once.
TEST_F(Sandbox, TheAdsPageHoldsEveryAdWidgetWiredToItsControls) {
    EXPECT_FALSE(Find("/Canvas/AdsPage")->activeSelf());
    tw.Tap(CentreOf("/Canvas/Hud/AdsButton"));
    // Fatal on failure, because the later taps aim at controls on this page.
    ASSERT_TRUE(Find("/Canvas/AdsPage")->activeInHierarchy());
    EXPECT_TRUE(Find("/Canvas/AdsPage/MRecWidget")->GetComponent<MRecBanner>());
    EXPECT_TRUE(Find("/Canvas/AdsPage/RectWidget")->GetComponent<AdmobRectBanner>());
    auto* unlock = Find("/Canvas/AdsPage/Unlock")->GetComponent<RewardedButton>();
    ASSERT_TRUE(unlock);
    EXPECT_TRUE(unlock->itemButton()) << "its click is bound when enabled";
    auto* native = Find("/Canvas/AdsPage/NativeAd")->GetComponent<AdmobNativeAD>();
    ASSERT_TRUE(native);
    EXPECT_TRUE(native->adIcon && native->adChoices && native->adHeadline && native->adCallToAction &&
                native->adAdvertiser);

    tw.Tap(CentreOf("/Canvas/AdsPage/MRec"));
    EXPECT_TRUE(Find("/Canvas/AdsPage/MRecWidget")->activeSelf());
    // The comparison below covers the whole list, so a URL left from earlier would fail it.
    engine::Device::ClearOpenedUrls();
    tw.Tap(CentreOf("/Canvas/AdsPage/Update"));
    EXPECT_EQ(engine::Device::OpenedUrls(),
              (std::vector<std::string>{"market://details?id=" + engine::Device::Identifier()}));
    tw.Tap(CentreOf("/Canvas/AdsPage/ATT"));
    EXPECT_EQ(Find("/Canvas/AdsPage/Status")->GetComponent<engine::Text>()->text,
              "tracking consent asked: nothing to ask on this platform");
    tw.Tap(CentreOf("/Canvas/AdsPage/Back"));
    EXPECT_FALSE(Find("/Canvas/AdsPage")->activeSelf());
    engine::Device::ClearOpenedUrls();
}

}  // namespace

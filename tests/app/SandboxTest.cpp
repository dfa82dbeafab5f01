#include <gtest/gtest.h>

#include "app/SandboxController.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"

namespace {

using engine::test::TestWorld;

// The shipped sandbox scene, with its pictures from the content build.
class Sandbox : public ::testing::Test {
  protected:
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
    tw.Advance(1.1);
    EXPECT_FALSE(Find("/Canvas/Toast")->activeSelf());
    EXPECT_TRUE(tw.log().Contains("Sandbox: Play clicked 1"));
}

TEST_F(Sandbox, DimmedButtonWakesUpThroughToggle) {
    auto* dimmed = Find("/Canvas/Hud/Dimmed")->GetComponent<engine::Button>();
    tw.Tap(CentreOf("/Canvas/Hud/Dimmed"));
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
    tw.Tap({track.x + track.w * 0.8f, track.center().y});
    EXPECT_EQ(label->text, "Volume: 8");

    auto* bar = Find("/Canvas/Hud/Bar/Fill")->GetComponent<engine::Image>();
    float before = bar->fillAmount;
    tw.Advance(0.5);
    EXPECT_GT(bar->fillAmount, before);

    auto* row = Find("/Canvas/Hud/Scroll/Row");
    ASSERT_EQ(row->transform.childCount(), 8);
    float x0 = engine::RectTransform::ScreenRectOf(row).x;
    engine::Vec2 c = CentreOf("/Canvas/Hud/Scroll");
    tw.Drag(c, c - engine::Vec2{150, 0}, 10);
    EXPECT_LT(engine::RectTransform::ScreenRectOf(row).x, x0 - 100);
    EXPECT_FALSE(tw.log().ContainsError(""));
}

}  // namespace

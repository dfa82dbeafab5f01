// The world standing still under a covering view (an ad card), as a phone
// pauses an app under an ad: only the real clock and the systems that keep
// running move; what waited runs on the first frame after.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestComponents.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"

namespace {

using engine::test::TestWorld;
using enginetest::Journal;
using enginetest::Quiet;
using enginetest::Recorder;

engine::Routine Waits(std::vector<std::string>* out) {
    co_await engine::WaitForSecondsRealtime{1.0f};
    out->push_back("real 1 s");
    co_await engine::WaitForSeconds{0.5f};
    out->push_back("scaled 0.5 s");
}

int Updates() {
    int n = 0;
    for (const std::string& e : Journal())
        if (e == "r.Update") ++n;
    return n;
}

class SuspensionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Journal().clear();
        tw->AddSystem(engine::World::Phase::PostUpdate, "game system",
                      [this](engine::World&) { ++gameSystem; });
        tw->AddSystem(
            engine::World::Phase::PostUpdate, "view system", [this](engine::World&) { ++viewSystem; }, true);
    }
    TestWorld tw;
    Recorder* recorder = tw->CreateGameObject("r")->AddComponent<Recorder>();
    int gameSystem = 0, viewSystem = 0;
    std::vector<std::string> out;
};

TEST_F(SuspensionTest, TheGameStandsStillWhileTheRealClockMovesAndWaitsEndOnTheFirstFrameAfter) {
    tw.Frame();
    float value = 0;
    engine::Tween::Field(recorder, &value, 1.0f, 1.0f);
    recorder->Invoke("Tick", 0.5);
    recorder->StartCoroutine(Waits(&out));
    tw.Frame();
    const double time = tw->clock().time, real = tw->clock().unscaledTime;
    const int updates = Updates(), games = gameSystem, views = viewSystem;
    const float tweened = value;

    engine::World::Suspension card = tw->Suspend("card");
    EXPECT_TRUE(card.held());
    EXPECT_TRUE(tw->suspended());
    tw->mainQueue()->Post([this] { out.push_back("posted A"); });
    tw->mainQueue()->Post([this] { out.push_back("posted B"); });
    tw.Advance(3);
    EXPECT_DOUBLE_EQ(tw->clock().time, time) << "the scaled clock stands still";
    EXPECT_NEAR(tw->clock().unscaledTime, real + 3, 1e-6) << "the wall clock moves on";
    EXPECT_DOUBLE_EQ(tw->clock().deltaTime, 0);
    EXPECT_EQ(Updates(), updates);
    EXPECT_EQ(recorder->ticks, 0);
    EXPECT_TRUE(out.empty()) << "no routine resumed, no posted work ran";
    EXPECT_FLOAT_EQ(value, tweened);
    EXPECT_EQ(gameSystem, games);
    EXPECT_GT(viewSystem, views + 150) << "the view's systems ran every frame";

    card.Release();
    EXPECT_FALSE(tw->suspended());
    tw.Frame();
    // Posted work in order, after the routine whose real-time wait spanned the card.
    EXPECT_EQ(out, (std::vector<std::string>{"real 1 s", "posted A", "posted B"}));
    EXPECT_EQ(Updates(), updates + 1);
    EXPECT_EQ(recorder->ticks, 0) << "half a second of game time has not passed yet";
    EXPECT_GT(value, tweened) << "the tween goes on";
    EXPECT_LT(value, tweened + 0.1f) << "from where it stood, not from where 3 s would have taken it";
    tw.Advance(0.55);
    EXPECT_EQ(recorder->ticks, 1);
    EXPECT_EQ(out.back(), "scaled 0.5 s");
}

// A view that comes up in the middle of a frame (a button shows an ad) lets
// that frame end, but what is posted while it is up waits for it to go; a
// frame that began under the view stays frozen even if the view goes in it.
TEST_F(SuspensionTest, AFrameThatBeginsRunsToItsEndAndPostedWorkWaitsForTheViewToGo) {
    engine::World::Suspension card;
    tw->mainQueue()->Post([&] {
        out.push_back("shows the card");
        card = tw->Suspend("card");
        tw->mainQueue()->Post([this] { out.push_back("opened"); });
    });
    tw->mainQueue()->Post([this] { out.push_back("posted before the card"); });
    tw.Frame();
    EXPECT_EQ(out, (std::vector<std::string>{"shows the card", "posted before the card"}));
    const int updates = Updates();
    tw->AddSystem(
        engine::World::Phase::Overlay, "closes", [&](engine::World&) { card.Release(); }, true);
    tw.Frame();  // frozen although the card goes in its first phase
    EXPECT_EQ(Updates(), updates);
    EXPECT_EQ(out.size(), 2u);
    tw.Frame();
    EXPECT_EQ(out.back(), "opened");
    EXPECT_EQ(Updates(), updates + 1);
}

TEST_F(SuspensionTest, SuspensionsNestAndAViewOfGameObjectsLapsesWhenItsObjectGoes) {
    engine::GameObject* houseAd = tw->CreateGameObject("house");
    engine::World::Suspension card = tw->Suspend("card");
    engine::World::Suspension house = tw->Suspend("house", houseAd);
    EXPECT_EQ(tw->suspendedInputRoot(), houseAd) << "the newest view is on top";
    card.Release();
    EXPECT_TRUE(tw->suspended());
    houseAd->SetActive(false);
    EXPECT_FALSE(tw->suspended()) << "a hidden view holds nothing";
    houseAd->SetActive(true);
    EXPECT_TRUE(tw->suspended());
    tw->Destroy(houseAd);
    EXPECT_FALSE(tw->suspended());
    EXPECT_EQ(tw->suspendedInputRoot(), nullptr);

    // A handle moved keeps one suspension; one that outlives its world is harmless.
    auto later = std::make_unique<TestWorld>();
    engine::World::Suspension moved = (*later)->Suspend("card");
    engine::World::Suspension target = std::move(moved);
    EXPECT_FALSE(moved.held());
    EXPECT_TRUE(target.held());
    later.reset();
    EXPECT_FALSE(target.held());
    target.Release();
}

}  // namespace

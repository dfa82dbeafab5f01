/*
 * Drives a DirtItems component through its tap animation on a simulated clock and checks each
 * change as it falls due. The fixture builds a two-item level from JSON, so references and event
 * calls are wired by data. Tests either call MouseDown on the item directly or send a pointer tap
 * through the collider, which adds one more vibration. Two further tests build a bare item in code
 * to show which references it can do without.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Assets/Script/DirtItems.h"
#include "Assets/Script/MiniActivitiesCompletion.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/Prefab.h"
#include "engine/physics/BoxCollider2D.h"
#include "tests/Assets/ActivityTestSupport.h"

namespace {

using activity_test::ActivityWorld;
using activity_test::MediumVibrations;

constexpr const char* kScrub = "sounds/dirt_tap.wav";

// Two dirt items as a level authors them: tapping the first (through its
// MouseDown component) unlocks the second and its highlight.
nlohmann::json DirtLevel() {
    // Next starts with its collider off and its Glow hidden, so the tests can see the finished
    // item turn both on.
    return R"({"name": "Level", "children": [
        {"name": "Dirt", "position": [-100, 0], "components": [
            {"type": "BoxCollider2D", "fields": {"size": [60, 60]}},
            {"type": "AudioSource", "fields": {"playOnAwake": false}},
            {"type": "MouseDown", "fields": {"mouseDown": [{"target": "ref:/Level/Dirt", "call": "DirtItems.MouseDown"}]}},
            {"type": "DirtItems", "fields": {
                "referenceCollider": "ref:/Level/Dirt",
                "referenceHighLight": "ref:/Level/Dirt/Glow",
                "targetCollider": "ref:/Level/Next",
                "targetHighLight": "ref:/Level/Next/Glow",
                "onComplete": [{"target": "ref:/Level/Counter", "call": "MiniActivitiesCompletion.CheckActivityCompletion"}]}}],
         "children": [{"name": "Glow"}]},
        {"name": "Next", "position": [100, 0], "components": [
            {"type": "BoxCollider2D", "enabled": false, "fields": {"size": [60, 60]}}],
         "children": [{"name": "Glow", "active": false}]},
        {"name": "Counter", "components": [
            {"type": "MiniActivitiesCompletion", "fields": {"totalActivityCount": 1}}]}]})"_json;
}

class DirtLevelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = w.tw->Instantiate(engine::Prefab{"dirt_level.json", "Level", DirtLevel()});
        ASSERT_NE(root, nullptr);
        dirt = root->transform.Find("Dirt");
        item = dirt->GetComponent<DirtItems>();
        counter = root->transform.Find("Counter")->GetComponent<MiniActivitiesCompletion>();
        // The level data names no clip, so it is set here; its path is the key that Plays counts
        // by.
        dirt->GetComponent<engine::AudioSource>()->clip = w.Clip(kScrub);
        w.tw.Frame();
        // Taken last, so that Vibrations() counts just what a test causes.
        vibrations0 = MediumVibrations();
    }
    void TapDirt() { w.tw.Tap(engine::test::TestWorld::WorldToScreen({-100, 0, 0})); }
    engine::Collider2D* NextCollider() const {
        return root->transform.Find("Next")->GetComponent<engine::Collider2D>();
    }
    int Vibrations() const { return MediumVibrations() - vibrations0; }

    ActivityWorld w;
    engine::GameObject* root = nullptr;
    engine::GameObject* dirt = nullptr;
    DirtItems* item = nullptr;
    MiniActivitiesCompletion* counter = nullptr;
    int vibrations0 = 0;
};

TEST_F(DirtLevelTest, TapSwellsSlidesAndUnlocksTheNextItemOneSecondLater) {
    // Called directly, which leaves out the press vibration of the MouseDown component: the count
    // below is 1, not 2 as after a pointer tap.
    item->MouseDown();

    EXPECT_FALSE(item->referenceCollider->enabled());
    EXPECT_FALSE(root->transform.Find("Dirt/Glow")->activeSelf());
    EXPECT_EQ(w.Plays(kScrub), 1);
    EXPECT_EQ(Vibrations(), 1);

    // Scale first, over 0.5 s; the slide waits for it.
    w.tw.Advance(0.5);
    EXPECT_NEAR(dirt->transform.localScale.x, 1.1f, 1e-4);
    EXPECT_NEAR(dirt->transform.localScale.z, 1.1f, 1e-4);
    EXPECT_NEAR(dirt->transform.localPosition.x, -100.0f, 1e-3);

    // 0.95 s in, the slide is under way but short of its end, and nothing may be unlocked yet.
    w.tw.Advance(0.45);
    EXPECT_GT(dirt->transform.localPosition.x, -100.0f);
    EXPECT_LT(dirt->transform.localPosition.x, 15.0f);
    EXPECT_EQ(counter->currentActivityCount, 0);
    EXPECT_FALSE(NextCollider()->enabled());

    // 1.05 s in, just past both 0.5 s phases. The finish adds a second vibration but no second
    // sound.
    w.tw.Advance(0.1);
    // An absolute local x, not an offset.
    EXPECT_FLOAT_EQ(dirt->transform.localPosition.x, 15.0f);
    EXPECT_EQ(counter->currentActivityCount, 1);
    EXPECT_TRUE(NextCollider()->enabled());
    EXPECT_TRUE(root->transform.Find("Next/Glow")->activeSelf());
    EXPECT_EQ(Vibrations(), 2);
    EXPECT_EQ(w.Plays(kScrub), 1);
}

TEST_F(DirtLevelTest, ASecondTapDuringTheAnimationDoesNothing) {
    TapDirt();
    // MouseDown's own press vibration plus the item's.
    EXPECT_EQ(Vibrations(), 2);
    EXPECT_FALSE(item->referenceCollider->enabled());

    w.tw.Advance(0.3);
    // At 0.3 s the item is still swelling in place, so this tap lands on it; with the collider
    // off, even the press vibration is missing.
    TapDirt();
    EXPECT_EQ(Vibrations(), 2);
    EXPECT_EQ(w.Plays(kScrub), 1);

    // 1.8 s after the first tap, one completion has run: 2 vibrations from the tap plus 1 at the
    // finish.
    w.tw.Advance(1.5);
    EXPECT_EQ(counter->currentActivityCount, 1);
    EXPECT_EQ(Vibrations(), 3);
}

TEST_F(DirtLevelTest, DestroyedDuringTheAnimationRaisesNothing) {
    item->MouseDown();
    // 0.7 s is inside the slide; the 1.0 s after the destruction runs past the moment when
    // completion would have come.
    w.tw.Advance(0.7);
    w.tw->Destroy(dirt);
    w.tw.Advance(1.0);
    EXPECT_EQ(counter->currentActivityCount, 0);
    EXPECT_FALSE(NextCollider()->enabled());
    EXPECT_FALSE(w.tw.log().ContainsError(""));
}

TEST(DirtItemsAlone, OptionalReferencesAndSoundMayBeAbsent) {
    ActivityWorld w;
    engine::GameObject* obj = w.tw->CreateGameObject("Dirt");
    auto* collider = obj->AddComponent<engine::BoxCollider2D>();
    auto* item = obj->AddComponent<DirtItems>();
    // The one reference the item needs: without an AudioSource, highlight or target the animation
    // still ends and raises onComplete once.
    item->referenceCollider = collider;
    int raised = 0;
    item->onComplete.AddListener([&] { ++raised; });

    item->MouseDown();
    w.tw.Advance(1.05);
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(collider->enabled());
    EXPECT_FALSE(w.tw.log().ContainsError(""));
}

TEST(DirtItemsAlone, MissingTapColliderIsASetUpError) {
    ActivityWorld w;
    auto* item = w.tw->CreateGameObject("Dirt")->AddComponent<DirtItems>();
    EXPECT_THROW(item->MouseDown(), engine::NullReferenceError);
}

}  // namespace

/*
 * Checks a particle system's life: what Play emits, how particles move and age, when playing ends,
 * and where they are drawn. MakeBurst supplies a setup without randomness, and the tests change
 * just the fields they are about before calling Play. World time is then advanced and the particle
 * list read directly.
 */
#include <gtest/gtest.h>

#include "engine/backend/test/TestWorld.h"
#include "engine/device/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderList.h"
#include "tests/engine/ui/UiTestUtil.h"

namespace {

using engine::ParticleSystem;
using engine::test::TestWorld;

// Equal minimum and maximum speed and zero spread send all 12 particles along the same path,
// straight up at 100. Nothing is emitted until the caller uses Play.
ParticleSystem* MakeBurst(TestWorld& tw, engine::GameObject* parent = nullptr) {
    auto* ps = tw->CreateGameObject("Burst", parent)->AddComponent<ParticleSystem>();
    ps->burstCount = 12;
    ps->lifetime = 0.5f;
    ps->speedMin = ps->speedMax = 100;
    ps->direction = 90;
    ps->spread = 0;
    return ps;
}

TEST(ParticleSystem, PlayBurstsMovesAndEndsAfterItsLifetime) {
    TestWorld tw;
    auto* ps = MakeBurst(tw);
    ps->gravity = 200;
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    // The burst is there as soon as Play returns, before a frame has run.
    ASSERT_EQ(ps->particles().size(), 12u);
    tw.Advance(0.25);
    // Straight up at 100 with gravity 200: v = 50 after a quarter second.
    EXPECT_NEAR(ps->particles()[0].velocity.y, 50, 1);
    EXPECT_GT(ps->particles()[0].position.y, 0);
    EXPECT_NEAR(ps->particles()[0].position.x, 0, 1e-3);
    // 0.25 + 0.3 = 0.55 seconds, just past the lifetime of 0.5.
    tw.Advance(0.3);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->particles().empty());
}

TEST(ParticleSystem, PlayAgainRestartsFromTheStartAndStopClears) {
    TestWorld tw;
    auto* ps = MakeBurst(tw);
    ps->Play();
    // At 0.4 seconds the first burst is still alive, so a Play that added to it would give 24
    // particles.
    tw.Advance(0.4);
    ps->Play();
    ASSERT_EQ(ps->particles().size(), 12u);
    for (auto& p : ps->particles()) EXPECT_EQ(p.age, 0);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    // Deactivating the emitter stops it too.
    ps->Play();
    ps->gameObject()->SetActive(false);
    EXPECT_TRUE(ps->particles().empty());
}

TEST(ParticleSystem, SameSeedSameParticles) {
    auto run = [] {
        TestWorld tw;
        auto* ps = MakeBurst(tw);
        // A full circle and a range of speeds make the particles depend on the random numbers. The
        // seed is set right before Play so that both runs draw the same sequence.
        ps->spread = 360;
        ps->speedMin = 50;
        ps->speedMax = 300;
        engine::Random::InitState(42);
        ps->Play();
        tw.Advance(0.2);
        return ps->particles();
    };
    auto a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].velocity, b[i].velocity);
    }
}

TEST(ParticleSystem, StreamsAtItsRateForItsDurationAndLoops) {
    TestWorld tw;
    auto* ps = MakeBurst(tw);
    ps->burstCount = 0;
    ps->rate = 60;
    ps->duration = 0.5f;
    // A lifetime far longer than the test keeps particles from expiring, so the count equals the
    // number emitted: 60 * 0.5 = 30, though a full second passes.
    ps->lifetime = 10;
    ps->Play();
    tw.Advance(1);
    EXPECT_NEAR(static_cast<int>(ps->particles().size()), 30, 1);
    EXPECT_TRUE(ps->isPlaying());  // still has particles alive
    ps->loop = true;
    ps->Play();
    // Looping carries on past the duration: 60 * 1.2 = 72. Play has dropped the 30 from before, or
    // the count would be near 102.
    tw.Advance(1.2);
    EXPECT_NEAR(static_cast<int>(ps->particles().size()), 72, 2);
}

TEST(ParticleSystem, UnderACanvasItEmitsAndDrawsInScreenPixels) {
    TestWorld tw;
    auto* canvas = uitest::MakeCanvas(tw.world());
    auto* holder = uitest::MakeBox(tw.world(), canvas, "Holder", {100, 700}, {50, 50}, false);
    auto* ps = MakeBurst(tw, holder);
    ps->Play();
    // No time passes after Play, so the particles still sit at the holder's centre. The holder
    // draws nothing itself, which leaves 12 items.
    engine::RenderList list;
    list.Collect(tw.world());
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list.items()[0].space, engine::DrawItem::Space::Screen);
    EXPECT_EQ(list.items()[0].dest.center(), (engine::Vec2{100, 700}));
}

}  // namespace

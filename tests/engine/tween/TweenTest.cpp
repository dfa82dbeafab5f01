/*
 * Tests tweens, which move a value from its current state to a target over a number of frames and
 * can call back at the end. Starting one returns a handle for chaining options, asking whether it
 * is active, or killing it; the world's runner then steps it each frame. The tests watch the
 * object's transform, completion counters and the log. Much of the file covers calls that come
 * back into the runner while it works: callbacks that kill their own tween, start others, or
 * throw.
 */
#include <gtest/gtest.h>

#include "../core/TestComponents.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRunner.h"

namespace {

using engine::Tween;
using engine::test::TestWorld;

class TweenTest : public ::testing::Test {
  protected:
    TestWorld tw;
    // Built from tw, which therefore has to be declared first.
    engine::GameObject* g = tw->CreateGameObject("g");
};

TEST_F(TweenTest, ReachesTheTargetAfterDelayPlusDurationAndCallsBackOnce) {
    int completed = 0;
    g->transform.localPosition.x = 10;
    Tween::LocalMoveX(g, 110, 1.0f).SetDelay(0.5f).SetEase(engine::Ease::Linear).OnComplete([&] {
        ++completed;
    });
    tw.Advance(0.4);
    EXPECT_FLOAT_EQ(g->transform.localPosition.x, 10);
    g->transform.localPosition.x = 20;  // start value is read when the delay ends
    // Makes 1.0 s in all: 0.5 s of delay and half of the 1 s move. From 20 to 110 is 90 units, so
    // x should be near 65.
    tw.Advance(0.6);
    EXPECT_NEAR(g->transform.localPosition.x, 20 + 90 * 0.5, 2.0);  // half way after the delay
    tw.Advance(1.0);
    EXPECT_FLOAT_EQ(g->transform.localPosition.x, 110);
    EXPECT_EQ(completed, 1);
    tw.Advance(1.0);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenWithoutCompletion) {
    int completed = 0;
    Tween::Scale(g, {2, 2, 2}, 1.0f).OnComplete([&] { ++completed; });
    tw.Advance(0.3);
    tw->Destroy(g);
    tw.Advance(2);
    // Completion is for tweens that reach their end; losing the target ends one silently.
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tw->tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, KillWithAndWithoutCompleteAndStaleHandles) {
    int completed = 0;
    auto h = Tween::Scale(g, {3, 3, 3}, 1.0f).OnComplete([&] { ++completed; });
    // Passing true jumps to the end value and runs the completion at once, with no frame in
    // between.
    h.Kill(true);
    EXPECT_EQ(g->transform.localScale, (engine::Vec3{3, 3, 3}));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(h.IsActive());
    h.Kill(true);  // stale: nothing
    // Options set through a stale handle are ignored. Adding 10 instead of 1 would make a stray
    // call stand out in the count.
    h.SetDelay(1).OnComplete([&] { completed += 10; });
    EXPECT_EQ(completed, 1);
    auto other = Tween::LocalMoveX(g, 5, 1.0f);
    EXPECT_TRUE(other.IsActive());
    EXPECT_FALSE(h.IsActive());  // even if the slot was reused
    // Returns how many tweens it ended on the target: just the second one, as the first is already
    // gone.
    EXPECT_EQ(Tween::Kill(g), 1);
}

// The usual restart: kill a running tween between frames and start a new one
// in its place. The new one moves one frame's worth per frame, like any other.
TEST_F(TweenTest, ATweenStartedInAKilledOnesPlaceStepsOncePerFrame) {
    // Runs undisturbed as a yardstick for the restarted tween.
    auto* other = tw->CreateGameObject("other");
    Tween::LocalMoveX(other, 600, 1.0f).SetEase(engine::Ease::Linear);
    auto first = Tween::LocalMoveX(g, 600, 1.0f).SetEase(engine::Ease::Linear);
    tw.Advance(0.25);
    first.Kill();
    g->transform.localPosition.x = 0;
    Tween::LocalMoveX(g, 600, 1.0f).SetEase(engine::Ease::Linear);
    tw.Frame();
    // At 600 units per second one frame moves 600 times its delta. A tween stepped twice, once for
    // the killed one's place, would show double that.
    EXPECT_NEAR(g->transform.localPosition.x, 600 * tw->clock().deltaTime, 0.01);
    tw.Advance(0.5);
    // The restart came 0.25 s later, and 600 * 0.25 = 150 units is the lag it should keep.
    EXPECT_NEAR(g->transform.localPosition.x, other->transform.localPosition.x - 150, 0.5);
}

TEST_F(TweenTest, TweenStartedInACompletionStartsNextFrameAndZeroDurationCompletes) {
    std::vector<std::string> seen;
    Tween::LocalMoveX(g, 1, 0.0f).OnComplete([&] {
        seen.push_back("first");
        // Waits for the next frame although it has no duration. If it ran at once, completions
        // that start such tweens could chain without end inside a single frame.
        Tween::LocalMoveX(g, 2, 0.0f).OnComplete([&] { seen.push_back("second"); });
    });
    tw.Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
    tw.Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
    EXPECT_FLOAT_EQ(g->transform.localPosition.x, 2);
}

TEST_F(TweenTest, UnscaledTweensIgnoreTimeScale) {
    tw->clock().timeScale = 0;
    // SetUpdate(true) puts this tween on unscaled time; the scale tween below keeps to game time
    // and stays at its start.
    Tween::LocalMoveX(g, 100, 1.0f).SetUpdate(true);
    Tween::Scale(g, {5, 5, 5}, 1.0f);
    tw.Advance(1.1);
    EXPECT_FLOAT_EQ(g->transform.localPosition.x, 100);
    EXPECT_EQ(g->transform.localScale, (engine::Vec3{1, 1, 1}));
}

TEST_F(TweenTest, ExceptionInCompletionIsLoggedAndOtherTweensGoOn) {
    auto* other = tw->CreateGameObject("o");
    // Ends at the same moment as the tween started after it, so the throw must not cut short the
    // runner's pass over the others.
    Tween::LocalMoveX(g, 1, 0.1f).OnComplete([] { throw std::runtime_error("completion failed"); });
    Tween::LocalMoveX(other, 7, 0.1f);
    tw.Advance(0.2);
    EXPECT_TRUE(tw.log().ContainsError("completion failed"));
    EXPECT_FLOAT_EQ(other->transform.localPosition.x, 7);
}

}  // namespace

namespace {

TEST_F(TweenTest, ThrowingStartValueGetterEndsThatTweenAndTheFrameGoesOn) {
    auto failing = Tween::Float(
        g, []() -> float { throw std::runtime_error("getter failed"); }, [](float) {}, 1.0f, 0.5f);
    Tween::LocalMoveX(g, 7, 0.1f);
    bool posted = false;
    tw->mainQueue()->Post([&] { posted = true; });
    EXPECT_NO_THROW(tw.Frame());
    EXPECT_TRUE(tw.log().ContainsError("getter failed"));
    EXPECT_FALSE(failing.IsActive());
    EXPECT_TRUE(posted);  // the rest of the frame ran
    tw.Advance(0.2);
    EXPECT_FLOAT_EQ(g->transform.localPosition.x, 7);
    // The failed tween was removed, so later frames don't call the getter again.
    EXPECT_EQ(tw.log().Count("getter failed"), 1);
}

TEST_F(TweenTest, SetterMayKillItsTweenOrStartManyMoreWhileItRuns) {
    // Captures too large for std::function's inline buffer: they live on the heap with the setter.
    std::vector<float> seen;
    std::string name(64, 'x');
    // Captured by reference and filled in by the assignment below; the setter first runs in a
    // frame, when the handle is already valid.
    engine::TweenHandle self;
    self = Tween::Float(
        g, [] { return 0.0f; },
        [&seen, &self, name](float v) {
            // Ends the tween whose setter is running. The closure must stay alive until this call
            // returns, or name would be read from freed memory.
            self.Kill();
            seen.push_back(v + static_cast<float>(name.size()));  // reads its own captures after the kill
        },
        1.0f, 1.0f);
    int spawned = 0;
    std::string other(64, 'y');
    Tween::Float(
        g, [] { return 0.0f; },
        [this, &spawned, other](float) {
            // Adding this many can make the runner's storage grow and move its elements, so the
            // running setter must not depend on its old place there.
            for (int i = 0; i < 200; ++i) Tween::LocalMoveX(g, 1, 10.0f);  // slots grow under the setter
            spawned += static_cast<int>(other.size());
        },
        1.0f, 1.0f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([] {});
    tw.Frame();
    ASSERT_EQ(seen.size(), 1u);
    // The setter adds the 64 characters of name to a value that has already moved above 0 in the
    // first frame.
    EXPECT_GT(seen[0], 64.0f);
    EXPECT_FALSE(self.IsActive());
    // One run of the setter adds 64, so starting 200 tweens in it did not cause it to be run
    // again.
    EXPECT_EQ(spawned, 64);
    tw.Frame();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(TweenTest, KillWithCompleteFromInsideItsOwnSetterOrCompletionRunsThemOnce) {
    int sets = 0, completions = 0;
    engine::TweenHandle h;
    h = Tween::Float(
            g, [] { return 0.0f; },
            [&](float) {
                ++sets;
                h.Kill(true);
            },
            1.0f, 1.0f)
            .OnComplete([&] {
                ++completions;
                h.Kill(true);
            });
    // Applies the end value through the setter, which asks for the same kill again, and so does
    // the completion. The nested calls must do nothing, or they would recurse without end.
    h.Kill(true);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(h.IsActive());
}

// Starts a fade-out on its own object while that object is being destroyed.
class TweensOnTheWayOut : public engine::Component {
  public:
    engine::TweenHandle onDisable, onDestroy;
    void OnDisable() override { onDisable = Tween::Scale(gameObject(), {0, 0, 0}, 0.5f); }
    void OnDestroy() override {
        // Throws if it ever runs, which would leave "late" in the log.
        onDestroy = Tween::Delay(this, 0.1f, [] { throw std::logic_error("late"); });
    }
};

TEST_F(TweenTest, TweensOnADestroyedTargetAreNeverStarted) {
    auto* c = g->AddComponent<TweensOnTheWayOut>();
    tw->Destroy(g);
    // Destroy has already run both handlers, but the component's memory lasts until a later frame,
    // so its handles must be read before time advances.
    EXPECT_FALSE(c->onDisable.IsActive());
    EXPECT_FALSE(c->onDestroy.IsActive());
    EXPECT_EQ(tw->tweens().ActiveCount(), 0u);
    tw.Advance(1);  // the object is reclaimed after the first of these frames
    EXPECT_FALSE(tw.log().ContainsError("late"));
}

}  // namespace

/*
 * Exercises coroutines that belong to a component: how they start, wait, call one another, fail
 * and get stopped. Small routines append a word to a shared list or raise a counter after each
 * wait, so a test can advance the clock and read off how far they got. A routine runs inside
 * StartCoroutine up to its first wait, and from then on the world's frames resume it. Several
 * tests end by checking that the runner holds no routines, so an ended routine must also be
 * released.
 */
#include <gtest/gtest.h>

#include "../core/TestComponents.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineRunner.h"

namespace {

using engine::test::TestWorld;
using enginetest::Quiet;

// One kind of wait stands between each pair of words, so the last word in the list tells which
// wait the routine is in.
engine::Routine Steps(std::vector<std::string>* out) {
    out->push_back("begin");
    co_await engine::WaitForSeconds{1.0f};
    out->push_back("scaled");
    co_await engine::WaitForSecondsRealtime{1.0f};
    out->push_back("real");
    co_await engine::NextFrame{};
    out->push_back("end");
}

engine::Routine Inner(std::vector<std::string>* out) {
    co_await engine::WaitForSeconds{0.5f};
    out->push_back("inner");
}

engine::Routine Outer(std::vector<std::string>* out) {
    out->push_back("outer-begin");
    co_await Inner(out);
    out->push_back("outer-end");
}

// Throws after a wait, so the exception arises while the runner resumes the routine and not inside
// StartCoroutine.
engine::Routine Failing(int* reached) {
    co_await engine::NextFrame{};
    ++*reached;
    throw std::runtime_error("routine failed");
}

engine::Routine FailingOuter(int* reached, std::vector<std::string>* out) {
    co_await Failing(reached);
    out->push_back("not reached");
}

engine::Routine FailingCondition(int* checks, std::vector<std::string>* out) {
    co_await engine::NextFrame{};  // the runner tests the condition from here on, not the routine itself
    co_await engine::WaitUntil{[checks] {
        // The first check returns false and keeps the routine waiting, the second throws. A runner
        // that kept testing the condition after the throw would push the counter past 2.
        if (++*checks >= 2) throw std::runtime_error("condition failed");
        return false;
    }};
    out->push_back("not reached");
}

// The condition's exception surfaces at the co_await in FailingCondition, ends that routine and is
// rethrown here, where an ordinary try block can stop it.
engine::Routine CatchingCaller(int* checks, std::vector<std::string>* out) {
    try {
        co_await FailingCondition(checks, out);
    } catch (const std::runtime_error& e) {
        out->push_back(std::string("caught ") + e.what());
    }
}

class RoutineTest : public ::testing::Test {
  protected:
    TestWorld tw;
    // Needs tw to be declared above it, as members are initialised in order of declaration.
    Quiet* owner = tw->CreateGameObject("owner")->AddComponent<Quiet>();
    std::vector<std::string> out;
};

TEST_F(RoutineTest, RunsAtOnceToTheFirstWaitThenFollowsScaledAndRealClocks) {
    owner->StartCoroutine(Steps(&out));
    EXPECT_EQ(out, (std::vector<std::string>{"begin"}));
    tw->clock().timeScale = 0.5;
    tw.Advance(1.5);  // 0.75 s of game time
    EXPECT_EQ(out.size(), 1u);
    // Adds 0.3 s of game time to the 0.75 s already passed; 1.05 s is beyond the 1 s wait.
    tw.Advance(0.6);
    EXPECT_EQ(out.back(), "scaled");
    tw->clock().timeScale = 0;  // real-time waits ignore the time scale
    // The real-time wait began at most 0.1 s before this point, so 0.8 s can't finish it, while
    // the further 0.3 s must.
    tw.Advance(0.8);
    EXPECT_EQ(out.back(), "scaled");
    tw.Advance(0.3);
    // The next-frame wait may already be over within the same Advance, so "real" is looked up by
    // index and not as the last word.
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[2], "real");
    tw.Frame();
    EXPECT_EQ(out.back(), "end");
    EXPECT_EQ(tw->routines().Count(), 0u);
}

TEST_F(RoutineTest, AwaitingARoutineResumesTheCallerWhenItEnds) {
    owner->StartCoroutine(Outer(&out));
    tw.Advance(0.6);
    tw.Frame();
    EXPECT_EQ(out, (std::vector<std::string>{"outer-begin", "inner", "outer-end"}));
}

TEST_F(RoutineTest, StopsWhenOwnerIsDestroyedOrItsObjectDeactivated) {
    owner->StartCoroutine(Steps(&out));
    tw->Destroy(owner);
    tw.Advance(3);
    EXPECT_EQ(out.size(), 1u);

    auto* q = tw->CreateGameObject("q")->AddComponent<Quiet>();
    q->StartCoroutine(Steps(&out));
    q->gameObject()->SetActive(false);
    tw.Frame();
    q->gameObject()->SetActive(true);
    tw.Advance(3);
    EXPECT_EQ(out.size(), 2u);  // only the two "begin" lines
    EXPECT_EQ(tw->routines().Count(), 0u);

    q->gameObject()->SetActive(false);
    // Starting on an inactive object is refused: the handle converts to false and an error is
    // logged.
    EXPECT_FALSE(q->StartCoroutine(Steps(&out)));
    EXPECT_TRUE(tw.log().ContainsError("inactive"));
}

TEST_F(RoutineTest, DeactivatingStopsAtOnceEvenWhenShownAgainInTheSameFrame) {
    auto* parent = tw->CreateGameObject("parent");
    auto* child = tw->CreateGameObject("child", parent)->AddComponent<Quiet>();
    owner->StartCoroutine(Steps(&out));
    child->StartCoroutine(Steps(&out));
    // No frame runs between hiding and showing, so a runner that looked at the active state only
    // once per frame would miss it. The parent below does the same to a child that was not
    // switched itself.
    owner->gameObject()->SetActive(false);
    owner->gameObject()->SetActive(true);
    parent->SetActive(false);
    parent->SetActive(true);
    // Started after the object came back, so the earlier stop must not touch it.
    owner->StartCoroutine(Outer(&out));
    auto* disabled = tw->CreateGameObject("disabled")->AddComponent<Quiet>();
    disabled->StartCoroutine(Inner(&out));
    disabled->SetEnabled(false);  // disabling alone keeps the routines going
    auto hidesItself = [](Quiet* q, std::vector<std::string>* out) -> engine::Routine {
        q->gameObject()->SetActive(false);
        co_await engine::NextFrame{};
        out->push_back("after hiding");
    };
    auto* hider = tw->CreateGameObject("hider")->AddComponent<Quiet>();
    // The routine hides its own object before its first wait, still inside StartCoroutine, so it
    // is already stopped when the handle comes back.
    EXPECT_FALSE(hider->StartCoroutine(hidesItself(hider, &out)));
    hider->gameObject()->SetActive(true);
    tw.Advance(3);
    // Both 0.5 s waits end together. The owner's routine started first, and its caller writes
    // "outer-end" before the other object's "inner" is reached.
    EXPECT_EQ(out,
              (std::vector<std::string>{"begin", "begin", "outer-begin", "inner", "outer-end", "inner"}));
}

TEST_F(RoutineTest, StopCoroutineEndsOnlyThatRoutine) {
    auto a = owner->StartCoroutine(Steps(&out));
    owner->StartCoroutine(Outer(&out));
    owner->StopCoroutine(a);
    // Long enough for the 1 s wait in Steps to have ended, so a missing "scaled" means the routine
    // was stopped and not merely late.
    tw.Advance(1.2);
    EXPECT_EQ(std::count(out.begin(), out.end(), "scaled"), 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), "outer-end"), 1);
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineAndItsCallersAndIsLogged) {
    int reached = 0;
    owner->StartCoroutine(FailingOuter(&reached, &out));
    tw.Frames(3);
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(tw.log().ContainsError("routine failed"));
    EXPECT_EQ(tw->routines().Count(), 0u);
}

TEST_F(RoutineTest, ThrowingWaitConditionEndsTheRoutineOnceLikeAnyOtherException) {
    int checks = 0, otherChecks = 0;
    owner->StartCoroutine(FailingCondition(&checks, &out));
    owner->StartCoroutine(CatchingCaller(&otherChecks, &out));
    tw.Frames(30);
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(out, (std::vector<std::string>{"caught condition failed"}));
    // Two routines hit the throwing condition, but one caller caught it, so a single failure
    // reaches the log.
    EXPECT_EQ(tw.log().Count("condition failed"), 1);
    EXPECT_TRUE(tw.log().ContainsError("Quiet routine"));
    EXPECT_EQ(tw->routines().Count(), 0u);
}

TEST_F(RoutineTest, AwaitsAnAsyncResultPostedFromAnotherThread) {
    engine::AsyncResult<int> result;
    int got = 0;
    // The data comes in as parameters and not as captures: a coroutine copies its parameters into
    // its own frame, while captures stay in the lambda object and would be lost with it.
    auto wait = [](engine::AsyncResult<int> r, int* got) -> engine::Routine { *got = co_await r; };
    owner->StartCoroutine(wait(result, &got));
    tw.Frames(2);
    EXPECT_EQ(got, 0);
    // The worker only posts; Set runs later, when a frame empties the queue. Its copy of the
    // result completes the one the routine awaits, so copies share their state.
    std::thread worker(
        [q = tw->mainQueue(), result]() mutable { q->Post([result]() mutable { result.Set(7); }); });
    worker.join();
    EXPECT_TRUE(tw.RunUntil([&] { return got == 7; }, 5));
}

}  // namespace

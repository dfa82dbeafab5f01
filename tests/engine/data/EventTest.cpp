/*
 * Checks what an event does when its listeners change the list, throw, or belong to a destroyed
 * object. Listeners record into locals of the test, Invoke() runs them, and the expectations read
 * what was recorded. Invoking a second time shows what the first pass or a removal left behind.
 */
#include <gtest/gtest.h>

#include "engine/backend/test/TestWorld.h"
#include "engine/data/Event.h"

namespace {

TEST(EventTest, ListenerRemovingItselfMidEmitDoesNotStopTheEmit) {
    engine::test::TestWorld tw;
    engine::Event e;
    std::vector<int> seen;
    // Declared ahead of the listener because the lambda captures it by reference; it holds the
    // real id once AddListener returns, before Invoke().
    engine::Event::ListenerId first = 0;
    first = e.AddListener([&] {
        seen.push_back(1);
        e.RemoveListener(first);
    });
    e.AddListener([&] { seen.push_back(2); });
    e.AddListener([&] {
        seen.push_back(3);
        e.AddListener([&] { seen.push_back(4); });  // joins later emits only
    });
    e.Invoke();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    seen.clear();
    e.Invoke();
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));
}

TEST(EventTest, ThrowingListenerIsLoggedAndTheRestStillRun) {
    engine::test::TestWorld tw;
    engine::Event e;
    int after = 0;
    e.AddListener([] { throw std::runtime_error("listener failed"); });
    e.AddListener([&] { ++after; });
    e.Invoke();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(tw.log().ContainsError("listener failed"));
}

TEST(EventTest, RemoveAllListenersKeepsAuthoredOnesAndDeadTargetsAreSkipped) {
    engine::test::TestWorld tw;
    engine::Event e;
    auto* g = tw->CreateGameObject("g");
    int calls = 0;
    e.AddPersistentListener(
        g, [&](engine::Object&) { ++calls; }, "authored");
    // Worth 100 so that its survival would show: one Invoke() would then give 101 instead of 1.
    e.AddListener([&] { calls += 100; });
    e.RemoveAllListeners();
    e.Invoke();
    EXPECT_EQ(calls, 1);
    tw->Destroy(g);
    e.Invoke();
    EXPECT_EQ(calls, 1);
}

}  // namespace

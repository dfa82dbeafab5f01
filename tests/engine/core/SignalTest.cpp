/*
 * Pins down what a signal does when its connections change during an emit, when an owner is
 * destroyed and when a handler throws. The parameterised suite runs one body over a table of
 * changes, each made by the first handler on its first call, and compares the exact order of calls
 * in that emit and the next. An emit keeps to the connections it began with, so a disconnection
 * shows from the next emit on, but a destroyed owner silences its handler at once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/backend/test/TestWorld.h"
#include "engine/core/Signal.h"

namespace {

using engine::Signal;

// Three handlers A, B, C; A changes the connections during the first emit.
struct MidEmitCase {
    const char* name;
    std::function<void(Signal<int>&, Signal<int>::Id a, Signal<int>::Id c, std::vector<std::string>&)> change;
    std::vector<std::string> first, second;
};

class SignalMidEmit : public ::testing::TestWithParam<MidEmitCase> {};

TEST_P(SignalMidEmit, AnEmitReachesTheConnectionsItBeganWithAndLaterEmitsSeeTheChange) {
    const MidEmitCase& c = GetParam();
    Signal<int> signal;
    std::vector<std::string> seen;
    // Declared ahead of the handlers because A captures both by reference; they get their values
    // before the first emit reads them.
    Signal<int>::Id a = 0, cId = 0;
    bool changed = false;
    a = signal.Connect([&](int n) {
        seen.push_back("A" + std::to_string(n));
        // The flag is set before the change runs, because the nested case emits from inside it and
        // calls A again; set afterwards, A would recurse without end.
        if (!changed) {
            changed = true;
            c.change(signal, a, cId, seen);
        }
    });
    signal.Connect([&](int n) { seen.push_back("B" + std::to_string(n)); });
    cId = signal.Connect([&](int n) { seen.push_back("C" + std::to_string(n)); });

    signal.Emit(1);
    EXPECT_EQ(seen, c.first);
    seen.clear();
    signal.Emit(2);
    EXPECT_EQ(seen, c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignalMidEmit,
    ::testing::Values(MidEmitCase{"ConnectWaitsForTheNextEmit",
                                  [](Signal<int>& s, auto, auto, auto& seen) {
                                      // The reference captured here is to the test body's vector,
                                      // so it is still valid when D runs in the second emit.
                                      s.Connect([&seen](int n) { seen.push_back("D" + std::to_string(n)); });
                                  },
                                  {"A1", "B1", "C1"},
                                  {"A2", "B2", "C2", "D2"}},
                      MidEmitCase{"DisconnectingItselfStopsOnlyLaterEmits",
                                  [](Signal<int>& s, auto a, auto, auto&) { s.Disconnect(a); },
                                  {"A1", "B1", "C1"},
                                  {"B2", "C2"}},
                      MidEmitCase{"DisconnectingALaterOneStillReachesItThisTime",
                                  [](Signal<int>& s, auto, auto c, auto&) { s.Disconnect(c); },
                                  {"A1", "B1", "C1"},
                                  {"A2", "B2"}},
                      MidEmitCase{"ClearLetsThisEmitFinish",
                                  [](Signal<int>& s, auto, auto, auto&) { s.Clear(); },
                                  {"A1", "B1", "C1"},
                                  {}},
                      MidEmitCase{
                          "NestedEmitReachesWhatWasConnectedBeforeIt",
                          [](Signal<int>& s, auto, auto c, auto& seen) {
                              s.Disconnect(c);
                              s.Connect([&seen](int n) { seen.push_back("D" + std::to_string(n)); });
                              // This emit runs to its end inside A's first call, giving A9, B9,
                              // D9. The outer emit then goes on with its own starting set, so B1
                              // and C1 follow although C is already disconnected.
                              s.Emit(9);  // A again (already changed), B, and D; C had ended before it began
                          },
                          {"A1", "A9", "B9", "D9", "B1", "C1"},
                          {"A2", "B2", "D2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Signal, ConnectionsWithAnOwnerEndWithItAndAuthoredOnesSurviveDisconnectAll) {
    engine::test::TestWorld tw;
    auto* owner = tw->CreateGameObject("owner");
    auto* target = tw->CreateGameObject("target");
    Signal<> signal;
    std::vector<std::string> seen;
    signal.Connect(owner, [&] { seen.push_back("owned"); });
    signal.ConnectAuthored(
        target, [&] { seen.push_back("authored"); }, "Target.Op");
    signal.ConnectAuthored(
        nullptr, [&] { seen.push_back("no target"); }, "Nothing.Op");
    signal.Connect([&] { seen.push_back("code"); });
    EXPECT_EQ(signal.Count(), 3u);  // the authored one without a target never runs

    // Removes the owned and the plain code connection alike; only what ConnectAuthored made is
    // kept.
    signal.DisconnectAll();
    signal.Emit();
    EXPECT_EQ(seen, (std::vector<std::string>{"authored"}));

    seen.clear();
    // An authored connection survives DisconnectAll but not its target: once that is destroyed the
    // signal counts as empty.
    tw->Destroy(target);
    signal.Emit();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(signal.Count(), 0u);
    EXPECT_TRUE(signal.Empty());
}

TEST(Signal, OwnerDestroyedDuringTheEmitIsNotCalledAfterwards) {
    engine::test::TestWorld tw;
    auto* owner = tw->CreateGameObject("owner");
    Signal<> signal;
    int ownedCalls = 0;
    // Connected first, so it runs first and destroys the owner before the owned handler's turn in
    // the same emit. Clearing the pointer keeps the second emit from destroying it again.
    signal.Connect([&] {
        if (owner) tw->Destroy(owner);
        owner = nullptr;
    });
    signal.Connect(owner, [&] { ++ownedCalls; });
    signal.Emit();
    signal.Emit();
    EXPECT_EQ(ownedCalls, 0);
}

// Counts the copies made of it, wherever they happen.
struct CopyCounter {
    // Pointers to totals outside the object, so that every copy adds to the same two numbers.
    int* copies;
    int* calls;
    CopyCounter(int* c, int* k) : copies(c), calls(k) {}
    // Declaring a copy constructor leaves the type without a move constructor, so what would be a
    // move is counted as a copy too.
    CopyCounter(const CopyCounter& o) : copies(o.copies), calls(o.calls) { ++*copies; }
    CopyCounter& operator=(const CopyCounter&) = delete;
    void operator()() const { ++*calls; }
};

TEST(Signal, EmitsCopyNoHandler) {
    Signal<> signal;
    int copies = 0, calls = 0;
    signal.Connect(CopyCounter(&copies, &calls));
    signal.Connect(CopyCounter(&copies, &calls));
    // Connecting may copy the handler, so the baseline is taken afterwards; three emits of two
    // handlers then give 6 calls and no further copy.
    const int afterConnect = copies;
    for (int i = 0; i < 3; ++i) signal.Emit();
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(copies, afterConnect);
}

TEST(Signal, AnEscapedErrorEndsThatEmitOnlyAndThroughAnErrorBoundaryTheRestRun) {
    Signal<> signal;
    std::vector<std::string> seen;
    Signal<>::Id thrower = 0;
    thrower = signal.Connect([&] {
        seen.push_back("thrower");
        // Disconnects during the emit and then throws, so the removal has to be completed while
        // the exception unwinds; the count of 1 below is the "after" handler.
        signal.Disconnect(thrower);
        throw std::runtime_error("handler failed");
    });
    signal.Connect([&] { seen.push_back("after"); });

    EXPECT_THROW(signal.Emit(), std::runtime_error);
    EXPECT_EQ(seen, (std::vector<std::string>{"thrower"}));
    EXPECT_EQ(signal.Count(), 1u);  // the emit's bookkeeping was undone: the ended one is gone

    seen.clear();
    signal.Connect([&] { throw std::runtime_error("second failed"); });
    signal.Connect([&] { seen.push_back("last"); });
    std::vector<std::string> errors;
    // The callback makes each call itself, so its try block covers one handler at a time and
    // "last" still runs after the failure before it.
    signal.EmitThrough([&](const Signal<>::Slot& s) {
        try {
            s.fn();
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"after", "last"}));
    EXPECT_EQ(errors, (std::vector<std::string>{"second failed"}));
}

TEST(Signal, ACopyHasTheSameConnections) {
    Signal<int> signal;
    int sum = 0;
    signal.Connect([&](int n) { sum += n; });
    // Both signals hold a handler that refers to the same sum, so 2 from the copy and 3 from the
    // first make 5.
    Signal<int> copy = signal;
    copy.Emit(2);
    signal.Emit(3);
    EXPECT_EQ(sum, 5);
    EXPECT_EQ(copy.Count(), 1u);
}

}  // namespace

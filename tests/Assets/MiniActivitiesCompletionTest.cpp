/*
 * Checks that MiniActivitiesCompletion adds one to its count at each call and raises
 * activityCompleted whenever the new count has reached the total.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "Assets/Script/MiniActivitiesCompletion.h"
#include "engine/backend/test/TestWorld.h"

namespace {

struct CountCase {
    const char* label;
    int start;
    int total;
    // Whether the 1st, 2nd, 3rd and 4th call raise activityCompleted.
    std::vector<bool> raises;
    friend std::ostream& operator<<(std::ostream& os, const CountCase& c) { return os << c.label; }
};

class MiniActivitiesCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(MiniActivitiesCount, RaisesFromTheCallThatReachesTheTotalOn) {
    const CountCase& c = GetParam();
    engine::test::TestWorld tw;
    auto* counter = tw->CreateGameObject("Counter")->AddComponent<MiniActivitiesCompletion>();
    counter->currentActivityCount = c.start;
    counter->totalActivityCount = c.total;
    int raised = 0;
    counter->activityCompleted.AddListener([&] { ++raised; });

    std::vector<bool> seen;
    // The running total is compared before and after each call, so `seen` records which calls
    // raised, not just how many did.
    for (size_t call = 0; call < c.raises.size(); ++call) {
        const int before = raised;
        counter->CheckActivityCompletion();
        seen.push_back(raised > before);
    }
    EXPECT_EQ(seen, c.raises) << c.label;
    EXPECT_EQ(counter->currentActivityCount, c.start + static_cast<int>(c.raises.size()));
}

// The rule is "reached or passed", not "equal": with start 2 and total 3 the first call makes 3
// and raises, and the next ones, at 4, 5 and 6, raise again.
INSTANTIATE_TEST_SUITE_P(
    Counts, MiniActivitiesCount,
    ::testing::Values(CountCase{"three of three, then again", 0, 3, {false, false, true, true}},
                      CountCase{"authored start value counts", 2, 3, {true, true, true, true}},
                      CountCase{"a total of zero raises at the first call", 0, 0, {true, true}}));

}  // namespace

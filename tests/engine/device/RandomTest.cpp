/*
 * Checks the seeded generator and the static Random calls, which must follow the same sequence:
 * repeatability, the ends of each range and an even spread. The sources have fixed seeds, so the
 * statistical checks do not vary from run to run.
 */
#include "engine/device/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace engine {
namespace {

TEST(RandomTest, SameSeedSameSequenceAndTheSharedSourceFollowsInitState) {
    RandomSource a(1234), b(1234), c(1235);
    int differences = 0;
    for (int i = 0; i < 100; ++i) {
        const uint32_t x = a.NextUInt();
        EXPECT_EQ(x, b.NextUInt());
        differences += x != c.NextUInt();
    }
    EXPECT_GT(differences, 90);

    Random::InitState(77);
    RandomSource reference(77);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 1000), reference.Range(0, 1000));
    // Seeding again rewinds the shared sequence, so its first float is compared with the first
    // float of a new source.
    Random::InitState(77);
    EXPECT_EQ(Random::Range(0.0f, 1.0f), RandomSource(77).Range(0.0f, 1.0f));
}

TEST(RandomTest, IntegerRangeIsHalfOpenAndCoversItsValues) {
    struct Case {
        int min, max;
        bool everyValueSeen;
    };
    // The upper end is excluded: INT_MAX - 2 to INT_MAX gives two values. The last span does not
    // fit in an int, and 5000 draws cannot cover it.
    const std::vector<Case> cases = {
        {0, 3, true}, {-5, 5, true}, {7, 8, true}, {INT_MAX - 2, INT_MAX, true}, {INT_MIN, INT_MAX, false},
    };
    RandomSource source(9);
    for (const auto& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            const int v = source.Range(c.min, c.max);
            ASSERT_GE(v, c.min) << c.min << ".." << c.max;
            ASSERT_LT(v, c.max) << c.min << ".." << c.max;
            seen.insert(v);
        }
        if (c.everyValueSeen) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(c.max - c.min)) << c.min << ".." << c.max;
        }
    }
    // An empty or reversed integer range returns its first argument.
    EXPECT_EQ(source.Range(3, 3), 3);
    EXPECT_EQ(source.Range(5, 2), 5);
    EXPECT_EQ(Random::Range(4, -4), 4);
}

TEST(RandomTest, WideIntegerRangeIsNotBiasedTowardsLowValues) {
    // A span of 3 * 2^30: reducing a 32-bit draw modulo the span would put
    // half of the draws into the first third.
    const int min = INT_MIN;
    // Computed in 64 bits because 3 * 2^30 overflows an int; the result is 2^30, and the first
    // third ends at -2^30.
    const int max = static_cast<int>(static_cast<int64_t>(INT_MIN) + 3 * (int64_t(1) << 30));
    const int64_t firstThirdEnd = static_cast<int64_t>(min) + (int64_t(1) << 30);
    RandomSource source(42);
    int inFirstThird = 0;
    constexpr int kDraws = 30000;
    for (int i = 0; i < kDraws; ++i) inFirstThird += source.Range(min, max) < firstThirdEnd;
    EXPECT_NEAR(inFirstThird / double(kDraws), 1.0 / 3.0, 0.02);
}

TEST(RandomTest, FloatRangeIsInclusiveAndStaysInside) {
    RandomSource source(3);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        const float v = source.Range(1.0f, 2.0f);
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 2.0f);
        sum += v;
        // Reversed float bounds still give a value between them, unlike the integer overload,
        // which returns the first one.
        const float reversed = source.Range(3.0f, 1.0f);
        ASSERT_GE(reversed, 1.0f);
        ASSERT_LE(reversed, 3.0f);
        const float value = source.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
    EXPECT_NEAR(sum / 10000, 1.5, 0.02);
    EXPECT_EQ(source.Range(2.5f, 2.5f), 2.5f);
    // The span of this range does not fit in a float.
    int inside = 0;
    for (int i = 0; i < 100; ++i) {
        const float v = source.Range(-3.0e38f, 3.0e38f);
        ASSERT_TRUE(v >= -3.0e38f && v <= 3.0e38f);
        // Counts values strictly between the ends, so a result that overflowed and was clamped to
        // an end would not pass.
        inside += v > -3.0e38f && v < 3.0e38f;
    }
    EXPECT_GT(inside, 95);
}

TEST(RandomTest, ChanceHonoursItsEnds) {
    RandomSource source(5);
    int hits = 0;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_FALSE(source.Chance(0.0));
        ASSERT_TRUE(source.Chance(1.0));
        hits += source.Chance(0.25);
    }
    // The standard deviation is about 14 hits, so 60 leaves more than four of them.
    EXPECT_NEAR(hits, 250, 60);
}

}  // namespace
}  // namespace engine

/*
 * Holds the portable number conversions to the same results as the engine's usual ones, in both
 * directions. Values are turned into text by both and compared, then one table of inputs is run
 * through both parsers.
 */
#include "engine/core/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

// The portable forms stand in for std::to_chars / std::from_chars where the
// library lacks them; they must give the same texts and values.
TEST(NumberTextTest, PortableShortestTextMatchesTheStandardForms) {
    // The list includes the smallest and largest positive doubles, and 0.1 + 0.2, which needs 17
    // digits: 0.30000000000000004.
    const double doubles[] = {0.0,  3.0,    1.5,     0.0012,    12.6,    -0.1,   1e20,
                              1e-7, 100000, 1234567, 0.1 + 0.2, 1.0 / 3, 5e-324, 1.7976931348623157e308};
    for (double v : doubles) EXPECT_EQ(portable::ShortestText(v), ShortestText(v)) << v;
    // Floats need their own check: 0.1f is "0.1" as a float, but widened to double it would need
    // many more digits.
    const float floats[] = {0.0f, 12.6f, 12.0f, 0.1f, 1.0f / 3, 16777216.0f, -2.5e-6f, 3.4028235e38f};
    for (float v : floats) EXPECT_EQ(portable::ShortestText(v), ShortestText(v)) << v;
    for (double v : doubles) EXPECT_EQ(*ParseDouble(portable::ShortestText(v)), v) << "reads back";
}

TEST(NumberTextTest, PortableParseTakesWhatFromCharsTakes) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // The whole text must be a number, so "12px" and "1 " fail despite a good start. A value
    // beyond the range of double, such as 1e999, fails instead of becoming infinity.
    const Case cases[] = {
        {"0", true, 0},    {"-1.25", true, -1.25}, {"1e3", true, 1000}, {".5", true, 0.5},
        {"7.", true, 7},   {"", false, 0},         {"-", false, 0},     {" 1", false, 0},
        {"1 ", false, 0},  {"+1", false, 0},       {"0x10", false, 0},  {"1e", false, 0},
        {"abc", false, 0}, {"1e999", false, 0},    {"12px", false, 0},
    };
    for (const Case& c : cases) {
        for (auto parse : {&ParseDouble, &portable::ParseDouble}) {
            auto got = parse(c.text);
            EXPECT_EQ(got.has_value(), c.ok) << '"' << c.text << '"';
            if (got && c.ok) {
                EXPECT_EQ(*got, c.value) << c.text;
            }
        }
    }
    EXPECT_TRUE(std::isinf(*portable::ParseDouble("-inf")));
    EXPECT_TRUE(std::isnan(*portable::ParseDouble("nan")));
}

}  // namespace
}  // namespace engine

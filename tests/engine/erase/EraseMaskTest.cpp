/*
 * Drives an erase mask, one byte per pixel from erased to intact, and compares the outcome with
 * recounts, hand-worked values or a second mask. Stamps, strokes and fills go in; single pixels,
 * the running erased sum, the progress share, the changed flag and the dirty rectangle are read
 * back. The flag and the rectangle are reset by separate calls, so a test that needs a quiet
 * starting point has to make both. Pixel centres lie at half coordinates: a stamp at (10.5, 10.5)
 * sits in the middle of pixel (10, 10).
 */
#include "engine/erase/EraseMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Errors.h"

namespace engine {
namespace {

using Mode = EraseMask::Mode;
using Brush = EraseMask::Brush;

// Full hardness leaves no falloff, so a pixel's state depends only on whether its centre is within
// 4 px of the stamp. Spacing keeps its default.
constexpr Brush kHard{.radius = 4.0f, .hardness = 1.0f};

// Counts pixels by state so tests read as "how many erased", not byte sums.
int CountEqual(const EraseMask& mask, std::uint8_t value) {
    int n = 0;
    for (std::uint8_t m : mask.Data()) n += m == value ? 1 : 0;
    return n;
}

// Copies the bytes, so the result stays as it was while later stamps change the mask.
std::vector<std::uint8_t> Snapshot(const EraseMask& mask) {
    return {mask.Data().begin(), mask.Data().end()};
}

// ---------------------------------------------------------------------------
// The kept sum must equal a full recount whatever sequence of stamps,
// strokes and fills reached the mask.

struct ExactnessCase {
    int width;
    int height;
    // True gives random alpha around the visibility threshold, false a fully opaque layer.
    bool holes;
};
// GoogleTest would otherwise print the raw bytes, padding included.
void PrintTo(const ExactnessCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << (c.holes ? " with holes" : "");
}

class EraseMaskExactness : public ::testing::TestWithParam<ExactnessCase> {};

TEST_P(EraseMaskExactness, KeptSumEqualsRecountAfterRandomStamps) {
    const auto [width, height, holes] = GetParam();
    // The seed depends on the size, so each size gets its own repeatable run: 17x9 gives 1234 +
    // 527 + 9 = 1770. The variant with holes shares the seed but spends draws on alpha first, so
    // its stamps differ.
    std::mt19937 rng(1234u + width * 31u + height);

    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(width) * height, 255);
    if (holes) {
        // Random alpha around the visibility threshold plus a fully clear band.
        std::uniform_int_distribution<int> a(0, 20);
        // Values 0 to 9 of the 21 possible fall below the default threshold of 10, so a little
        // under half of the pixels do not count towards progress.
        for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<std::uint8_t>(a(rng));
        // The bare x index stays in row 0 and clears every third pixel there. In the 1x1 case it
        // clears the only pixel, so the progress checks at the end also run with nothing visible.
        for (int x = 0; x < width; x += 3) alpha[x] = 0;
    }
    EraseMask mask(width, height, alpha);
    // Checked before any stamp, so a wrong starting sum is not mistaken for drift in the updates.
    ASSERT_EQ(mask.ErasedSum(), mask.Recount());

    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    // Centres range from half a mask plus 8 px before the near edge to the same distance past the
    // far one. For width 256 that is -136 to 392, so many stamps are clipped or miss entirely.
    std::uniform_real_distribution<float> px(-0.5f * w - 8.0f, 1.5f * w + 8.0f);
    std::uniform_real_distribution<float> py(-0.5f * h - 8.0f, 1.5f * h + 8.0f);
    std::uniform_real_distribution<float> radius(0.05f, 0.4f * std::max(w, h) + 3.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> kind(0, 99);

    for (int n = 0; n < 10000; ++n) {
        // The ranges stay inside what the brush check accepts: radius from 0.05, hardness from 0
        // to 1, spacing from 0.05 to 1. A rejected brush would throw and end the run.
        const Brush brush{.radius = radius(rng), .hardness = unit(rng), .spacing = 0.05f + 0.95f * unit(rng)};
        const Mode mode = kind(rng) % 2 == 0 ? Mode::Erase : Mode::Restore;
        // Out of 100 draws, 70 give a stamp, 29 a stroke and 1 a fill, so about 100 of the 10000
        // steps reset the whole mask to one value.
        const int k = kind(rng);
        if (k < 70) {
            // C++ leaves the order in which arguments are evaluated open, so x and y may take
            // their draws in either order on different compilers. The sums must agree for any
            // sequence, so nothing here relies on one.
            mask.Stamp(mode, px(rng), py(rng), brush);
        } else if (k < 99) {
            mask.Stroke(mode, px(rng), py(rng), px(rng), py(rng), brush);
        } else {
            // Gives even values from 0 to 198, so fills mostly leave partly erased pixels for the
            // next steps to work on.
            mask.Fill(static_cast<std::uint8_t>(kind(rng) * 2));
        }
        // Checking every 1000 steps narrows a drift down to the block of steps that caused it.
        if (n % 1000 == 999) {
            ASSERT_EQ(mask.ErasedSum(), mask.Recount()) << "after step " << n;
        }
    }
    EXPECT_EQ(mask.ErasedSum(), mask.Recount());
    EXPECT_DOUBLE_EQ(mask.Progress(), mask.RecountProgress());
    EXPECT_GE(mask.Progress(), 0.0);
    EXPECT_LE(mask.Progress(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EraseMaskExactness,
                         ::testing::Values(ExactnessCase{1, 1, false}, ExactnessCase{1, 1, true},
                                           ExactnessCase{17, 9, false}, ExactnessCase{17, 9, true},
                                           ExactnessCase{256, 256, false}, ExactnessCase{256, 256, true},
                                           ExactnessCase{1000, 37, false}, ExactnessCase{1000, 37, true}),
                         [](const auto& info) {
                             // GoogleTest wants unique suffixes made of letters, digits and
                             // underscores, hence "17x9_holes" and not the text from PrintTo.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) +
                                    (info.param.holes ? "_holes" : "_solid");
                         });

// ---------------------------------------------------------------------------
// Construction and visibility.

TEST(EraseMask, AlphaBelowThresholdDoesNotCount) {
    // 9 is below the default threshold of 10, 10 itself counts.
    const std::vector<std::uint8_t> alpha = {0, 9, 10, 255};
    EraseMask mask(4, 1, alpha);
    EXPECT_EQ(mask.VisibleCount(), 2);
    EXPECT_FALSE(mask.IsVisible(1, 0));
    EXPECT_TRUE(mask.IsVisible(2, 0));

    // With the threshold raised to 200 only the 255 pixel still counts.
    EraseMask strict(4, 1, alpha, 200);
    EXPECT_EQ(strict.VisibleCount(), 1);
}

TEST(EraseMask, FromRgbaReadsTheAlphaChannel) {
    // Alpha is the fourth byte of each pixel, here 0, 255 and 40. The 40 passes the default
    // threshold of 10.
    const std::vector<std::uint8_t> rgba = {255, 255, 255, 0, 0, 0, 0, 255, 10, 20, 30, 40};
    EraseMask mask = EraseMask::FromRgba(3, 1, rgba);
    EXPECT_FALSE(mask.IsVisible(0, 0));  // white but transparent
    EXPECT_TRUE(mask.IsVisible(1, 0));   // black but opaque
    EXPECT_TRUE(mask.IsVisible(2, 0));
}

TEST(EraseMask, BadSizesAreRejected) {
    // Six bytes fit neither call that takes them: a 2x4 mask needs 8 alpha values, and 2x3 RGBA
    // pixels need 24 bytes. In the At call, x = 3 is one past the last column of a 3x3 mask.
    const std::vector<std::uint8_t> alpha(6, 255);
    EXPECT_THROW(EraseMask(0, 5), ArgumentOutOfRangeError);
    EXPECT_THROW(EraseMask(5, -1), ArgumentOutOfRangeError);
    EXPECT_THROW(EraseMask(2, 4, alpha), ArgumentOutOfRangeError);
    EXPECT_THROW(EraseMask::FromRgba(2, 3, alpha), ArgumentOutOfRangeError);
    EXPECT_THROW(EraseMask(3, 3).At(3, 0), IndexOutOfRangeError);
}

// A starting value is a state, not an edit: an untouched mask reports no change and has an empty
// dirty rectangle.
TEST(EraseMask, InitialValueSetsStartingProgress) {
    EXPECT_DOUBLE_EQ(EraseMask(8, 8).Progress(), 0.0);
    EXPECT_DOUBLE_EQ(EraseMask(8, 8, EraseMask::kErased).Progress(), 1.0);
    EXPECT_FALSE(EraseMask(8, 8).MaskChanged());
    EXPECT_TRUE(EraseMask(8, 8).DirtyRect().Empty());
}

// ---------------------------------------------------------------------------
// Argument checks: the error names the argument and the mask is untouched.

struct BadBrushCase {
    // Doubles as the test name suffix, so it may hold only letters, digits and underscores.
    const char* label;
    Brush brush;
    // Kept apart from the brush so that a case can pair a valid brush with a bad coordinate.
    float x;
    const char* param;
};

class EraseMaskBadArgument : public ::testing::TestWithParam<BadBrushCase> {};

TEST_P(EraseMaskBadArgument, IsRejectedAndChangesNothing) {
    const BadBrushCase& c = GetParam();
    EraseMask mask(16, 16);
    try {
        mask.Stamp(Mode::Erase, c.x, 8.0f, c.brush);
        // Reached only if Stamp does not throw. FAIL returns from the test body, so the checks
        // below are skipped.
        FAIL() << "Stamp accepted " << c.label;
    } catch (const ArgumentOutOfRangeError& e) {
        EXPECT_EQ(e.paramName, c.param);
    }
    // Stroke has to apply the same checks, with the bad coordinate as its starting x.
    EXPECT_THROW(mask.Stroke(Mode::Restore, c.x, 8.0f, 10.0f, 8.0f, c.brush), ArgumentOutOfRangeError);
    EXPECT_EQ(CountEqual(mask, EraseMask::kIntact), 16 * 16);
    EXPECT_FALSE(mask.MaskChanged());
}

// Every ordered comparison with NaN is false, so a check written as radius <= 0 would let it
// through, and infinity passes any check that only asks for a positive number. Both therefore get
// cases of their own.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Each case breaks one value and leaves the others valid, so the reported name can only belong to
// that value.
INSTANTIATE_TEST_SUITE_P(
    Cases, EraseMaskBadArgument,
    ::testing::Values(BadBrushCase{"zero_radius", {.radius = 0.0f}, 8.0f, "radius"},
                      BadBrushCase{"negative_radius", {.radius = -3.0f}, 8.0f, "radius"},
                      BadBrushCase{"nan_radius", {.radius = kNaN}, 8.0f, "radius"},
                      BadBrushCase{"infinite_radius", {.radius = kInf}, 8.0f, "radius"},
                      BadBrushCase{"hardness_below", {.radius = 3.0f, .hardness = -0.1f}, 8.0f, "hardness"},
                      BadBrushCase{"hardness_above", {.radius = 3.0f, .hardness = 1.5f}, 8.0f, "hardness"},
                      BadBrushCase{"zero_spacing", {.radius = 3.0f, .spacing = 0.0f}, 8.0f, "spacing"},
                      BadBrushCase{"wide_spacing", {.radius = 3.0f, .spacing = 2.0f}, 8.0f, "spacing"},
                      BadBrushCase{"nan_point", {.radius = 3.0f}, kNaN, "x"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(EraseMask, RejectionMessageCarriesTheValue) {
    EraseMask mask(4, 4);
    try {
        // -2.5 is exact in binary, so it prints without rounding digits and can be searched for as
        // text.
        mask.Stamp(Mode::Erase, 1.0f, 1.0f, {.radius = -2.5f});
        FAIL();
    } catch (const ArgumentOutOfRangeError& e) {
        EXPECT_NE(std::string(e.what()).find("'radius'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("-2.5"), std::string::npos) << e.what();
    }
}

// ---------------------------------------------------------------------------
// Brush shape.

TEST(EraseMask, HardStampErasesExactlyTheDisc) {
    EraseMask mask(21, 21);
    mask.Stamp(Mode::Erase, 10.5f, 10.5f, kHard);  // centred on pixel (10, 10)
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
            const double d = std::hypot(x - 10, y - 10);
            // Pixels at exactly 4 px, such as (14, 10), lie on the rim. The gap between 3.99 and
            // 4.01 leaves them unchecked, so rounding there cannot decide the result.
            if (d < 3.99) {
                EXPECT_EQ(mask.At(x, y), EraseMask::kErased) << x << "," << y;
            } else if (d > 4.01) {
                EXPECT_EQ(mask.At(x, y), EraseMask::kIntact) << x << "," << y;
            }
        }
    }
}

TEST(EraseMask, SoftStampFallsOffWithDistance) {
    EraseMask mask(41, 1);
    // The hard core is 0.25 * 16 = 4 px and the falloff runs from there to 16 px. Pixel 23 is 3 px
    // from the centre, pixel 30 is 10 px away, and pixels 36 and 4 are exactly 16 px away, where
    // the brush no longer acts.
    mask.Stamp(Mode::Erase, 20.5f, 0.5f, {.radius = 16.0f, .hardness = 0.25f});
    EXPECT_EQ(mask.At(20, 0), EraseMask::kErased);
    EXPECT_EQ(mask.At(23, 0), EraseMask::kErased);  // inside the hard core (4 px)
    for (int x = 21; x < 40; ++x) EXPECT_LE(mask.At(x - 1, 0), mask.At(x, 0)) << "at " << x;
    EXPECT_GT(mask.At(30, 0), EraseMask::kErased);  // partly erased in the falloff
    EXPECT_LT(mask.At(30, 0), EraseMask::kIntact);
    EXPECT_EQ(mask.At(36, 0), EraseMask::kIntact);  // beyond the radius
    EXPECT_EQ(mask.At(4, 0), EraseMask::kIntact);
}

TEST(EraseMask, RepeatedSoftStampsDoNotHardenTheEdge) {
    EraseMask mask(41, 1);
    const Brush soft{.radius = 16.0f, .hardness = 0.0f};
    mask.Stamp(Mode::Erase, 20.5f, 0.5f, soft);
    const auto once = Snapshot(mask);
    // An erase that subtracted its strength every time would eat the falloff away over these 20
    // stamps. Every byte has to stay as the first stamp left it.
    for (int i = 0; i < 20; ++i) mask.Stamp(Mode::Erase, 20.5f, 0.5f, soft);
    EXPECT_EQ(Snapshot(mask), once);
}

TEST(EraseMask, RestoreRaisesWhatEraseLowered) {
    EraseMask mask(32, 32);
    const Brush hard{.radius = 10.0f, .hardness = 1.0f};
    mask.Stamp(Mode::Erase, 16.0f, 16.0f, hard);
    // Without this, an erase that did nothing would let the restore checks below pass.
    ASSERT_GT(mask.Progress(), 0.0);
    mask.Stamp(Mode::Restore, 16.0f, 16.0f, hard);
    EXPECT_EQ(CountEqual(mask, EraseMask::kIntact), 32 * 32);
    EXPECT_EQ(mask.ErasedSum(), 0);
}

// A soft restore raises each pixel to at least the brush strength there and
// never lowers one.
TEST(EraseMask, SoftRestoreRaisesToTheBrushStrength) {
    EraseMask mask(41, 1, EraseMask::kErased);
    // Replaces the erased start with 100 everywhere, a level between the weak edge of the brush
    // and its full strength at the centre.
    mask.Fill(100);
    const auto before = Snapshot(mask);
    mask.Stamp(Mode::Restore, 20.5f, 0.5f, {.radius = 16.0f, .hardness = 0.0f});
    EXPECT_EQ(mask.At(20, 0), EraseMask::kIntact);
    for (int x = 0; x < 41; ++x) EXPECT_GE(mask.At(x, 0), before[x]) << x;
    EXPECT_EQ(mask.At(34, 0), 100);  // weak edge: below what is already there
    EXPECT_EQ(mask.At(0, 0), 100);   // outside the radius
}

// Masks narrower than 16 pixels take the pixel-by-pixel path, wider ones the
// vector path; the same stamp must write the same bytes in both.
TEST(EraseMask, NarrowAndWideMasksStampAlike) {
    std::mt19937 rng(99);
    // Positions reach 3 px past both sides of the 13 px masks, so clipped stamps are compared too.
    std::uniform_real_distribution<float> pos(-3.0f, 16.0f), radius(0.5f, 9.0f), unit(0.0f, 1.0f);
    for (int n = 0; n < 200; ++n) {
        // Fresh masks for each stamp tie a mismatch to the one stamp printed in the message. Only
        // the 13 columns both masks share are compared.
        EraseMask narrow(13, 13), wide(64, 13);
        const Brush brush{.radius = radius(rng), .hardness = unit(rng)};
        const float x = pos(rng), y = pos(rng);
        narrow.Stamp(Mode::Erase, x, y, brush);
        wide.Stamp(Mode::Erase, x, y, brush);
        for (int py = 0; py < 13; ++py)
            for (int px = 0; px < 13; ++px)
                ASSERT_EQ(narrow.At(px, py), wide.At(px, py))
                    << "stamp " << x << "," << y << " r " << brush.radius << " h " << brush.hardness << " at "
                    << px << "," << py;
    }
}

// Stamps at and beyond every edge and corner clip to the mask.
TEST(EraseMask, StampsAtTheEdgesClip) {
    struct Case {
        float x, y;
        bool touches;
    };
    // With radius 4, a stamp at y = -3.4 is 3.9 px above the centres of row 0 and, with the half
    // pixel sideways, 3.93 px from the nearest, so it just touches. At y = -4.5 it is 5 px away
    // and misses. The huge coordinates do not fit in an int, so they must be clipped before any
    // conversion to a pixel index.
    const Case cases[] = {
        {0.0f, 0.0f, true},   {16.0f, 0.0f, true},   {-2.0f, 5.0f, true},  {18.0f, 9.0f, true},
        {8.0f, -3.4f, true},  {8.0f, 13.4f, true},   {-4.5f, 5.0f, false}, {20.5f, 5.0f, false},
        {8.0f, -4.5f, false}, {-1e9f, -1e9f, false}, {3e38f, 5.0f, false}, {8.0f, 8.0f, true},
    };
    for (const Case& c : cases) {
        EraseMask mask(16, 10);
        mask.Stamp(Mode::Erase, c.x, c.y, kHard);
        EXPECT_EQ(mask.ErasedSum(), mask.Recount()) << c.x << "," << c.y;
        EXPECT_EQ(mask.MaskChanged(), c.touches) << c.x << "," << c.y;
        EXPECT_EQ(mask.ErasedSum() > 0, c.touches) << c.x << "," << c.y;
        // Exactly the pixels within the radius, none wrapped onto another row.
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Works out the expected disc from pixel centres. Rows are stored one after
                // another, so a write past the right edge would show up at the start of the next
                // row.
                const bool inside = std::hypot(x + 0.5 - c.x, y + 0.5 - c.y) < kHard.radius;
                EXPECT_EQ(mask.At(x, y), inside ? EraseMask::kErased : EraseMask::kIntact)
                    << "stamp " << c.x << "," << c.y << " pixel " << x << "," << y;
            }
        }
    }
}

TEST(EraseMask, BrushLargerThanTheMaskCoversIt) {
    EraseMask mask(7, 3);
    // The core alone reaches 0.9 * 1e6 px, so all 7 * 3 = 21 pixels get full strength.
    mask.Stamp(Mode::Erase, 3.0f, 1.0f, {.radius = 1e6f, .hardness = 0.9f});
    EXPECT_EQ(CountEqual(mask, EraseMask::kErased), 21);
    EXPECT_DOUBLE_EQ(mask.Progress(), 1.0);
}

// ---------------------------------------------------------------------------
// Strokes.

TEST(EraseMask, FastDragLeavesNoGaps) {
    const Brush brush{.radius = 6.0f, .hardness = 1.0f};
    EraseMask dragged(1000, 40);
    dragged.Stroke(Mode::Erase, 2.0f, 20.0f, 997.0f, 20.0f, brush);  // one frame's move across the mask

    // These rows have centres at most 3.5 px from the path. At that offset a disc of radius 6
    // reaches sqrt(36 - 12.25), about 4.87 px, to each side, so stamps up to about 9.7 px apart
    // leave no gap. Row 10 is 9.5 px off and stays intact.
    for (int x = 2; x <= 997; ++x)
        for (int y = 16; y <= 23; ++y) ASSERT_EQ(dragged.At(x, y), EraseMask::kErased) << x << "," << y;
    EXPECT_EQ(dragged.At(500, 10), EraseMask::kIntact);

    // Two stamps at the ends alone would leave the middle untouched.
    EraseMask ends(1000, 40);
    ends.Stamp(Mode::Erase, 2.0f, 20.0f, brush);
    ends.Stamp(Mode::Erase, 997.0f, 20.0f, brush);
    EXPECT_EQ(ends.At(500, 20), EraseMask::kIntact);
}

TEST(EraseMask, DiagonalStrokeFromFarOffIsClippedAndStillCovers) {
    EraseMask mask(64, 64);
    // The path is over 2.8 billion px long, so stamping all of it is out of the question and it
    // must be cut to the mask first. Floats near 1e9 are also 64 apart, too coarse to step along
    // from the far end.
    mask.Stroke(Mode::Erase, -1e9f, -1e9f, 1e9f, 1e9f, {.radius = 3.0f, .hardness = 1.0f});
    for (int i = 0; i < 64; ++i) EXPECT_EQ(mask.At(i, i), EraseMask::kErased) << i;
    // This corner is about 44.5 px from the diagonal, well outside the radius of 3.
    EXPECT_EQ(mask.At(0, 63), EraseMask::kIntact);
    EXPECT_EQ(mask.ErasedSum(), mask.Recount());
}

TEST(EraseMask, StrokeThatMissesTheMaskChangesNothing) {
    EraseMask mask(32, 32);
    // The path spans the full width but runs at y = -10, so a radius of 4 reaches only y = -6.
    mask.Stroke(Mode::Erase, -50.0f, -10.0f, 100.0f, -10.0f, kHard);
    EXPECT_FALSE(mask.MaskChanged());
    EXPECT_EQ(mask.ErasedSum(), 0);
}

// With equal ends there is no length to divide by and no direction to step in, yet the point must
// still be stamped.
TEST(EraseMask, ZeroLengthStrokeStampsItsPoint) {
    EraseMask mask(16, 16);
    mask.Stroke(Mode::Erase, 8.0f, 8.0f, 8.0f, 8.0f, kHard);
    EXPECT_EQ(mask.At(8, 8), EraseMask::kErased);
}

TEST(EraseMask, RestoreStrokePaintsTheLayerBack) {
    EraseMask mask(200, 20, EraseMask::kErased);
    mask.Stroke(Mode::Restore, 0.0f, 10.0f, 200.0f, 10.0f, {.radius = 5.0f, .hardness = 1.0f});
    for (int x = 0; x < 200; ++x) ASSERT_EQ(mask.At(x, 10), EraseMask::kIntact) << x;
    EXPECT_EQ(mask.At(100, 0), EraseMask::kErased);
}

// ---------------------------------------------------------------------------
// Progress in both modes.

TEST(EraseMask, ProgressCountsOnlyVisiblePixels) {
    // Left half visible, right half transparent.
    std::vector<std::uint8_t> alpha(std::size_t{20} * 10, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) alpha[y * 20 + x] = 255;
    EraseMask mask(20, 10, alpha);

    // Erasing the transparent half moves nothing.
    mask.Stamp(Mode::Erase, 15.0f, 5.0f, {.radius = 4.9f, .hardness = 1.0f});
    // Transparent pixels are still written and flagged; they are only left out of the progress.
    EXPECT_TRUE(mask.MaskChanged());
    EXPECT_DOUBLE_EQ(mask.Progress(), 0.0);

    // Erasing the visible half completes the picture.
    mask.Stroke(Mode::Erase, 5.0f, -20.0f, 5.0f, 30.0f, {.radius = 7.5f, .hardness = 1.0f});
    EXPECT_DOUBLE_EQ(mask.Progress(), 1.0);
}

TEST(EraseMask, ProgressIsTheExactErasedShare) {
    EraseMask mask(4, 1);
    // The centre of pixel 1 is 1 px away, beyond the radius of 0.6. One erased pixel adds 255 to
    // the sum, and 255 / (4 * 255) = 0.25.
    mask.Stamp(Mode::Erase, 0.5f, 0.5f, {.radius = 0.6f, .hardness = 1.0f});  // pixel 0 only
    EXPECT_EQ(mask.ErasedSum(), 255);
    EXPECT_DOUBLE_EQ(mask.Progress(), 0.25);
    // Each pixel now counts 255 - 128 = 127 towards the sum. Pixel 0 goes up from erased, so its
    // share has to shrink.
    mask.Fill(128);  // every pixel half there
    EXPECT_DOUBLE_EQ(mask.Progress(), 127.0 / 255.0);
}

TEST(EraseMask, RestoreModeProgressFallsAsThePictureComesBack) {
    EraseMask mask(100, 100, EraseMask::kErased);  // a restore picture starts erased
    EXPECT_DOUBLE_EQ(mask.Progress(), 1.0);
    EXPECT_DOUBLE_EQ(mask.Restored(), 0.0);

    double last = mask.Progress();
    // Ten strokes at y = 5, 15 and so on to 95 each cover a band of ten rows. Their ends lie 10 px
    // outside the mask, so the rounded tips never show.
    for (int row = 5; row < 100; row += 10) {
        const auto y = static_cast<float>(row);
        mask.Stroke(Mode::Restore, -10.0f, y, 110.0f, y, {.radius = 5.0f, .hardness = 1.0f});
        EXPECT_LT(mask.Progress(), last);
        last = mask.Progress();
    }
    // The outer rows of a band are 4.5 px off a path of radius 5, where a disc is narrow and small
    // notches may remain. The limit therefore allows a tenth to stay erased.
    EXPECT_LE(mask.Progress(), 0.1);
    EXPECT_GE(mask.Restored(), 0.9);
    EXPECT_DOUBLE_EQ(mask.Restored(), 1.0 - mask.Progress());
}

TEST(EraseMask, NoVisiblePixelsReadsAsNoProgress) {
    const std::vector<std::uint8_t> alpha(9, 0);
    EraseMask mask(3, 3, alpha);
    // Progress would be 0 / 0 here, so both ways of computing it must handle the empty case and
    // return 0.
    mask.Fill(EraseMask::kErased);
    EXPECT_EQ(mask.VisibleCount(), 0);
    EXPECT_DOUBLE_EQ(mask.Progress(), 0.0);
    EXPECT_DOUBLE_EQ(mask.RecountProgress(), 0.0);
}

// ---------------------------------------------------------------------------
// Fill, the changed flag and the dirty rectangle.

TEST(EraseMask, FillSetsEveryPixelAndFlagsOnlyRealChange) {
    EraseMask mask(30, 20);
    mask.Stamp(Mode::Erase, 10.0f, 10.0f, kHard);
    // The stamp has set the flag and grown the rectangle. Both are reset so that the checks below
    // see the fill alone.
    mask.ClearMaskChanged();
    mask.TakeDirtyRect();

    mask.Fill(EraseMask::kErased);
    EXPECT_EQ(CountEqual(mask, EraseMask::kErased), 600);
    EXPECT_DOUBLE_EQ(mask.Progress(), 1.0);
    EXPECT_TRUE(mask.MaskChanged());
    // Some pixels were already erased, but the corners were not, so the box around the changes is
    // still the whole mask.
    EXPECT_EQ(mask.TakeDirtyRect(), (EraseMask::Rect{0, 0, 30, 20}));

    mask.ClearMaskChanged();
    mask.Fill(EraseMask::kErased);  // already so
    EXPECT_FALSE(mask.MaskChanged());
    EXPECT_TRUE(mask.DirtyRect().Empty());

    mask.Fill(EraseMask::kIntact);
    EXPECT_DOUBLE_EQ(mask.Progress(), 0.0);
    EXPECT_EQ(mask.ErasedSum(), mask.Recount());
}

TEST(EraseMask, ChangedFlagFollowsRealChangesOnly) {
    EraseMask mask(32, 32);
    mask.Stamp(Mode::Restore, 16.0f, 16.0f, kHard);  // restoring an intact mask
    EXPECT_FALSE(mask.MaskChanged());
    mask.Stamp(Mode::Erase, 16.0f, 16.0f, kHard);
    EXPECT_TRUE(mask.MaskChanged());
    mask.ClearMaskChanged();
    mask.Stamp(Mode::Erase, 16.0f, 16.0f, kHard);  // same stamp again
    EXPECT_FALSE(mask.MaskChanged());
    // Sets the flag without touching a byte and widens the dirty rectangle to the whole mask.
    mask.MarkChanged();
    EXPECT_TRUE(mask.MaskChanged());
    EXPECT_EQ(mask.TakeDirtyRect(), (EraseMask::Rect{0, 0, 32, 32}));
}

// Random stamps on a mask wide enough for the vector path and on one narrow
// enough for the pixel-by-pixel path: the rectangle is exactly the bounding
// box of what changed since it was last taken.
TEST(EraseMask, DirtyRectIsTheBoundingBoxOfChanges) {
    for (const int width : {128, 13}) {
        const int height = 64;
        EraseMask mask(width, height);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(-10.0f, static_cast<float>(width) + 10.0f),
            y(-10.0f, static_cast<float>(height) + 10.0f), r(0.5f, 12.0f);
        for (int round = 0; round < 50; ++round) {
            const auto before = Snapshot(mask);
            const int stamps = 1 + round % 3;
            // All stamps of a round share one mode, so values move in one direction only. Mixing
            // modes could change a pixel and put it back, and comparing before with after would
            // then miss it.
            for (int s = 0; s < stamps; ++s)
                mask.Stamp(round % 4 == 3 ? Mode::Restore : Mode::Erase, x(rng), y(rng),
                           {.radius = r(rng), .hardness = 0.5f});
            // Starts as an inverted box, so the first changed pixel sets all four sides; x1 still
            // at -1 afterwards means nothing changed.
            int x0 = width, y0 = height, x1 = -1, y1 = -1;
            for (int py = 0; py < height; ++py) {
                for (int px = 0; px < width; ++px) {
                    if (before[py * width + px] == mask.At(px, py)) continue;
                    x0 = std::min(x0, px);
                    y0 = std::min(y0, py);
                    x1 = std::max(x1, px);
                    y1 = std::max(y1, py);
                }
            }
            // Rect holds a corner and a size, and both ends are inclusive, hence the + 1: columns
            // 46 to 54 are 9 wide.
            const EraseMask::Rect expected =
                x1 < 0 ? EraseMask::Rect{} : EraseMask::Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
            ASSERT_EQ(mask.TakeDirtyRect(), expected) << "width " << width << " round " << round;
            EXPECT_TRUE(mask.DirtyRect().Empty());
        }
    }
}

TEST(EraseMask, DirtyRectGrowsOverStampsUntilTaken) {
    EraseMask mask(200, 200);
    mask.Stamp(Mode::Erase, 50.5f, 60.5f, {.radius = 5.0f, .hardness = 1.0f});
    // Pixels exactly 5 px from the centre pixel (50, 60) are not erased, so the disc covers
    // columns 46 to 54 and rows 56 to 64.
    EXPECT_EQ(mask.DirtyRect(), (EraseMask::Rect{46, 56, 9, 9}));
    mask.Stamp(Mode::Erase, 150.5f, 20.5f, {.radius = 5.0f, .hardness = 1.0f});
    // The second disc covers columns 146 to 154 and rows 16 to 24. Together that is columns 46 to
    // 154, 109 wide, and rows 16 to 64, 49 high.
    EXPECT_EQ(mask.TakeDirtyRect(), (EraseMask::Rect{46, 16, 109, 49}));
    mask.Stamp(Mode::Erase, 150.5f, 20.5f, {.radius = 5.0f, .hardness = 1.0f});  // nothing left to erase
    EXPECT_TRUE(mask.TakeDirtyRect().Empty());
}

}  // namespace
}  // namespace engine

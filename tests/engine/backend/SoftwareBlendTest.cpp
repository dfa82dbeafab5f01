// Every instruction-set path of the block blend must give the bytes of the
// one-pixel reference (which DirectBlendTest holds to SDL's blitter), for
// every source value, destination value and alpha, in both source formats.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/backend/sdl/SoftwareBlend.h"

namespace {

using engine::BlendPath;

struct PinnedPath {
    ~PinnedPath() { engine::ResetBlendPath(); }
};

const char* Name(BlendPath p) {
    return p == BlendPath::Avx2 ? "avx2" : p == BlendPath::Sse2 ? "sse2" : "portable";
}

std::vector<BlendPath> Paths() {
    std::vector<BlendPath> paths;
    for (BlendPath p : {BlendPath::Portable, BlendPath::Sse2, BlendPath::Avx2})
        if (engine::BlendPathAvailable(p)) paths.push_back(p);
    return paths;
}

// Source pixel (alpha x, value y) as ARGB, its channels spread so that each
// meets every destination value.
uint32_t SourceArgb(int a, int v) {
    return uint32_t(a) << 24 | uint32_t(v) << 16 | uint32_t(v ^ 0x5A) << 8 | uint32_t(255 - v);
}
uint32_t DestArgb(int d) {
    return uint32_t(d ^ 0x3C) << 24 | uint32_t(d) << 16 | uint32_t(255 - d) << 8 | uint32_t(d ^ 0xA5);
}

TEST(SoftwareBlend, EveryPathGivesTheReferenceBytesForEverySourceDestinationAndAlpha) {
    PinnedPath pinned;
    // 256 x 256: alpha along x, so one vector mixes see-through, opaque and
    // partial pixels at both ends of each row.
    constexpr int kSide = 256;
    std::vector<uint32_t> argb(kSide * kSide);
    std::vector<uint8_t> rgba(argb.size() * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t s = SourceArgb(x, y);
            argb[y * kSide + x] = s;
            uint8_t* p = &rgba[(y * kSide + x) * 4];
            p[0] = s >> 16 & 0xFF, p[1] = s >> 8 & 0xFF, p[2] = s & 0xFF, p[3] = s >> 24;
        }
    const std::vector<BlendPath> paths = Paths();
    std::vector<uint32_t> expected(argb.size()), got(argb.size());
    for (int d = 0; d < 256; ++d) {
        for (size_t i = 0; i < argb.size(); ++i) expected[i] = engine::BlendPixel(argb[i], DestArgb(d));
        for (BlendPath path : paths) {
            ASSERT_TRUE(engine::SetBlendPath(path));
            for (bool fromRgba : {true, false}) {
                std::fill(got.begin(), got.end(), DestArgb(d));
                if (fromRgba)
                    engine::BlendRgbaOntoArgb(rgba.data(), kSide, got.data(), kSide, kSide, kSide);
                else
                    engine::BlendArgbOntoArgb(argb.data(), kSide, got.data(), kSide, kSide, kSide);
                if (got != expected) {
                    size_t i = 0;
                    while (got[i] == expected[i]) ++i;
                    FAIL() << Name(path) << (fromRgba ? " rgba" : " argb") << ": destination " << d
                           << ", alpha " << i % kSide << ", value " << i / kSide << ": got " << std::hex
                           << got[i] << ", want " << expected[i];
                }
            }
        }
    }
}

// Blocks that start anywhere and end in every tail length, inside wider
// rows: only the block changes, pixel for pixel as the reference.
TEST(SoftwareBlend, BlocksOfEveryWidthTouchOnlyTheirPixels) {
    PinnedPath pinned;
    constexpr int kStride = 48, kRows = 3;
    std::vector<uint32_t> src(kStride * kRows), under(kStride * kRows);
    for (size_t i = 0; i < src.size(); ++i) {
        src[i] = SourceArgb(static_cast<int>(i * 37 % 256), static_cast<int>(i * 11 % 256));
        under[i] = DestArgb(static_cast<int>(i * 53 % 256));
    }
    for (size_t i = 0; i < src.size(); i += 5) src[i] &= 0x00FFFFFFu;  // some see-through
    for (size_t i = 1; i < src.size(); i += 7) src[i] |= 0xFF000000u;  // some opaque
    for (BlendPath path : Paths()) {
        ASSERT_TRUE(engine::SetBlendPath(path));
        for (int start : {0, 1, 3, 7}) {
            for (int w = 0; w <= 33; ++w) {
                std::vector<uint32_t> got = under;
                engine::BlendArgbOntoArgb(src.data() + start, kStride, got.data() + start, kStride, w,
                                          kRows - 1);
                for (int y = 0; y < kRows; ++y)
                    for (int x = 0; x < kStride; ++x) {
                        const size_t i = static_cast<size_t>(y) * kStride + x;
                        const bool inside = y < kRows - 1 && x >= start && x < start + w;
                        ASSERT_EQ(got[i], inside ? engine::BlendPixel(src[i], under[i]) : under[i])
                            << Name(path) << ": start " << start << ", width " << w << ", at " << x << ","
                            << y;
                    }
            }
        }
    }
}

TEST(SoftwareBlend, TheDefaultIsTheBestPathTheProcessorHas) {
    EXPECT_EQ(engine::CurrentBlendPath(), Paths().back());
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/device/BigBuffer.h"
#include "engine/device/Png.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

namespace bigbuffer = engine::bigbuffer;
constexpr size_t kMiB = size_t{1} << 20;

#if defined(__linux__)
// Whether any page of [p, p + bytes) is still mapped in this process.
bool AnyPageMapped(const void* p, size_t bytes) {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    unsigned char resident = 0;
    for (uintptr_t at = reinterpret_cast<uintptr_t>(p); at < reinterpret_cast<uintptr_t>(p) + bytes;
         at += page)
        if (::mincore(reinterpret_cast<void*>(at), page, &resident) == 0) return true;
    return false;
}
#endif

// Blocks of every size class are whole, writable, apart from each other, and
// big ones go back to the system when freed.
TEST(BigBuffer, BlocksOfEverySizeAreWholeAndBigOnesAreReturnedWhenFreed) {
    const size_t sizes[] = {1,        4096,         kMiB,          kMiB * 3 / 2 - 1, kMiB * 3 / 2,
                            2 * kMiB, 2 * kMiB + 1, 540 * 960 * 4, 5 * kMiB + 7};
    std::vector<std::pair<uint8_t*, size_t>> blocks;
    for (size_t bytes : sizes) {
        auto* p = static_cast<uint8_t*>(bigbuffer::Allocate(bytes));
        ASSERT_NE(p, nullptr) << bytes;
        std::memset(p, static_cast<int>(bytes & 0xFF), bytes);
        blocks.push_back({p, bytes});
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        auto [p, bytes] = blocks[i];
        SCOPED_TRACE(bytes);
        EXPECT_EQ(p[0], static_cast<uint8_t>(bytes & 0xFF));
        EXPECT_EQ(p[bytes - 1], static_cast<uint8_t>(bytes & 0xFF)) << "another block overlaps this one";
        if (bigbuffer::TakesHugePages(bytes)) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (2 * kMiB), 0u) << "huge pages need 2 MB alignment";
        }
    }
#if defined(__linux__)
    EXPECT_FALSE(bigbuffer::TakesHugePages(kMiB * 3 / 2 - 1));
    EXPECT_TRUE(bigbuffer::TakesHugePages(kMiB * 3 / 2));
#endif
    for (auto [p, bytes] : blocks) {
        bigbuffer::Free(p, bytes);
#if defined(__linux__)
        if (bigbuffer::TakesHugePages(bytes)) {
            // A big block is whole 2 MB pages, all of them returned.
            const size_t whole = (bytes + 2 * kMiB - 1) / (2 * kMiB) * (2 * kMiB);
            EXPECT_FALSE(AnyPageMapped(p, whole)) << bytes << " bytes: pages still mapped";
        }
#endif
    }
    bigbuffer::Free(nullptr, 0);
}

TEST(BigBuffer, PixelRowsCopyMoveAndGrowAcrossTheSizeClasses) {
    engine::Pixels small{2, 1, engine::PixelBytes{1, 2, 3, 4, 5, 6, 7, 8}};
    engine::Pixels big{540, 960, engine::PixelBytes(540 * 960 * 4, 7)};
    engine::Pixels copy = big;
    EXPECT_EQ(copy.rgba, big.rgba);
    engine::Pixels moved = std::move(copy);
    EXPECT_EQ(moved.rgba.size(), big.rgba.size());
    EXPECT_EQ(moved.rgba.back(), 7);
    // Growing a small buffer past the threshold moves it to a big block.
    small.rgba.resize(2 * kMiB, 9);
    EXPECT_EQ(small.rgba[7], 8);
    EXPECT_EQ(small.rgba.back(), 9);
    small.rgba.shrink_to_fit();
    small.rgba.resize(8);
    small.rgba.shrink_to_fit();
    EXPECT_EQ(small.rgba, (engine::PixelBytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace

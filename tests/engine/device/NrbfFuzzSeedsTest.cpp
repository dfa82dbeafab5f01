// Runs the MS-NRBF reader's fuzz target on its seed corpus in the default
// build, so the target and its seeds stay working without the fuzz build.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/nrbf_string.cpp"
#include "tests/engine/device/TestDir.h"

TEST(NrbfFuzzSeedsTest, TheTargetAcceptsEverySeed) {
    const auto corpus = std::filesystem::path(SCRUB_CONTENT_DIR).parent_path() / "fuzz/corpus/nrbf_string";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().string());
        const auto bytes = engine::testutil::ReadBytes(entry.path());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        ++seeds;
    }
    EXPECT_GT(seeds, 0) << "no seeds in " << corpus;
}

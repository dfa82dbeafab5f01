// Every file of every fuzz target's corpus (its seeds and the inputs that
// once crashed it) through the target's entry point, without libFuzzer: a
// parser that crashes, hangs or trips a target's own check on one of them
// fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzEntries.h"

namespace {

namespace fs = std::filesystem;

class CorpusReplay : public ::testing::TestWithParam<fuzz::Entry> {};

TEST_P(CorpusReplay, EveryCorpusFileRunsThrough) {
    const fuzz::Entry& entry = GetParam();
    const fs::path folder = fs::path(SCRUB_FUZZ_CORPUS) / entry.name;
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no corpus in " << folder;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(entry.run(bytes.data(), bytes.size()), 0);
    }
    EXPECT_EQ(entry.run(nullptr, 0), 0) << "empty input";
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(fuzz::Entries()),
                         [](const ::testing::TestParamInfo<fuzz::Entry>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

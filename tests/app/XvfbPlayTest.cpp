// Every level played by mouse in a real window under Xvfb, through
// scripts/xvfb-play-test (xdotool presses, drags and releases; the analytics
// file must record every level played as completed). The levels of the list
// are played in parts of five that can run side by side, each well inside
// the test time limit; a part's game starts at its first level
// (--start-level). Skipped when Xvfb or xdotool is missing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/LevelList.h"

namespace fs = std::filesystem;

namespace {

struct Part {
    int from, to;  // 1-based levels, both included
};

// Five levels to a part, the last part what is left of the list.
std::vector<Part> PartsOfFive() {
    std::vector<Part> out;
    const int count = scrubtest::ShippedLevelCount();
    for (int from = 1; from <= count; from += 5) out.push_back({from, std::min(from + 4, count)});
    return out;
}

class XvfbPlay : public ::testing::TestWithParam<Part> {};

TEST_P(XvfbPlay, LevelsByMouseInAWindow) {
    fs::path binary = fs::path(SCRUB_BIN_DIR) / "scrubbly";
    if (!fs::exists(binary)) GTEST_SKIP() << "scrubbly is not built";
    fs::path script =
        fs::path(SCRUB_TEST_FIXTURES).parent_path().parent_path() / "scripts" / "xvfb-play-test";
    fs::path out = fs::temp_directory_path() / ("scrubbly-play-" + std::to_string(::getpid()) + ".txt");
    std::string cmd = "PLAY_TEST_FROM=" + std::to_string(GetParam().from) +
                      " PLAY_TEST_TO=" + std::to_string(GetParam().to) + " " + script.string() + " " +
                      binary.string() + " >" + out.string() + " 2>&1";
    int status = std::system(cmd.c_str());
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fs::remove(out);
    if (code == 77) GTEST_SKIP() << text;
    EXPECT_EQ(code, 0) << text;
}

INSTANTIATE_TEST_SUITE_P(Shipped, XvfbPlay, ::testing::ValuesIn(PartsOfFive()), [](const auto& info) {
    return "Levels" + std::to_string(info.param.from) + "To" + std::to_string(info.param.to);
});

}  // namespace

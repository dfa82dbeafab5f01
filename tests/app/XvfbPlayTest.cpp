// All nine levels played by mouse in a real window under Xvfb, through
// scripts/xvfb-play-test (xdotool presses, drags and releases; the analytics
// file must record every level as completed). Skipped when Xvfb or xdotool
// is missing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(XvfbPlay, NineLevelsByMouseInAWindow) {
    fs::path binary = fs::path(SCRUB_BIN_DIR) / "scrubbly";
    if (!fs::exists(binary)) GTEST_SKIP() << "scrubbly is not built";
    fs::path script =
        fs::path(SCRUB_TEST_FIXTURES).parent_path().parent_path() / "scripts" / "xvfb-play-test";
    fs::path out = fs::temp_directory_path() / ("scrubbly-play-" + std::to_string(::getpid()) + ".txt");
    std::string cmd = script.string() + " " + binary.string() + " >" + out.string() + " 2>&1";
    int status = std::system(cmd.c_str());
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fs::remove(out);
    if (code == 77) GTEST_SKIP() << text;
    EXPECT_EQ(code, 0) << text;
}

}  // namespace

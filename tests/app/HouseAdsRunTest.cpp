// The built scrubbly binary with the shipped house ads: a first run caches
// the data file and the pictures in the data folder, an offline run shows
// them from that cache, and a damaged local copy is replaced, never trusted.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/device/NrbfString.h"
#include "tests/engine/device/TestDir.h"

namespace fs = std::filesystem;

namespace {

fs::path Binary() {
    return fs::path(SCRUB_BIN_DIR) / "scrubbly";
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HouseAdsRun : public ::testing::Test {
  protected:
    engine::testutil::TestDir dir;
    fs::path Cache() { return dir / "data/CrossPromotionData/GooglePlay"; }

    void SetUp() override {
        if (!fs::exists(Binary())) GTEST_SKIP() << "scrubbly is not built";
    }
    // A short headless run on the splash scene; returns its log.
    std::string Run(const std::string& extra) {
        const fs::path log = dir / "run.log";
        fs::remove(log);
        const std::string cmd = Binary().string() + " --headless --fast --seconds 3 --data-dir " +
                                (dir / "data").string() + " --log " + log.string() + " " + extra +
                                " >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        return ReadText(log);
    }
};

TEST_F(HouseAdsRun, FirstRunCachesAndAnOfflineRunShowsFromTheCache) {
    const std::string first = Run("");
    EXPECT_NE(first.find("CrossPromotion: All Interstitial AD Images Loaded From Server!"),
              std::string::npos);
    std::string error;
    auto copy = engine::NrbfString::ReadFile(Cache() / "CommonLink.save", 1 << 20, &error);
    ASSERT_TRUE(copy) << error;
    EXPECT_EQ(*copy, ReadText(fs::path(SCRUB_CONTENT_DIR) / "crosspromotion/house_ads.json"));
    // The second listed game is this one: no picture for it.
    for (const char* name : {"Interstitial0.png", "Interstitial2.png", "Interstitial3.png", "Banner0.png",
                             "Banner1.png", "Banner2.png"})
        EXPECT_TRUE(fs::exists(Cache() / name)) << name;
    EXPECT_FALSE(fs::exists(Cache() / "Interstitial1.png"));

    const std::string offline = Run("--offline");
    EXPECT_NE(offline.find("CrossPromotion: All Interstitial AD Images Loaded From Local!"),
              std::string::npos);
    EXPECT_NE(offline.find("CrossPromotion: All Banner AD Images Loaded From Local!"), std::string::npos);
    EXPECT_EQ(offline.find("CrossPromotion: Loading Data from server..."), std::string::npos);
}

TEST_F(HouseAdsRun, ADamagedLocalCopyIsRefusedAndReplaced) {
    fs::create_directories(Cache());
    engine::testutil::WriteText(Cache() / "CommonLink.save", "\x01\x02 not a serialized string");
    const std::string log = Run("");
    EXPECT_NE(log.find("CrossPromotion: local copy refused: first record is type 1"), std::string::npos)
        << log;
    std::string error;
    auto copy = engine::NrbfString::ReadFile(Cache() / "CommonLink.save", 1 << 20, &error);
    ASSERT_TRUE(copy) << error;
    EXPECT_EQ(*copy, ReadText(fs::path(SCRUB_CONTENT_DIR) / "crosspromotion/house_ads.json"));
}

}  // namespace

/*
 * Checks that the static settings calls act on whichever store was set last: an in-memory one
 * after SetStore(nullptr), or a file-backed one that the test supplies. That store is shared
 * static state, so the fixture resets it after each test.
 */
#include "engine/device/PlayerPrefs.h"

#include <gtest/gtest.h>

#include "tests/engine/device/TestDir.h"

namespace engine {
namespace {

class PlayerPrefsTest : public ::testing::Test {
  protected:
    void TearDown() override { PlayerPrefs::SetStore(nullptr); }
};

TEST_F(PlayerPrefsTest, WithoutAStoreItStaysInMemory) {
    PlayerPrefs::SetStore(nullptr);
    ASSERT_TRUE(PlayerPrefs::Store()->File().empty());
    PlayerPrefs::SetInt("Level", 2);
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 2);
    PlayerPrefs::SetStore(nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("Level")) << "a reset gives a fresh store, not the old one";
}

TEST_F(PlayerPrefsTest, ForwardsToTheStoreThatIsSet) {
    testutil::TestDir dir;
    auto store = std::make_shared<SettingsStore>(dir / "settings.bin");
    PlayerPrefs::SetStore(store);
    PlayerPrefs::SetInt("Music", 1);
    PlayerPrefs::SetInt("Sound", 2);
    PlayerPrefs::DeleteKey("Sound");
    EXPECT_EQ(PlayerPrefs::GetInt("Music"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", 9), 9);

    // The first store is still alive here, so its changes must already be in the file without an
    // explicit save.
    SettingsStore reopened(dir / "settings.bin");
    EXPECT_EQ(reopened.GetInt("Music"), 1);
    EXPECT_FALSE(reopened.HasKey("Sound"));
}

}  // namespace
}  // namespace engine

// --watch on a copy of the shipped content: level 1 runs, its file changes
// under it and the new object shows; a change that does not load leaves the
// running level and shows the banner; an SVG edit redraws its picture.
#include "app/ContentWatcher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Assets/Script/LevelManager.h"
#include "Assets/Script/UiManager.h"
#include "engine/core/GameObject.h"
#include "engine/overlay/Overlay.h"
#include "tests/app/BuildFixture.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& f) {
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& f, const std::string& text) {
    std::ofstream(f, std::ios::trunc) << text;
    // Some file systems keep a coarse modification time: make each edit show.
    static auto stamp = fs::file_time_type::clock::now();
    stamp += std::chrono::seconds(2);
    fs::last_write_time(f, stamp);
}

// Level 1's file with one more child object named `name`.
std::string WithMarker(const std::string& level, const std::string& name) {
    const std::string anchor = "\"children\": [";
    std::string text = level;
    size_t at = text.find(anchor);
    EXPECT_NE(at, std::string::npos);
    text.insert(at + anchor.size(), "{\"name\": \"" + name + "\"},");
    return text;
}

class ContentWatcherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy(SCRUB_CONTENT_DIR, content, fs::copy_options::recursive);
        engine::World::Options options;
        options.contentRoots = {content, generated, SCRUB_GENERATED_CONTENT_DIR};
        tw = std::make_unique<engine::test::TestWorld>(options);
        buildtest::StartBuild(*tw, dir.path / "data", 0);
        ASSERT_TRUE(
            FramesUntil([] { return UiManager::Instance && UiManager::Instance->mainMenu->activeSelf(); }));
        buildtest::PutAwayAgeDialog(*tw);
        UiManager::Instance->OnPlayButtonClick();
        ASSERT_TRUE(
            FramesUntil([] { return LevelManager::Instance && LevelManager::Instance->currentLevel(); }));
        watcher = std::make_unique<ContentWatcher>(
            ContentWatcher::Options{{content, generated, SCRUB_GENERATED_CONTENT_DIR}, generated, {}, 0.25});
        Poll();  // the first look only notes what runs
    }
    // Frames on game time (the splash's timer, the loading animation).
    bool FramesUntil(const std::function<bool()>& pred, double gameSeconds = 30) {
        for (int i = 0; i < static_cast<int>(gameSeconds * 60) && !pred(); ++i) tw->Frame();
        return pred();
    }
    void Poll() {
        wall += 0.5;
        watcher->Step(tw->world(), wall);
        tw->Frame();
    }
    engine::GameObject* level() const { return LevelManager::Instance->currentLevel().Get(); }

    buildtest::TempDir dir{"watch"};
    fs::path content = dir.path / "content";
    fs::path generated = dir.path / "generated";
    std::unique_ptr<engine::test::TestWorld> tw;
    std::unique_ptr<ContentWatcher> watcher;
    double wall = 0;
};

TEST_F(ContentWatcherTest, AChangedLevelReloadsInPlaceAndABrokenOneLeavesItRunningWithABanner) {
    const fs::path file = content / "levels/level_1.json";
    const std::string original = Read(file);
    engine::GameObject* before = level();
    ASSERT_NE(before, nullptr);

    Write(file, WithMarker(original, "WatchMarker"));
    Poll();
    ASSERT_NE(level(), nullptr);
    EXPECT_NE(level(), before);
    EXPECT_NE(level()->transform.Find("WatchMarker"), nullptr);
    EXPECT_EQ(watcher->reloads(), 1);
    EXPECT_EQ(watcher->banner(), nullptr);
    EXPECT_TRUE(tw->log().Contains("watch: reloaded levels/level_1.json"));
    engine::GameObject* reloaded = level();

    // Broken two ways: the running level stays, every problem is logged, the banner says so.
    std::string broken = WithMarker(original, "Broken");
    broken.replace(broken.find("\"eraseMinValue\""), 15, "\"eraseMinValu\"");
    broken.replace(broken.find("pictures/window_dirt.png"), 24, "pictures/window_gone.png");
    Write(file, broken);
    Poll();
    EXPECT_EQ(level(), reloaded);
    EXPECT_EQ(level()->transform.Find("Broken"), nullptr);
    ASSERT_NE(watcher->banner(), nullptr);
    EXPECT_TRUE(watcher->banner()->visible);
    EXPECT_TRUE(tw->log().ContainsError(
        "watch: levels/level_1.json: object '/Level1/Sponge': unknown field 'eraseMinValu'"));
    EXPECT_TRUE(tw->log().ContainsError("pictures/window_gone.png"));
    // The banner stays while nothing changes, and goes once the file loads again.
    Poll();
    EXPECT_NE(watcher->banner(), nullptr);
    Write(file, WithMarker(original, "Fixed"));
    Poll();
    EXPECT_EQ(watcher->banner(), nullptr);
    EXPECT_NE(level()->transform.Find("Fixed"), nullptr);
    EXPECT_EQ(watcher->reloads(), 2);
}

TEST_F(ContentWatcherTest, AnEditedPictureSourceIsRedrawnAndTheLevelReloaded) {
    const fs::path svg = content / "pictures/window_dirt.svg";
    std::string text = Read(svg);
    text.insert(text.rfind("</svg>"), "<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"#ff00ff\"/>");
    Write(svg, text);
    Poll();
    EXPECT_TRUE(fs::exists(generated / "pictures/window_dirt.png"));
    EXPECT_EQ(watcher->reloads(), 1);
    EXPECT_EQ(watcher->banner(), nullptr);
}

}  // namespace

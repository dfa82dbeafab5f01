// The autoplay bot end to end: the shipped build (splash, then the main scene
// with every level of its list) played through pointer events only, in process on
// the test backend and as the scrubbly binary with screenshots.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "Assets/Script/GameManager.h"
#include "Assets/Script/LevelData.h"
#include "Assets/Script/LevelManager.h"
#include "Assets/Script/MaskingController.h"
#include "Assets/Script/ToolChoice.h"
#include "Assets/Script/UiManager.h"
#include "adsmanager/Runtime/AdsManager.h"
#include "adsmanager/Runtime/IAdsProvider.h"
#include "app/Autoplay.cpp"  // the app's sources are not a module
#include "app/RunReport.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/data/Prefab.h"
#include "engine/device/Device.h"
#include "engine/device/Network.h"
#include "engine/device/PlayerPrefs.h"
#include "engine/device/Png.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "gamesetting/Runtime/GameSfxController.h"
#include "sdk/ServicesConfig.h"
#include "sdk/adsim/FullScreenAd.h"
#include "sdk/adsim/SimNetwork.h"
#include "sdk/primaryads/Consent.h"
#include "tests/LevelList.h"
#include "tests/adsmanager/FakeAdsProvider.h"
#include "tests/app/BuildFixture.h"

namespace fs = std::filesystem;

namespace {

// The shipped level list (content/levels/LevelData.json), read as the tests are listed.
const int kShippedLevels = scrubtest::ShippedLevelCount();

// The level events of a log, in order: "1s" for Level_1_started, "1c" for Level_1_Completed.
std::vector<std::string> LevelEvents(const std::vector<std::string>& lines) {
    static const std::regex event(R"(Level_(\d+)_(started|Completed))");
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.find("Firebase Event Triggered") == std::string::npos) continue;
        std::smatch m;
        if (std::regex_search(line, m, event)) out.push_back(m[1].str() + (m[2] == "started" ? "s" : "c"));
    }
    return out;
}

// Starting from level `first` (1-based), `count` completions and the start after them.
std::vector<std::string> ExpectedEvents(int first, int count, int levelCount) {
    std::vector<std::string> out;
    int level = first;
    for (int i = 0; i < count; ++i) {
        out.push_back(std::to_string(level) + "s");
        out.push_back(std::to_string(level) + "c");
        level = level % levelCount + 1;
    }
    out.push_back(std::to_string(level) + "s");
    return out;
}

using buildtest::StartBuild;
using buildtest::TempDir;

// A rewarded ad that is always there: showing it takes the focus for half a
// second, then hands the reward over and gives the focus back.
class AlwaysRewarded {
  public:
    explicit AlwaysRewarded(engine::World& world) : _world(world) {
        network.rewardedReady = true;
        network.onShow = [this](const std::string&) {
            network.rewardedReady = false;
            _framesLeft = 30;
            _world.SetApplicationFocus(false);
        };
    }
    void Tick() {
        if (_framesLeft > 0 && --_framesLeft == 0) {
            _world.SetApplicationFocus(true);
            network.rewardedReady = true;
            if (auto complete = std::exchange(network.rewarded.complete, nullptr)) complete("reward");
        }
    }
    int Shown() const { return network.Count("ShowRewardedAd"); }

    adstest::FakeAdsProvider network;

  private:
    engine::World& _world;
    int _framesLeft = 0;
};

struct InProcessCase {
    int storedLevel;  // 0-based, as the "Level" setting holds it
    int levels;
};

class AutoplayInProcess : public ::testing::TestWithParam<InProcessCase> {};

TEST_P(AutoplayInProcess, PlaysTheLevelsInOrderThroughPointerEventsAndWraps) {
    const InProcessCase& c = GetParam();
    TempDir data("autoplay");
    engine::test::TestWorld tw;
    StartBuild(tw, data.path, c.storedLevel);

    Autoplay bot({c.levels});
    RunReport report(data.path / "no-events.jsonl");
    int frames = 0;
    // Twenty game seconds a level is far more than any level takes.
    while (!bot.Finished() && frames < 60 * 20 * kShippedLevels) {
        bot.Step(tw.world(), tw->input());
        tw.Frame();
        report.Step(tw.world(), 0);
        ++frames;
    }
    ASSERT_TRUE(bot.Finished()) << "still playing after " << frames << " frames";

    std::vector<std::string> lines;
    for (const auto& line : tw.log().Lines()) lines.push_back(line.text);
    int levelCount = static_cast<int>(LevelManager::Instance->levelData->levels.size());
    EXPECT_EQ(levelCount, kShippedLevels);
    const int played = c.levels > 0 ? c.levels : levelCount;
    EXPECT_EQ(LevelEvents(lines), ExpectedEvents(c.storedLevel + 1, played, levelCount));
    // Every completion stored the next index; the start after the last one wrapped it.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Level"), (c.storedLevel + played) % levelCount);
    // One progress line per cleared level, naming its place in the list.
    EXPECT_EQ(report.levelsCleared(), played);
    const std::string first =
        "level " + std::to_string(c.storedLevel + 1) + " of " + std::to_string(levelCount);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("scrubbly: level ", 0) == 0; }),
              played);
    // The level's own root name: a level file keeps its number when the list has a gap before it.
    const std::string rootName = LevelManager::Instance->levelData->levels[c.storedLevel].levelPrefab->name;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind("scrubbly: " + first + " (" + rootName + ") cleared in ", 0) == 0;
    })) << first;
    EXPECT_FALSE(tw.log().ContainsError("NullReference")) << "a set-up error on the way";
    engine::PlayerPrefs::DeleteAll();
}

INSTANTIATE_TEST_SUITE_P(Levels, AutoplayInProcess,
                         // Without a count: every level of the list once.
                         ::testing::Values(InProcessCase{0, 0},
                                           // From the last level: it wraps to the first one and goes on.
                                           InProcessCase{kShippedLevels - 1, 2}));

TEST(AutoplayRewards, TakesTheRewardItemWhenAnAdCanPayForItAndEarnsThePremiumPicture) {
    TempDir data("autoplay-reward");
    std::optional<AlwaysRewarded> ads;  // outlives the world, as an adapter must outlive the facade
    engine::test::TestWorld tw;
    StartBuild(tw, data.path, 5);  // the cake, whose star is a reward item
    ads.emplace(tw.world());
    ASSERT_TRUE(AdsManager::Instance);
    AdsManager::Instance->AddAdsProvider(&ads->network);

    Autoplay bot({1});
    std::shared_ptr<engine::Sprite> shownPicture;
    for (int frames = 0; !bot.Finished() && frames < 60 * 120; ++frames) {
        bot.Step(tw.world(), tw->input());
        tw.Frame();
        ads->Tick();
        if (UiManager::Instance && UiManager::Instance->levelComplete->activeSelf() && !shownPicture)
            shownPicture = UiManager::Instance->levelCompleteIcon->sprite;
    }
    ASSERT_TRUE(bot.Finished());
    EXPECT_EQ(ads->Shown(), 1);
    ASSERT_TRUE(shownPicture);
    EXPECT_EQ(shownPicture, LevelManager::Instance->levelData->levels[5].premiumLevelCompleteSprite);
    engine::PlayerPrefs::DeleteAll();
}

TEST(AutoplayPanels, ClosesAPanelItDidNotOpenAndPlaysOn) {
    TempDir data("autoplay-panel");
    engine::test::TestWorld tw;
    StartBuild(tw, data.path, 0);
    Autoplay bot({1});
    bool opened = false;
    int frames = 0;
    for (; !bot.Finished() && frames < 60 * 120; ++frames) {
        bot.Step(tw.world(), tw->input());
        tw.Frame();
        // As if the player had opened the settings just as the level came up.
        if (!opened && LevelManager::Instance && LevelManager::Instance->currentLevel()) {
            UiManager::Instance->OnSettingPressed();
            opened = true;
            ASSERT_EQ(GameManager::Instance->gameState, GameState::GamePause);
        }
    }
    ASSERT_TRUE(opened);
    ASSERT_TRUE(bot.Finished());
    EXPECT_FALSE(UiManager::Instance->settingsPanel->activeSelf());
    EXPECT_TRUE(tw.log().Contains(
        "Autoplay: nothing to do for a while; pressing /Settings/SettingsPanel/Window/Close"));
    engine::PlayerPrefs::DeleteAll();
}

std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The analytics file's event names in order (its times are wall-clock).
std::vector<std::string> AnalyticsNames(const fs::path& dataDir) {
    static const std::regex name(R"re("name":"([^"]*)")re");
    std::vector<std::string> out;
    for (const std::string& line : ReadLines(dataDir / "analytics_events.jsonl")) {
        std::smatch m;
        if (std::regex_search(line, m, name)) out.push_back(m[1]);
    }
    return out;
}

// Offline with the connectivity check on, the no-internet panel comes up
// over the game and stays.
class AutoplayUnderPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        StartBuild(tw, data.path, 0);
        engine::Network::SetForcedOffline(true);
        ASSERT_TRUE(AdsManager::Instance);
        AdsManager::Instance->internetConnectivityState = true;
    }
    void TearDown() override {
        engine::Network::SetForcedOffline(false);
        engine::PlayerPrefs::DeleteAll();
    }
    // Plays until the bot stops or the frame budget runs out; the frames played.
    int Play(Autoplay& bot, int maxFrames) {
        int frames = 0;
        for (; !bot.Finished() && frames < maxFrames; ++frames) {
            bot.Step(tw.world(), tw->input());
            tw.Frame();
        }
        return frames;
    }
    TempDir data{"autoplay-offline"};
    engine::test::TestWorld tw;
};

// The bot counts the completion under the panel once and the run still ends.
TEST_F(AutoplayUnderPanel, APanelThatStaysOverTheGameNeitherRecountsNorHoldsTheRun) {
    Autoplay bot({1});
    Play(bot, 60 * 300);
    EXPECT_TRUE(bot.Finished());
    EXPECT_EQ(tw.log().Count("Autoplay: level 1 complete (1 of 1)"), 1);
    EXPECT_FALSE(tw.log().Contains("(2 of 1)"));
    EXPECT_TRUE(tw.log().Contains("Autoplay: played 1 levels; the next level did not start, stopping"));
    EXPECT_FALSE(bot.Stalled()) << "the level asked for was played";
}

// Over a level that is still to be played no completion can come, and a
// run asked for more levels still ends instead of hanging.
TEST_F(AutoplayUnderPanel, ALevelThatCannotEndStopsTheRunAfterTwoMinutesOfPlay) {
    Autoplay bot({3});
    const int frames = Play(bot, 60 * 400);
    EXPECT_TRUE(bot.Finished()) << "still playing after " << frames << " frames";
    EXPECT_TRUE(tw.log().Contains("Autoplay: no level completed in 120 s of play; stopping after"));
    EXPECT_FALSE(tw.log().Contains("(3 of 3)"));
    EXPECT_TRUE(bot.Stalled()) << "the binary's exit status comes from this";
}

// Headless, frames are drawn only for screenshots. Whether a run draws
// nothing, only its screenshots or every frame, it must play out the same
// (same game flow and frame count, same analytics). (The ad and remote-configuration stand-ins
// log some lines from worker threads, in no fixed order, so the comparison
// keeps to the game's own lines.)
TEST(AutoplayBinary, DrawingOnlyForScreenshotsChangesNeitherTheRunNorThePictures) {
    fs::path binary = fs::path(SCRUB_BIN_DIR) / "scrubbly";
    if (!fs::exists(binary)) GTEST_SKIP() << "scrubbly is not built";
    TempDir dir("draw-modes");
    struct Mode {
        std::string name, flags;
    };
    const std::vector<Mode> modes{{"none", ""},
                                  {"shots", "--screenshots " + (dir.path / "shots-shots").string()},
                                  {"every", "--draw-every-frame"}};
    std::map<std::string, std::vector<std::string>> flow, events;
    for (const Mode& m : modes) {
        fs::path data = dir.path / ("data-" + m.name), log = dir.path / (m.name + ".log");
        std::string cmd = binary.string() +
                          " --headless --fast --offline --autoplay --levels 2 --seconds 120 " + m.flags +
                          " --data-dir " + data.string() + " --log " + log.string() + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        for (std::string line : ReadLines(log))
            if (line.find("Firebase Event Triggered") != std::string::npos ||
                line.find("Autoplay: ") != std::string::npos || line.find("run ended") != std::string::npos)
                flow[m.name].push_back(line);
        events[m.name] = AnalyticsNames(data);
    }
    EXPECT_EQ(LevelEvents(flow["none"]), ExpectedEvents(1, 2, 9));
    EXPECT_EQ(flow["shots"], flow["none"]);
    EXPECT_EQ(flow["every"], flow["none"]);
    EXPECT_EQ(events["shots"], events["none"]);
    EXPECT_EQ(events["every"], events["none"]);
}

// A screenshot drawn only for itself is the same picture as one of a run
// that draws every frame (the widget sandbox: no ads whose timing varies).
TEST(AutoplayBinary, AScreenshotDrawnOnlyForItselfIsThePictureOfADrawnRun) {
    fs::path binary = fs::path(SCRUB_BIN_DIR) / "scrubbly";
    if (!fs::exists(binary)) GTEST_SKIP() << "scrubbly is not built";
    TempDir dir("draw-shots");
    for (const std::string mode : {"shots", "every"}) {
        std::string cmd = binary.string() + " --headless --fast --seconds 3 --scene scenes/sandbox.json " +
                          (mode == "every" ? "--draw-every-frame " : "") + "--screenshots " +
                          (dir.path / mode).string() + " --data-dir " +
                          (dir.path / ("data-" + mode)).string() + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    int compared = 0;
    for (auto& e : fs::directory_iterator(dir.path / "shots")) {
        if (e.path().filename().string().find("contact") != std::string::npos) continue;
        std::string error;
        auto drawnForTheShot = engine::Png::LoadFile(e.path(), &error);
        auto drawnEveryFrame = engine::Png::LoadFile(dir.path / "every" / e.path().filename(), &error);
        ASSERT_TRUE(drawnForTheShot && drawnEveryFrame) << e.path().filename() << ": " << error;
        EXPECT_TRUE(drawnForTheShot->rgba == drawnEveryFrame->rgba) << e.path().filename();
        ++compared;
    }
    EXPECT_GE(compared, 2);  // the first screen and the end
}

// The binary: headless, fast, nine levels, a screenshot whenever the screen changes.
// Ads and the consent form lie on the overlay, not in the scene: the bot
// answers the form, waits out a rewarded countdown and closes the card.
TEST(AutoplayOverlay, AnswersTheConsentFormAndClosesARewardedCardOnlyAfterItsReward) {
    TempDir data("overlay");
    engine::Device::SetPersistentDataPath(data.path);
    sdk::ServicesConfig::Set(nlohmann::json::object());
    engine::test::TestWorld tw;
    Autoplay bot({1});
    auto run = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            bot.Step(tw.world(), tw->input());
            tw.Frame();
        }
        return done();
    };

    bool answered = false;
    sdk::primaryads::ConsentInformation::Update({}, [](auto) {});
    tw.Advance(0.5);
    sdk::primaryads::ConsentForm::LoadAndShowConsentFormIfRequired([&](auto) { answered = true; });
    EXPECT_TRUE(run([&] { return answered; }));
    EXPECT_TRUE(sdk::primaryads::ConsentInformation::CanRequestAds());

    auto net = sdk::adsim::SimNetwork::Of(tw.world(), "test");
    sdk::adsim::LoadResult loaded;
    loaded.unit = "reward";
    auto ad =
        std::make_shared<sdk::adsim::FullScreenAd>(net, sdk::adsim::FullScreenAd::Format::Rewarded, loaded);
    bool closed = false;
    ad->events.closed = [&] { closed = true; };
    ad->Show();
    EXPECT_TRUE(run([&] { return closed; }));
    EXPECT_TRUE(ad->rewardGranted());
    EXPECT_TRUE(tw->hasFocus());
}

// What the shipped levels hold that a whole run's screenshots show, taken
// from the levels as the game loads them.
struct ShippedFigures {
    int pictureActivities = 0;  // erase and restore activities
    int unlocksAfterOdd = 0;    // new-tool panels after the 1st, 3rd, ... completion of a run from level 1
    int unlocksAfterEven = 0;
};

ShippedFigures CountShipped() {
    ShippedFigures out;
    engine::test::TestWorld tw;
    if (!tw->LoadSceneFile("scenes/main.json")) return out;
    auto data = tw->assets().Load<LevelData>("levels/LevelData.json");
    for (size_t i = 0; i < data->levels.size(); ++i) {
        const Level& level = data->levels[i];
        if (level.newToolUnlockCheck) ++(i % 2 == 0 ? out.unlocksAfterOdd : out.unlocksAfterEven);
        if (!level.levelPrefab) continue;
        if (engine::GameObject* root = tw->Instantiate(*level.levelPrefab)) {
            out.pictureActivities +=
                static_cast<int>(root->GetComponentsInChildren<MaskingController>(true).size());
            // Of the tools a player picks from, only the picked one runs.
            for (auto* choice : root->GetComponentsInChildren<ToolChoice>(true))
                out.pictureActivities -= static_cast<int>(choice->options.size()) - 1;
        }
    }
    return out;
}

// The binary: headless, fast, every level, a screenshot whenever the screen changes.
TEST(AutoplayBinary, EveryLevelWithAScreenshotOfEachGameplayAndCompleteScreen) {
    fs::path binary = fs::path(SCRUB_BIN_DIR) / "scrubbly";
    if (!fs::exists(binary)) GTEST_SKIP() << "scrubbly is not built";
    TempDir dir("autoplay-run");
    fs::path shots = dir.path / "out", log = dir.path / "run.log";
    // A bot that gets stuck ends at the time limit instead of hanging the test.
    std::string cmd = binary.string() + " --headless --fast --autoplay --levels " +
                      std::to_string(kShippedLevels) + " --seconds " + std::to_string(15 * kShippedLevels) +
                      " --screenshots " + shots.string() + " --data-dir " + (dir.path / "data").string() +
                      " --log " + log.string() + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(LevelEvents(lines), ExpectedEvents(1, kShippedLevels, kShippedLevels));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("(autoplay finished)") != std::string::npos;
    }));
    // The run ends with its summary, and one picture shows the whole run.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find("scrubbly: summary: " + std::to_string(kShippedLevels) + " levels cleared") !=
                   std::string::npos &&
               l.find("contact sheet " + (shots / "contact-sheet.png").string()) != std::string::npos;
    }));
    EXPECT_TRUE(fs::exists(shots / "contact-sheet.png"));

    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(shots)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    auto count = [&](const std::string& fragment) {
        return std::count_if(names.begin(), names.end(),
                             [&](const std::string& n) { return n.find(fragment) != std::string::npos; });
    };
    // A fresh data folder: the age dialog comes up once on the splash scene.
    EXPECT_EQ(count("_AgeDialog"), 1);
    // Each level appears as the loading screen leaves (the first one as the gameplay screen comes).
    EXPECT_EQ(count("_Gameplay") + count("_-Loading"), kShippedLevels + 1);
    // One complete screen per level (the normal one or the row of icons); an
    // interstitial that comes up with a complete screen covers it, and the
    // shot is named after the card. A new tool's panel comes before its
    // level's complete screen; after an odd completion it shows, after an even
    // one the card covers it instead, so that level shows the card and, after
    // Continue, its complete screen too.
    const ShippedFigures figures = CountShipped();
    EXPECT_EQ(count("_LevelComplete.png") + count("_LevelCompleteNew") + count("_Ad_Interstitial.png"),
              kShippedLevels + figures.unlocksAfterEven);
    EXPECT_EQ(count("_NewToolsUnlock"), figures.unlocksAfterOdd);
    // Every second completion brings an interstitial: the shipped remote "nextAd" is 2.
    EXPECT_EQ(count("_Ad_Interstitial.png"), kShippedLevels / 2);
    // The primary network's banner shows during play.
    EXPECT_GE(count("_Ad_Banner"), 1);
    // The cold-start app-open ad comes on the splash scene and its close
    // brings the main menu, before the timed switch at 9 seconds (540 frames).
    auto first = [&](const std::string& fragment) {
        auto it = std::find_if(names.begin(), names.end(),
                               [&](const std::string& n) { return n.find(fragment) != std::string::npos; });
        return it == names.end() ? std::string() : *it;
    };
    const std::string appOpen = first("_Ad_AppOpen"), menu = first("_MainMenu");
    ASSERT_FALSE(appOpen.empty());
    ASSERT_FALSE(menu.empty());
    EXPECT_LT(appOpen, menu);
    EXPECT_LT(std::stoi(menu.substr(menu.find("_f") + 2, 6)), 540);
    // Each erase and restore activity shows the moment its picture is
    // finished: the bar goes, or the black screen of the step after it comes.
    EXPECT_EQ(count("_-ProgressBar") + count("_BlackScreen"), figures.pictureActivities);
}

}  // namespace

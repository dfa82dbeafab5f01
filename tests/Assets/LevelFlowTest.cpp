// The level loop: start, completion, the stored index and its wrap, the
// single instances, CompletionCheck and the pausing panels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Assets/Script/CompletionCheck.h"
#include "Assets/Script/PrefData.h"
#include "Assets/Script/UiPanel.h"
#include "ScreensFixture.h"
#include "analytics/Runtime/AnalyticsManager.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/device/Network.h"
#include "engine/device/PlayerPrefs.h"

namespace {

// The screens fixture with analytics ready, so that level events reach the log.
class LevelFlow : public ::testing::Test {
  protected:
    // The analytics flags are class-wide and outlive a test, so they are reset before the ready
    // flag is set; in the other order the reset could undo it. The network is forced online before
    // Begin, so the screens start from a known connection whatever the machine running the test
    // has.
    void SetUp() override {
        AnalyticsManager::ResetClassState();
        AnalyticsManager::FirebaseInitialized = true;
        engine::Network::SetOverride(engine::Network::Reachability::ReachableViaLocalAreaNetwork);
        s.Begin();
    }
    // The analytics state and the network override are not part of the fixture object, so they are
    // put back by hand; otherwise a test that ends offline would leave the next one offline.
    void TearDown() override {
        AnalyticsManager::ResetClassState();
        engine::Network::SetOverride(std::nullopt);
    }
    // Root objects named like the fixture's levels.
    int LevelObjects() {
        int n = 0;
        // The manager's own object shares the "Level" prefix and has to be left out, or one live
        // level would count as two.
        for (engine::GameObject* g : s.tw->RootObjects())
            if (g->name.rfind("Level", 0) == 0 && g->name != "LevelManager") ++n;
        return n;
    }
    // Runs start and completion back to back with no frame between them, which moves the stored
    // index on by one.
    void PlayLevel() {
        s.game->OnStartLevel();
        s.game->OnLevelComplete();
    }

    // Three levels, so the valid stored indices are 0 to 2; the wrap cases below rest on this
    // number.
    ScreensFixture s{3};
};

TEST_F(LevelFlow, FirstRunStartsTheFirstLevelAtTheOriginAndRecordsItsNumber) {
    // Wherever the template puts its root, the level sits at the origin, unscaled.
    s.levelData->levels[0].levelPrefab->object["position"] = {30, -40, 2};
    // Neither the position nor the scale is a default, so a level that kept its template's
    // transform would fail the checks below.
    s.levelData->levels[0].levelPrefab->object["scale"] = {2, 3, 4};
    // With no stored key, index 0 has to come from the default and not from a value left by
    // another test.
    ASSERT_FALSE(engine::PlayerPrefs::HasKey("Level"));
    s.game->OnStartLevel();
    EXPECT_EQ(s.game->GetGameState(), GameState::Gameplay);
    auto level = s.levels->currentLevel();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->name, "Level1");
    EXPECT_EQ(level->transform.parent(), nullptr);
    EXPECT_EQ(level->transform.localPosition, (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(level->transform.localScale, (engine::Vec3{1, 1, 1}));
    EXPECT_EQ(s.levels->currentLevelIndex(), 0);
    // Events and object names count from one while the index counts from zero: index 0 is logged
    // as Level_1.
    EXPECT_TRUE(s.tw.log().Contains("Firebase Event Triggered : Level_1_started"));
}

TEST_F(LevelFlow, CompletionShowsTheLevelJustPlayedThenAdvancesTheStoredIndex) {
    PrefData::SetLevel(1);
    s.game->OnStartLevel();
    auto level = s.levels->currentLevel();
    s.game->OnLevelComplete();
    EXPECT_EQ(s.game->gameState, GameState::LevelComplete);
    ASSERT_NE(s.levelCompleteIcon->sprite, nullptr);
    EXPECT_EQ(s.levelCompleteIcon->sprite->name(), "complete_2");
    // The handle taken before completion reads as empty straight away, without a frame passing.
    EXPECT_FALSE(level);
    EXPECT_TRUE(s.tw.log().Contains("Firebase Event Triggered : Level_2_Completed"));
    EXPECT_EQ(PrefData::GetLevel(), 2);
    // Completion moves the stored value (1 to 2) but not the manager's current index, which stays
    // on the level just played until the next start. That is why the icon and the event above both
    // say 2.
    EXPECT_EQ(s.levels->currentLevelIndex(), 1);
}

TEST_F(LevelFlow, AfterTheLastLevelTheFirstFollows) {
    PrefData::SetLevel(2);
    PlayLevel();
    EXPECT_TRUE(s.tw.log().Contains("Level_3_Completed"));
    // Completing index 2 stores 3, one past the end. The wrap to 0 happens at the next start,
    // which also writes the 0 back.
    EXPECT_EQ(PrefData::GetLevel(), 3);
    s.game->OnStartLevel();
    EXPECT_EQ(PrefData::GetLevel(), 0);
    EXPECT_EQ(s.levels->currentLevel()->name, "Level1");
    EXPECT_EQ(s.tw.log().Count("Firebase Event Triggered : Level_1_started"), 1);
}

// The value in the prefs before the start, the index the start should pick, and the value the
// prefs should hold afterwards.
struct StoredCase {
    const char* name;
    int stored;
    int startedIndex;
    int storedAfterStart;
};
// GoogleTest would otherwise print the raw bytes, padding included.
void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredLevel : public LevelFlow, public ::testing::WithParamInterface<StoredCase> {};

// A value outside 0 to 2 goes to the first level and is not taken modulo the count: 17 % 3 would
// give index 2, but index 0 is expected.
TEST_P(StoredLevel, OutOfListValuesWrapToTheFirstLevel) {
    const auto& c = GetParam();
    PrefData::SetLevel(c.stored);
    s.game->OnStartLevel();
    EXPECT_EQ(s.levels->currentLevelIndex(), c.startedIndex);
    EXPECT_EQ(PrefData::GetLevel(), c.storedAfterStart);
    EXPECT_EQ(s.levels->currentLevel()->name, "Level" + std::to_string(c.startedIndex + 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredLevel,
                         ::testing::Values(StoredCase{"Last", 2, 2, 2}, StoredCase{"PastTheEnd", 3, 0, 0},
                                           StoredCase{"LevelsRemoved", 17, 0, 0},
                                           StoredCase{"DamagedNegative", -4, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each completion adds one to the stored index, 0 to 1 to 2, while the current index stays 0. So
// both events name Level_1, and the next start picks index 2, which is Level3.
TEST_F(LevelFlow, TwoCompletionsOfOneLevelSkipTheNextOne) {
    s.game->OnStartLevel();
    s.game->OnLevelComplete();
    s.game->OnLevelComplete();
    EXPECT_EQ(s.tw.log().Count("Level_1_Completed"), 2);
    EXPECT_EQ(PrefData::GetLevel(), 2);
    s.game->OnStartLevel();
    EXPECT_EQ(s.levels->currentLevel()->name, "Level3");
}

TEST_F(LevelFlow, StartingWhileALevelIsLiveReplacesIt) {
    s.game->OnStartLevel();
    auto first = s.levels->currentLevel();
    s.game->OnStartLevel();
    EXPECT_FALSE(first);
    // The old level's handle is already empty here; the root objects are counted after a frame has
    // run.
    s.tw.Frame();
    EXPECT_EQ(LevelObjects(), 1);
}

TEST_F(LevelFlow, OfflineLevelStartShowsTheNoInternetPanelUntilTheNetworkReturns) {
    s.adsManager->internetConnectivityPanelPrefab = std::make_shared<engine::Prefab>(
        engine::Prefab{"templates/panel.json",
                       "NoInternetPanel",
                       {{"name", "NoInternetPanel"},
                        {"active", false},
                        {"components", {{{"type", "InternetConnectivity"}}}}}});
    s.adsManager->LoadScene();  // the splash switch makes the panel
    auto panel = s.adsManager->internetConnectivityPanel();
    ASSERT_TRUE(panel);
    s.adsManager->internetConnectivityState = true;
    engine::Network::SetOverride(engine::Network::Reachability::NotReachable);
    s.game->OnStartLevel();
    // The two steps, to 0.95 s and then 1.05 s, straddle a check made about one second after the
    // level starts.
    s.tw.Advance(0.95);
    EXPECT_FALSE(panel->activeSelf());
    s.tw.Advance(0.1);
    EXPECT_TRUE(panel->activeSelf());
    s.tw.Advance(3);
    EXPECT_TRUE(panel->activeSelf());
    engine::Network::SetOverride(engine::Network::Reachability::ReachableViaCarrierDataNetwork);
    // Once shown, the panel stays up while offline and goes away within one frame of the
    // connection's return.
    s.tw.Frame();
    EXPECT_FALSE(panel->activeSelf());
    // Online at the next start: no panel.
    s.game->OnStartLevel();
    // Runs well past the one-second check, so a panel that was merely late would still be caught.
    s.tw.Advance(1.5);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(LevelFlow, LevelEventsBeforeAnalyticsIsReadyAreDropped) {
    AnalyticsManager::FirebaseInitialized = false;
    PlayLevel();
    // The short text matches both the started and the completed event. Progress is stored all the
    // same, as the next line checks.
    EXPECT_FALSE(s.tw.log().Contains("Level_1"));
    EXPECT_EQ(PrefData::GetLevel(), 1);
}

// A duplicate takes its own component off at once, with no frame needed, and leaves its host
// object and the registered instance alone. The start at the end shows that the first pair still
// works.
TEST_F(LevelFlow, ASecondGameManagerOrLevelManagerRemovesOnlyItself) {
    engine::GameObject* extra = s.tw->CreateGameObject("Extra");
    extra->AddComponent<GameManager>();
    extra->AddComponent<LevelManager>();
    EXPECT_EQ(GameManager::Instance.Get(), s.game);
    EXPECT_EQ(LevelManager::Instance.Get(), s.levels);
    EXPECT_EQ(extra->GetComponent<GameManager>(), nullptr);
    EXPECT_EQ(extra->GetComponent<LevelManager>(), nullptr);
    EXPECT_FALSE(extra->IsDestroyed());
    s.game->OnStartLevel();
    EXPECT_EQ(s.levels->currentLevel()->name, "Level1");
}

TEST_F(LevelFlow, GetLevelDataOutsideTheListThrows) {
    s.levelData->levels.clear();
    EXPECT_THROW(s.levels->GetLevelData(), engine::IndexOutOfRangeError);
}

// --- CompletionCheck

class Completion : public LevelFlow {
  protected:
    void SetUp() override {
        LevelFlow::SetUp();
        // The component goes into the template before the start, because the level is built from
        // the template at that moment.
        s.levelData->levels[0].levelPrefab->object["components"] = {{{"type", "CompletionCheck"}}};
        s.game->OnStartLevel();
        check = s.levels->currentLevel()->GetComponent<CompletionCheck>();
        ASSERT_NE(check, nullptr);
    }
    // A plain pointer into the live level: it must not be used once that level has been completed
    // or replaced.
    CompletionCheck* check = nullptr;
};

TEST_F(Completion, EndsTheLevelOneSecondLater) {
    auto level = s.levels->currentLevel();
    check->OnLevelComplete();
    s.tw.Advance(0.98);
    EXPECT_EQ(s.game->gameState, GameState::Gameplay);
    s.tw.Advance(0.04);
    EXPECT_EQ(s.game->gameState, GameState::LevelComplete);
    EXPECT_FALSE(level);
    EXPECT_EQ(PrefData::GetLevel(), 1);
}

TEST_F(Completion, DelayedEndIsDroppedWhenTheLevelGoesFirst) {
    check->OnLevelComplete();
    s.tw.Advance(0.5);
    s.game->OnStartLevel();  // replaces the level, and its CompletionCheck with it
    // Brings the total to 1.5 s after the call, past the moment the delayed end was due. Had it
    // survived, it would have completed the new level and stored 1.
    s.tw.Advance(1);
    EXPECT_EQ(s.game->gameState, GameState::Gameplay);
    EXPECT_EQ(PrefData::GetLevel(), 0);
}

TEST_F(Completion, BlackScreenTransitionRaisesOnCompleteWhenFullyBlack) {
    int raised = 0;
    // Stays at -1 if the event is never raised. The alpha is read inside the listener because the
    // screen fades back afterwards.
    float alphaAtRaise = -1;
    check->onComplete.AddListener([&] {
        ++raised;
        alphaAtRaise = s.blackScreen->color.a;
    });
    check->PlayBlackScreenTransition();
    s.tw.Advance(0.95);
    EXPECT_EQ(raised, 0);
    s.tw.Advance(0.1);
    EXPECT_EQ(raised, 1);
    EXPECT_FLOAT_EQ(alphaAtRaise, 1.0f);
    // By about 2.15 s the fade back is over too: the event has not been raised again and the black
    // screen is switched off.
    s.tw.Advance(1.1);
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(s.blackScreen->gameObject()->activeSelf());
}

// --- UiPanel

TEST_F(LevelFlow, PanelPausesTheGameWhileShown) {
    s.game->OnStartLevel();
    engine::GameObject* panel = s.tw->CreateGameObject("Panel");
    // The panel is asleep while the component is added, so the pause comes from the
    // SetActive(true) below.
    panel->SetActive(false);
    panel->AddComponent<UiPanel>();
    panel->SetActive(true);
    EXPECT_EQ(s.game->gameState, GameState::GamePause);
    panel->SetActive(false);
    EXPECT_EQ(s.game->gameState, GameState::Gameplay);
}

struct TwoPanelsCase {
    const char* name;
    bool hideFirstOneFirst;
    GameState after;
};

class TwoPanels : public LevelFlow, public ::testing::WithParamInterface<TwoPanelsCase> {};

// A opens during Gameplay and remembers that; B opens during GamePause and remembers that. Hiding
// A then B gives Gameplay and then GamePause, so the game ends paused; hiding B then A ends in
// Gameplay.
TEST_P(TwoPanels, EachPanelRestoresWhatItSawWhenItOpened) {
    s.game->OnStartLevel();
    engine::GameObject* a = s.tw->CreateGameObject("A");
    engine::GameObject* b = s.tw->CreateGameObject("B");
    a->SetActive(false);
    b->SetActive(false);
    a->AddComponent<UiPanel>();
    b->AddComponent<UiPanel>();
    a->SetActive(true);
    b->SetActive(true);
    EXPECT_EQ(s.game->gameState, GameState::GamePause);
    if (GetParam().hideFirstOneFirst) {
        a->SetActive(false);
        b->SetActive(false);
    } else {
        b->SetActive(false);
        a->SetActive(false);
    }
    EXPECT_EQ(s.game->gameState, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoPanels,
                         ::testing::Values(TwoPanelsCase{"HiddenInShowOrder", true, GameState::GamePause},
                                           TwoPanelsCase{"HiddenInReverseOrder", false, GameState::Gameplay}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the level list as a data file

TEST(LevelDataAsset, ReadsTheLevelListFromItsDataFile) {
    std::string pattern = (std::filesystem::temp_directory_path() / "scrub-h6-ld-XXXXXX").string();
    // mkdtemp writes the chosen name into the string itself, so the path is taken from it
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    std::filesystem::path root = pattern;
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "templates");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // world reads it.
    std::ofstream(root / "templates/level_a.json") << R"({"object": {"name": "LevelA"}})";
    std::ofstream(root / "data/levels.json") << R"({"type": "LevelData", "fields": {"levels": [
        {"levelPrefab": "asset:templates/level_a.json", "newToolUnlockCheck": true, "toolUnlockName": "Brush",
         "isNewLevelComplete": false, "levelCompleteSprites": []},
        {"levelPrefab": "asset:templates/level_a.json", "isNewLevelComplete": true}]}})";
    std::ofstream(root / "data/broken.json")
        << R"({"type": "LevelData", "fields": {"levels": [{"nope": 1}]}})";
    {
        // The inner block ends the world and releases the loaded data before the directory is
        // removed.
        engine::World::Options options;
        options.contentRoots = {root};
        engine::test::TestWorld tw(options);
        auto data = tw->assets().Load<LevelData>("data/levels.json");
        ASSERT_EQ(data->levels.size(), 2u);
        ASSERT_NE(data->levels[0].levelPrefab, nullptr);
        // The name comes from the object inside the template, not from the file name level_a.
        EXPECT_EQ(data->levels[0].levelPrefab->name, "LevelA");
        EXPECT_TRUE(data->levels[0].newToolUnlockCheck);
        EXPECT_EQ(data->levels[0].toolUnlockName, "Brush");
        EXPECT_TRUE(data->levels[1].isNewLevelComplete);
        EXPECT_EQ(data->levels[1].levelCompleteSprite, nullptr);
        // A field name the level entry does not know fails the whole load instead of being
        // skipped.
        EXPECT_THROW(tw->assets().Load<LevelData>("data/broken.json"), engine::LoadError);
    }
    std::error_code ec;
    // The error_code form does not throw on a file system error, so a failed clean-up does not
    // fail the test.
    std::filesystem::remove_all(root, ec);
}

}  // namespace

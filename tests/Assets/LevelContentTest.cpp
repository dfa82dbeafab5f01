// The shipped main scene and level list: everything they name resolves, the
// screens start as the game expects, and each level's content comes up
// inside the game scene without a load error.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Assets/Script/CompletionCheck.h"
#include "Assets/Script/DirtItems.h"
#include "Assets/Script/DragController.h"
#include "Assets/Script/IndicationHandler.h"
#include "Assets/Script/LevelData.h"
#include "Assets/Script/LevelRules.h"
#include "Assets/Script/MaskingController.h"
#include "Assets/Script/MiniActivitiesCompletion.h"
#include "Assets/Script/MouseDown.h"
#include "Assets/Script/SelectionHandler.h"
#include "Assets/Script/ToolChoice.h"
#include "Assets/Script/TriggerObjectChecker.h"
#include "ScreensFixture.h"
#include "engine/data/Prefab.h"
#include "engine/erase/ErasableSprite.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/LevelList.h"

namespace {

TEST(MainScene, LoadsWithEveryScreenWiredAndOnlyTheMenuShown) {
    engine::test::TestWorld tw;
    ASSERT_TRUE(tw->LoadSceneFile("scenes/main.json"));
    UiManager* ui = tw->FindObjectOfType<UiManager>();
    ASSERT_NE(ui, nullptr);
    for (auto* screen :
         {ui->mainMenu.Get(), ui->gameplay.Get(), ui->progressLoadingBar.Get(), ui->scrollView.Get(),
          ui->content.Get(), ui->newToolsUnlock.Get(), ui->settingsPanel.Get(), ui->loading.Get(),
          ui->levelComplete.Get(), ui->levelCompleteNew.Get()})
        EXPECT_NE(screen, nullptr);
    EXPECT_TRUE(ui->progressLoadingFillBar && ui->processIcon && ui->nextButton && ui->toolsUnlockIcon &&
                ui->toolsUnlockText && ui->loadingFillBar && ui->levelCompleteIcon && ui->blackScreen &&
                ui->activityCompleteParticles && ui->buttonPrefab);
    EXPECT_EQ(ui->levelCompleteNewIcons.size(), 3u);
    // The selection step ends through the activity Next button.
    auto next = ui->nextButton->onClick.PersistentLabels();
    EXPECT_NE(std::find(next.begin(), next.end(), "UiManager.OnActivityNextButtonClick on /UiManager"),
              next.end());

    EXPECT_TRUE(ui->mainMenu->activeSelf());
    for (auto* hidden :
         {ui->gameplay.Get(), ui->progressLoadingBar.Get(), ui->scrollView.Get(), ui->newToolsUnlock.Get(),
          ui->settingsPanel.Get(), ui->loading.Get(), ui->levelComplete.Get(), ui->levelCompleteNew.Get(),
          ui->blackScreen->gameObject(), ui->nextButton->gameObject()})
        EXPECT_FALSE(hidden->activeSelf()) << hidden->Path();

    auto* levels = tw->FindObjectOfType<LevelManager>();
    ASSERT_NE(levels, nullptr);
    ASSERT_TRUE(levels->levelData);
    EXPECT_FALSE(tw.log().ContainsError(""));
}

class LevelContentTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelContentTest, ComesUpInTheGameSceneWithItsActivities) {
    ScreensFixture f;
    auto data = f.tw->assets().Load<LevelData>("levels/LevelData.json");
    ASSERT_EQ(data->levels.size(), static_cast<size_t>(scrubtest::ShippedLevelCount()));
    const Level& level = data->levels[GetParam()];
    ASSERT_TRUE(level.levelPrefab);
    ASSERT_TRUE(level.levelCompleteSprite);
    ASSERT_TRUE(level.premiumLevelCompleteSprite);
    if (level.isNewLevelComplete) {
        EXPECT_GE(level.levelCompleteSprites.size(), f.ui->levelCompleteNewIcons.size());
    }
    if (level.newToolUnlockCheck) {
        EXPECT_TRUE(level.toolUnlockSprite && !level.toolUnlockName.empty());
    }

    f.ui->buttonPrefab = f.tw->assets().Load<engine::Prefab>("templates/selection_button.json");
    f.Begin();
    engine::GameObject* root = f.tw->Instantiate(*level.levelPrefab);
    ASSERT_NE(root, nullptr);
    f.tw.Frames(2);
    for (const auto& line : f.tw.log().Lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << "level " << GetParam() + 1 << ": " << line.text;
    EXPECT_NE(root->GetComponent<CompletionCheck>(), nullptr);
    // Every erase or restore tool names pictures that exist; those of the
    // step that runs first are drawn (a later step's come up with it).
    for (auto* masking : root->GetComponentsInChildren<MaskingController>(true)) {
        EXPECT_FALSE(masking->maskingScratchCard.empty());
        for (auto& card : masking->maskingScratchCard) {
            ASSERT_TRUE(card);
            EXPECT_TRUE(card->sprite) << card->gameObject()->Path();
            if (card->gameObject()->activeInHierarchy()) {
                EXPECT_TRUE(card->hasRenderer()) << card->gameObject()->Path();
            }
        }
        EXPECT_NE(masking->GetComponent<DragController>(), nullptr);
    }
}

// The icon beside the progress bar names the tool in hand: icon_<tool> for a
// tool_<tool>, the sponge and the brush having the general erase and restore
// icons, whatever colour they come in.
TEST_P(LevelContentTest, EachToolShowsItsOwnProcessIcon) {
    ScreensFixture f;
    auto data = f.tw->assets().Load<LevelData>("levels/LevelData.json");
    engine::GameObject* root = f.tw->Instantiate(*data->levels[GetParam()].levelPrefab);
    ASSERT_NE(root, nullptr);
    const std::map<std::string, std::string> general{{"sponge", "icon_erase"},
                                                     {"paintbrush", "icon_restore"}};
    for (auto* masking : root->GetComponentsInChildren<MaskingController>(true)) {
        auto* picture = masking->GetComponent<engine::SpriteRenderer>();
        ASSERT_TRUE(picture && picture->sprite && masking->processIcon) << masking->gameObject()->Path();
        const std::string& tool = picture->sprite->name();
        ASSERT_EQ(tool.rfind("tool_", 0), 0u) << tool;
        // A tool drawn in another colour (tool_paintbrush_red) is still that tool.
        const std::string kind = tool.substr(5, tool.find('_', 5) - 5);
        const std::string expected = general.count(kind) ? general.at(kind) : "icon_" + kind;
        EXPECT_EQ(masking->processIcon->name(), expected) << masking->gameObject()->Path();
    }
}

// A choice step whose items (or tools to pick from) name level-complete
// pictures names one for every item, each its own, so the complete screen
// shows what was chosen.
TEST_P(LevelContentTest, EachChoiceShowsItselfOnTheCompleteScreen) {
    ScreensFixture f;
    auto data = f.tw->assets().Load<LevelData>("levels/LevelData.json");
    engine::GameObject* root = f.tw->Instantiate(*data->levels[GetParam()].levelPrefab);
    ASSERT_NE(root, nullptr);
    auto eachItsOwn = [](const engine::GameObject* step,
                         const std::vector<std::shared_ptr<engine::Sprite>>& icons) {
        std::set<std::string> pictures;
        size_t named = 0;
        for (const auto& icon : icons)
            if (icon) {
                ++named;
                pictures.insert(icon->name());
            }
        if (named == 0) return;
        EXPECT_EQ(named, icons.size()) << step->Path();
        EXPECT_EQ(pictures.size(), named) << step->Path();
    };
    for (auto* step : root->GetComponentsInChildren<SelectionHandler>(true)) {
        std::vector<std::shared_ptr<engine::Sprite>> icons;
        for (const SelectionData& item : step->selection.selection) icons.push_back(item.levelCompleteIcon);
        eachItsOwn(step->gameObject(), icons);
    }
    for (auto* step : root->GetComponentsInChildren<ToolChoice>(true)) {
        std::vector<std::shared_ptr<engine::Sprite>> icons;
        for (const ToolOption& option : step->options) icons.push_back(option.levelCompleteIcon);
        eachItsOwn(step->gameObject(), icons);
    }
}

// The links the activities need (the rules --check-content applies): a trigger
// tool's press and release reach its checker, a dirt item's tap reaches it, a
// counter is called at least as often as it counts, every activity's
// completion goes somewhere, every hidden step is shown by something, and
// somewhere the level's CompletionCheck ends it.
TEST_P(LevelContentTest, WiresEveryActivityIntoTheLevelFlow) {
    ScreensFixture f;  // the screens the levels call into
    auto data = f.tw->assets().Load<LevelData>("levels/LevelData.json");
    engine::GameObject* root = f.tw->Instantiate(*data->levels[GetParam()].levelPrefab);
    ASSERT_NE(root, nullptr);
    for (const std::string& problem : LevelRules::Check(root, data->levels[GetParam()]))
        ADD_FAILURE() << "level " << GetParam() + 1 << ": " << problem;
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelContentTest, ::testing::Range(0, scrubtest::ShippedLevelCount()),
                         [](const auto& info) { return "Level" + std::to_string(info.param + 1); });

TEST(LevelList, TogetherTheLevelsUseEveryActivityAndFlow) {
    engine::test::TestWorld tw;
    auto data = tw->assets().Load<LevelData>("levels/LevelData.json");
    int newTool = 0, row = 0;
    std::string all;
    for (const Level& level : data->levels) {
        newTool += level.newToolUnlockCheck;
        row += level.isNewLevelComplete && !level.newToolUnlockCheck;
        all += level.levelPrefab->object.dump();
    }
    EXPECT_GE(newTool, 1);
    EXPECT_GE(row, 1);
    for (const char* piece :
         {"\"Erase\"", "\"Restore\"", "TriggerObjectChecker", "DirtItems", "MiniActivitiesCompletion",
          "SelectionHandler", "RewardItem", "premiumObjectCheck", "PlayBlackScreenTransition",
          "IndicationHandler", "BecameInvisible", "PlayParticles"})
        EXPECT_NE(all.find(piece), std::string::npos) << piece;
}

}  // namespace

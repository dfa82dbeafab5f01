/*
 * Drives UiManager through a fixture holding the screens and checks their state after calls and
 * elapsed time. The ad cadence is read from the remote configuration once, on the first frame, so
 * a configuration must be there before f.Begin(); from then on a running completion counter
 * decides when an interstitial is requested. The level's flags choose the level-complete screen
 * and its pictures. Loading takes two seconds and the fade one second each way, so the timing
 * tests stop shortly before and after those moments. Further tests cover activity widgets, the
 * selection row and a second UiManager.
 */
#include <gtest/gtest.h>

#include "Assets/Script/ItemsButton.h"
#include "Assets/Script/SelectionData.h"
#include "ScreensFixture.h"
#include "analytics/Runtime/AnalyticsManager.h"
#include "engine/data/Prefab.h"
#include "engine/haptics/Haptics.h"
#include "remoteconfig/Runtime/RemoteConfigManager.h"
#include "sdk/ServicesConfig.h"
#include "sdk/remoteconfig/RemoteConfig.h"
#include "tests/engine/device/TestDir.h"

namespace {

using engine::HapticPreset;

// --- interstitial cadence

struct CadenceCase {
    const char* remote;  // nullptr: no configuration object
    // The value nextAd() gives after the first frame. Zero and negative values are kept as they
    // are rather than corrected.
    int32_t cadence;
    std::vector<int> requestsAt;  // completions (1-based) that ask for an interstitial
};

class CadenceTest : public ::testing::TestWithParam<CadenceCase> {};

TEST_P(CadenceTest, RequestsOnEveryNthCompletion) {
    const CadenceCase& c = GetParam();
    ScreensFixture f(1, c.remote);
    f.Begin();
    EXPECT_EQ(f.ui->nextAd(), c.cadence);

    Level level = ScreensFixture::MakeLevel(1);
    std::vector<int> at;
    for (int completion = 1; completion <= 7; ++completion) {
        int before = f.ads.Count("ShowInterstitialAd");
        f.ui->ShowLevelComplete(level);
        if (f.ads.Count("ShowInterstitialAd") > before) at.push_back(completion);
    }
    // Requests fall where the counter divides evenly by the cadence: for 3 and for -3 that is at 3
    // and 6. A cadence of 0 asks for none, and must not reach a division, which would be
    // undefined.
    EXPECT_EQ(at, c.requestsAt);
    // The counter goes up at every completion, whether or not an ad is requested, and a request
    // does not set it back.
    EXPECT_EQ(f.ui->nextAdCounter(), 7);
}

// Surrounding blanks and a plus sign are accepted. 9223372036854775808 is 2^63, one more than a
// signed 64-bit number can hold, so it is refused, whereas 4294967299 fits in 64 bits and is then
// cut to its low 32.
INSTANTIATE_TEST_SUITE_P(
    NextAd, CadenceTest,
    ::testing::Values(CadenceCase{nullptr, 2, {2, 4, 6}}, CadenceCase{"1", 1, {1, 2, 3, 4, 5, 6, 7}},
                      CadenceCase{"-1", -1, {1, 2, 3, 4, 5, 6, 7}}, CadenceCase{"0", 0, {}},
                      CadenceCase{"-3", -3, {3, 6}}, CadenceCase{" +3 ", 3, {3, 6}},
                      // Beyond 32 bits only the low half stays: 2^32 + 3.
                      CadenceCase{"4294967299", 3, {3, 6}},
                      // Not a number, empty, beyond 64 bits: the cadence stays at 2.
                      CadenceCase{"three", 2, {2, 4, 6}}, CadenceCase{"", 2, {2, 4, 6}},
                      CadenceCase{"9223372036854775808", 2, {2, 4, 6}}, CadenceCase{"2.5", 2, {2, 4, 6}}));

TEST(UiManagerCadence, AValueThatIsNoWholeNumberIsLogged) {
    for (const char* remote : {"abc", "2.5", "9223372036854775808"}) {
        SCOPED_TRACE(remote);
        ScreensFixture f(1, remote);
        f.Begin();
        EXPECT_EQ(f.ui->nextAd(), 2);
        EXPECT_TRUE(f.tw.log().ContainsError(std::string("UiManager: remote value nextAd '") + remote +
                                             "' is not a whole number"));
    }
    ScreensFixture good(1, "3");
    good.Begin();
    EXPECT_FALSE(good.tw.log().ContainsError("UiManager"));
}

TEST(UiManagerCadence, AConfigurationWithoutTheKeyKeepsTheDefault) {
    ScreensFixture f;
    // The first frame (the read) waits until the configuration is there.
    f.ui->SetEnabled(false);
    // Only a different key is present, with the value 5. The cadence must come from nextAd alone,
    // so it stays at 2 and the two completions below bring a single request.
    f.SetRemoteParameters({{"otherValue", {{"defaultValue", {{"value", "5"}}}}}});
    f.ui->SetEnabled(true);
    f.Begin();
    EXPECT_EQ(f.ui->nextAd(), 2);

    Level level = ScreensFixture::MakeLevel(1);
    f.ui->ShowLevelComplete(level);
    f.ui->ShowLevelComplete(level);
    EXPECT_EQ(f.ads.Count("ShowInterstitialAd"), 1);
}

TEST(UiManagerCadence, ReadOnceOnTheFirstFrame) {
    ScreensFixture f;
    f.Begin();
    // A configuration arriving after the first frame changes nothing.
    f.SetRemoteNextAd("1");
    f.tw.Frames(3);
    EXPECT_EQ(f.ui->nextAd(), 2);
}

// The whole road of a remote value: the template fetched by the remote
// configuration, handed to the facade with the loaded notification, read by
// the screens when they open.
TEST(UiManagerCadence, ATemplateNextAdOfOneAsksForAnInterstitialAfterEveryCompletion) {
    // Sets up the process-wide services for this test and takes them down again. It is declared
    // before the fixture, so it is destroyed after it, and the fixture's objects are gone before
    // the shared state is cleared.
    struct Services {
        engine::testutil::TestDir dir;
        Services() {
            engine::testutil::WriteText(dir / "template.json",
                                        R"({"parameters": {"nextAd": {"defaultValue": {"value": "1"}}}})");
            sdk::ServicesConfig::Set(
                {{"remoteConfig",
                  {{"templateUrl", "file://" + (dir / "template.json").string()}, {"dataFile", ""}}}});
            Reset();
        }
        ~Services() {
            Reset();
            sdk::ServicesConfig::Set(nlohmann::json::object());
        }
        // Static instances and event listeners outlive a test, so they are cleared both before
        // use, against leftovers, and after it, so that later tests start fresh.
        static void Reset() {
            sdk::remoteconfig::RemoteConfig::ResetDefaultInstance();
            AnalyticsManager::ResetClassState();
            RemoteConfigManager::FirebaseRemoteConfigLoadedEvent.Clear();
            RemoteConfigManager::FirebaseRemoteConfigUpdatedEvent.Clear();
        }
    } services;
    ScreensFixture f(1);
    f.ui->SetEnabled(false);  // the main scene opens after the values arrived
    f.tw->CreateGameObject("RemoteConfigManager")->AddComponent<RemoteConfigManager>();
    AnalyticsManager::OnFirebaseInitialized.Invoke();
    // The values arrive some time after the event. Enabling the screens earlier could let their
    // single read run without them and settle on 2.
    ASSERT_TRUE(f.tw.RunUntil([&] { return f.adsManager->FirebaseRemoteConfigObject != nullptr; }));
    f.ui->SetEnabled(true);
    f.Begin();
    EXPECT_EQ(f.ui->nextAd(), 1);

    Level level = ScreensFixture::MakeLevel(1);
    for (int completion = 1; completion <= 3; ++completion) {
        f.ui->ShowLevelComplete(level);
        EXPECT_EQ(f.ads.Count("ShowInterstitialAd"), completion);
    }
}

// --- level-complete screen choice

struct ScreenCase {
    const char* name;
    bool premium, newTool, isNew;
    bool expectComplete, expectNew, expectTool;
};

class LevelCompleteScreenTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(LevelCompleteScreenTest, ShowsTheScreenThatFitsTheLevel) {
    const ScreenCase& c = GetParam();
    ScreensFixture f;
    f.Begin();
    Level level = ScreensFixture::MakeLevel(5);
    level.newToolUnlockCheck = c.newTool;
    level.isNewLevelComplete = c.isNew;
    f.ui->showPremiumIcon = c.premium;

    f.ui->ShowLevelComplete(level);

    EXPECT_EQ(ScreensFixture::Haptics(HapticPreset::Success), 1);
    // The picture is set in all six cases, even when the row of icons or the tool panel is shown
    // instead, so it is already there when Continue opens the normal screen afterwards.
    EXPECT_EQ(f.levelCompleteIcon->sprite,
              c.premium ? level.premiumLevelCompleteSprite : level.levelCompleteSprite);
    EXPECT_EQ(f.levelComplete->activeSelf(), c.expectComplete);
    EXPECT_EQ(f.levelCompleteNew->activeSelf(), c.expectNew);
    EXPECT_EQ(f.newToolsUnlock->activeSelf(), c.expectTool);
    if (c.expectTool) {
        EXPECT_EQ(f.toolsUnlockIcon->sprite, level.toolUnlockSprite);
        EXPECT_EQ(f.toolsUnlockText->text, "Tool 5");
        // Continue always leads to the normal screen, without a vibration.
        ScreensFixture::ClearHaptics();
        f.ui->OnContinueButtonClick();
        EXPECT_FALSE(f.newToolsUnlock->activeSelf());
        EXPECT_TRUE(f.levelComplete->activeSelf());
        EXPECT_FALSE(f.levelCompleteNew->activeSelf());
        EXPECT_EQ(engine::Haptics::RequestCount(), 0u);
    }
}

// The last argument names the tests after the cases, so name may hold only letters, digits and
// underscores and must differ between cases.
INSTANTIATE_TEST_SUITE_P(
    Screens, LevelCompleteScreenTest,
    ::testing::Values(ScreenCase{"Normal", false, false, false, true, false, false},
                      ScreenCase{"Premium", true, false, false, true, false, false},
                      ScreenCase{"RowOfIcons", false, false, true, false, true, false},
                      ScreenCase{"NewTool", false, true, false, false, false, true},
                      // The tool panel wins over the row of icons; Continue shows the normal screen.
                      ScreenCase{"NewToolAndRow", false, true, true, false, false, true},
                      ScreenCase{"PremiumNewTool", true, true, false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UiManagerLevelComplete, AChosenPictureWinsOverThePremiumRuleOnce) {
    ScreensFixture f;
    f.Begin();
    Level level = ScreensFixture::MakeLevel(5);
    f.ui->showPremiumIcon = true;
    // ToolChoice sets this same field from the picked option's icon. ShowLevelComplete uses it for
    // one completion only; if it stayed, the picture would carry over to later levels.
    f.ui->chosenLevelCompleteSprite = ScreensFixture::MakeSprite("chosen");
    f.ui->ShowLevelComplete(level);
    EXPECT_EQ(f.levelCompleteIcon->sprite->name(), "chosen");
    // The next level's completion, with no choice made in it, is back to the rule.
    f.ui->ShowLevelComplete(level);
    EXPECT_EQ(f.levelCompleteIcon->sprite, level.premiumLevelCompleteSprite);
}

TEST(UiManagerLevelComplete, RowTakesTheFirstPicturesAndIgnoresExtraOnes) {
    ScreensFixture f;
    f.Begin();
    Level level = ScreensFixture::MakeLevel(2);  // four pictures for three icons
    level.isNewLevelComplete = true;
    f.ui->ShowLevelComplete(level);
    for (size_t i = 0; i < f.rowIcons.size(); ++i)
        EXPECT_EQ(f.rowIcons[i]->sprite, level.levelCompleteSprites[i]);
}

TEST(UiManagerLevelComplete, TooFewRowPicturesStopAfterTheScreenIsShown) {
    ScreensFixture f;
    f.Begin();
    Level level = ScreensFixture::MakeLevel(2);
    level.isNewLevelComplete = true;
    // Two pictures meet three icons. The screen is switched on first and the icons are filled in
    // order, so the error comes at index 2, with the screen up and the first two icons set. A
    // level with this screen needs at least as many pictures as there are icons.
    level.levelCompleteSprites.resize(2);
    EXPECT_THROW(f.ui->ShowLevelComplete(level), engine::IndexOutOfRangeError);
    EXPECT_TRUE(f.levelCompleteNew->activeSelf());
    EXPECT_EQ(f.rowIcons[0]->sprite, level.levelCompleteSprites[0]);
    EXPECT_EQ(f.rowIcons[1]->sprite, level.levelCompleteSprites[1]);
    EXPECT_EQ(f.rowIcons[2]->sprite, nullptr);
}

// --- Play, Next and the loading animation

TEST(UiManagerFlow, PlayKeepsTheMenuUnderTheLoadingScreenThenStartsTheLevel) {
    ScreensFixture f;
    f.Begin();
    f.ui->OnPlayButtonClick();
    EXPECT_EQ(ScreensFixture::Haptics(HapticPreset::MediumImpact), 1);
    EXPECT_TRUE(f.loading->activeSelf());
    EXPECT_FLOAT_EQ(f.loadingFill->fillAmount, 0.0f);

    f.tw.Advance(1.0);
    EXPECT_GT(f.loadingFill->fillAmount, 0.2f);
    EXPECT_LT(f.loadingFill->fillAmount, 0.9f);
    EXPECT_TRUE(f.mainMenu->activeSelf());
    EXPECT_FALSE(f.gameplay->activeSelf());
    EXPECT_EQ(f.game->gameState, GameState::MainMenu);
    EXPECT_FALSE(f.levels->currentLevel());

    // This makes 2.05 s in all, just past the end of loading. Hiding the menu, changing the state
    // and starting the level wait for that point.
    f.tw.Advance(1.05);
    EXPECT_FALSE(f.loading->activeSelf());
    EXPECT_FALSE(f.mainMenu->activeSelf());
    EXPECT_TRUE(f.gameplay->activeSelf());
    EXPECT_EQ(f.game->gameState, GameState::Gameplay);
    ASSERT_TRUE(f.levels->currentLevel());
    EXPECT_EQ(f.levels->currentLevel()->name, "Level1");
}

TEST(UiManagerFlow, NextHidesBothCompleteScreensAndStartsTheFollowingLevel) {
    ScreensFixture f;
    f.Begin();
    f.ui->OnPlayButtonClick();
    f.tw.Advance(2.1);
    f.game->OnLevelComplete();
    f.levelCompleteNew->SetActive(true);  // whichever screen was up
    ASSERT_TRUE(f.levelComplete->activeSelf());

    ScreensFixture::ClearHaptics();
    f.ui->OnLevelCompleteNextPressed();
    EXPECT_EQ(ScreensFixture::Haptics(HapticPreset::MediumImpact), 1);
    EXPECT_FALSE(f.levelComplete->activeSelf());
    EXPECT_FALSE(f.levelCompleteNew->activeSelf());
    EXPECT_TRUE(f.loading->activeSelf());
    // No level is current while loading runs; Level2 starts only when it ends.
    EXPECT_FALSE(f.levels->currentLevel());

    f.tw.Advance(2.1);
    EXPECT_FALSE(f.loading->activeSelf());
    ASSERT_TRUE(f.levels->currentLevel());
    EXPECT_EQ(f.levels->currentLevel()->name, "Level2");
}

TEST(UiManagerFlow, ShowLoadingRunsTheCallbackWhileTheScreenStillCovers) {
    ScreensFixture f;
    f.Begin();
    bool coveredAtCallback = false;
    int calls = 0;
    f.ui->ShowLoading([&] {
        ++calls;
        // Read inside the callback, because by the time Advance returns the screen is already
        // hidden.
        coveredAtCallback = f.loading->activeSelf();
    });
    f.tw.Advance(1.9);
    EXPECT_EQ(calls, 0);
    f.tw.Advance(0.2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(coveredAtCallback);
    EXPECT_FALSE(f.loading->activeSelf());
    EXPECT_FLOAT_EQ(f.loadingFill->fillAmount, 1.0f);
}

TEST(UiManagerFlow, SettingsButtonVibratesAndShowsThePanel) {
    ScreensFixture f;
    f.Begin();
    f.ui->OnSettingPressed();
    EXPECT_TRUE(f.settingsPanel->activeSelf());
    EXPECT_EQ(ScreensFixture::Haptics(HapticPreset::MediumImpact), 1);
}

// --- fade overlay

TEST(UiManagerFade, CallbackRunsAtFullBlackAndTheOverlayClearsAfterTwoSeconds) {
    ScreensFixture f;
    f.Begin();
    f.blackScreen->color.a = 0.7f;  // left over from anything: the fade starts at 0
    int calls = 0;
    // No alpha is -1, so the later check also fails if the callback never ran.
    float alphaAtCallback = -1;
    f.ui->PlayFadingEffect([&] {
        ++calls;
        alphaAtCallback = f.blackScreen->color.a;
    });
    EXPECT_TRUE(f.blackScreen->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(f.blackScreen->color.a, 0.0f);
    f.tw.Advance(0.5);
    EXPECT_GT(f.blackScreen->color.a, 0.2f);
    EXPECT_LT(f.blackScreen->color.a, 0.9f);
    EXPECT_EQ(calls, 0);
    f.tw.Advance(0.55);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(alphaAtCallback, 1.0f);
    // Now 1.55 s in: the overlay is about halfway through its way back from black, and at 2.1 s it
    // is switched off.
    f.tw.Advance(0.5);
    EXPECT_TRUE(f.blackScreen->gameObject()->activeSelf());
    EXPECT_LT(f.blackScreen->color.a, 0.8f);
    EXPECT_GT(f.blackScreen->color.a, 0.0f);
    f.tw.Advance(0.55);
    EXPECT_FALSE(f.blackScreen->gameObject()->activeSelf());
    EXPECT_EQ(calls, 1);
}

TEST(UiManagerFade, WithoutACallbackStillFadesInAndOut) {
    ScreensFixture f;
    f.Begin();
    f.ui->PlayFadingEffect(nullptr);
    // 1.05 s is past the point where a callback would run, so a null one must be skipped and the
    // fade-out must follow all the same.
    f.tw.Advance(1.05);
    EXPECT_TRUE(f.blackScreen->gameObject()->activeSelf());
    f.tw.Advance(1.0);
    EXPECT_FALSE(f.blackScreen->gameObject()->activeSelf());
}

// --- activity widgets

TEST(UiManagerWidgets, ProgressBarShowsEmptyAndHidesFull) {
    ScreensFixture f;
    f.Begin();
    f.progressFill->fillAmount = 0.6f;
    f.ui->EnableProgressLoadingBar();
    EXPECT_TRUE(f.progressBar->activeSelf());
    EXPECT_FLOAT_EQ(f.progressFill->fillAmount, 0.0f);
    f.ui->SetProgress(0.4f);
    EXPECT_FLOAT_EQ(f.progressFill->fillAmount, 0.4f);
    auto icon = ScreensFixture::MakeSprite("icon");
    f.ui->SetProcessIcon(icon);
    EXPECT_EQ(f.processIcon->sprite, icon);
    // Hiding fills the bar, and EnableProgressLoadingBar empties it again, so a value from an
    // earlier activity does not show.
    f.ui->DisableProgressLoadingBar();
    EXPECT_FALSE(f.progressBar->activeSelf());
    EXPECT_FLOAT_EQ(f.progressFill->fillAmount, 1.0f);
}

TEST(UiManagerWidgets, ParticlesAndNextButton) {
    ScreensFixture f;
    f.Begin();
    f.ui->PlayActivityCompleteParticles();
    EXPECT_TRUE(f.particles->isPlaying());
    f.ui->ShowNextButton();
    EXPECT_TRUE(f.nextButton->gameObject()->activeSelf());
    f.scrollView->SetActive(true);
    // One click puts away both the button and the selection row, and unlike Play and Next it does
    // not vibrate.
    f.ui->OnActivityNextButtonClick();
    EXPECT_FALSE(f.nextButton->gameObject()->activeSelf());
    EXPECT_FALSE(f.scrollView->activeSelf());
    EXPECT_EQ(engine::Haptics::RequestCount(), 0u);
}

TEST(UiManagerSelection, RowReplacesTheButtonsOfAnEarlierStep) {
    ScreensFixture f;
    nlohmann::json button = R"({"name": "Item", "components": [
        {"type": "Button"}, {"type": "Image"},
        {"type": "ItemsButton", "fields": {"button": "ref:/Item", "icon": "ref:/Item/Icon",
                                            "rewardIcon": "ref:/Item/Badge"}}],
        "children": [{"name": "Icon", "components": [{"type": "Image"}]}, {"name": "Badge"}]})"_json;
    f.ui->buttonPrefab =
        std::make_shared<engine::Prefab>(engine::Prefab{"templates/item.json", "Item", button});
    f.Begin();
    // Stands for a button left from an earlier step; ShowSelection must destroy it, or four live
    // children would be found.
    f.tw->CreateGameObject("Old", f.content);

    std::vector<SelectionData> items(3);
    items[1].buttonType = ItemsButton::ButtonType::RewardItem;
    for (size_t i = 0; i < items.size(); ++i)
        items[i].selectionIcon = ScreensFixture::MakeSprite("icon" + std::to_string(i));
    auto buttons = f.ui->ShowSelection(items);

    EXPECT_TRUE(f.scrollView->activeSelf());
    ASSERT_EQ(buttons.size(), 3u);
    // A destroyed child may still be listed under its parent, so only those not destroyed are
    // counted.
    int live = 0;
    for (auto* child : f.content->transform.children())
        if (!child->IsDestroyed()) ++live;
    EXPECT_EQ(live, 3);
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->gameObject()->transform.parent(), f.content);
        EXPECT_EQ(buttons[i]->icon->sprite, items[i].selectionIcon);
        EXPECT_EQ(buttons[i]->GetButtonType(), items[i].buttonType);
    }
    // The badge follows the type: item 1 was made a RewardItem, item 0 kept its default.
    EXPECT_FALSE(buttons[0]->rewardIcon->activeSelf());
    EXPECT_TRUE(buttons[1]->rewardIcon->activeSelf());
}

TEST(UiManagerRegistration, ASecondUiManagerRemovesItself) {
    ScreensFixture f;
    auto* second = f.tw->CreateGameObject("Second")->AddComponent<UiManager>();
    // Ref turns false once its object is destroyed, which a raw pointer could not tell. Only the
    // component goes: its GameObject stays, and Instance keeps the first manager.
    engine::Ref<UiManager> ref(second);
    EXPECT_FALSE(ref);
    EXPECT_EQ(UiManager::Instance.Get(), f.ui);
    EXPECT_TRUE(f.tw->Find("/Second"));
}

}  // namespace

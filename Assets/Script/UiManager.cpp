/*
 * Switches the game scene's screens and overlays, timing the changes with coroutines and image
 * tweens. Start may replace the default interstitial interval with a remote value;
 * ShowLevelComplete counts completions against it, then sets the picture and opens a screen. Play
 * and the level-complete Next go through ShowLoadingAnimation to GameManager::OnStartLevel, while
 * the activity Next hands over to SelectionHandler::DelayForNext. Other components reach this one
 * through Instance, set in Awake, and may leave chosenLevelCompleteSprite for the next completion.
 * The scene has to set the widget references before the methods use them.
 */
#include "Assets/Script/UiManager.h"

#include <cstdlib>

#include "Assets/Script/GameManager.h"
#include "Assets/Script/ItemsButton.h"
#include "Assets/Script/Level.h"
#include "Assets/Script/SelectionData.h"
#include "Assets/Script/SelectionHandler.h"
#include "adsmanager/Runtime/AdsManager.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageTween.h"
#include "engine/ui/Text.h"
#include "gamesetting/Runtime/GameSfxController.h"
#include "sdk/remoteconfig/RemoteConfig.h"

void UiManager::Describe(engine::TypeInfo<UiManager>& t) {
    t.Field("mainMenu", &UiManager::mainMenu);
    t.Field("gameplay", &UiManager::gameplay);
    t.Field("progressLoadingBar", &UiManager::progressLoadingBar);
    t.Field("progressLoadingFillBar", &UiManager::progressLoadingFillBar);
    t.Field("processIcon", &UiManager::processIcon);
    t.Field("nextButton", &UiManager::nextButton);
    t.Field("scrollView", &UiManager::scrollView);
    t.Field("content", &UiManager::content);
    t.Field("buttonPrefab", &UiManager::buttonPrefab);
    t.Field("newToolsUnlock", &UiManager::newToolsUnlock);
    t.Field("toolsUnlockIcon", &UiManager::toolsUnlockIcon);
    t.Field("toolsUnlockText", &UiManager::toolsUnlockText);
    t.Field("settingsPanel", &UiManager::settingsPanel);
    t.Field("loading", &UiManager::loading);
    t.Field("loadingFillBar", &UiManager::loadingFillBar);
    t.Field("levelComplete", &UiManager::levelComplete);
    t.Field("levelCompleteNew", &UiManager::levelCompleteNew);
    t.Field("levelCompleteNewIcons", &UiManager::levelCompleteNewIcons);
    t.Field("levelCompleteIcon", &UiManager::levelCompleteIcon);
    t.Field("blackScreen", &UiManager::blackScreen);
    t.Field("activityCompleteParticles", &UiManager::activityCompleteParticles);
    t.Field("showPremiumIcon", &UiManager::showPremiumIcon);
    t.Operation("OnPlayButtonClick", &UiManager::OnPlayButtonClick);
    t.Operation("OnLevelCompleteNextPressed", &UiManager::OnLevelCompleteNextPressed);
    t.Operation("OnContinueButtonClick", &UiManager::OnContinueButtonClick);
    t.Operation("OnSettingPressed", &UiManager::OnSettingPressed);
    t.Operation("OnActivityNextButtonClick", &UiManager::OnActivityNextButtonClick);
    t.Operation("EnableProgressLoadingBar", &UiManager::EnableProgressLoadingBar);
    t.Operation("DisableProgressLoadingBar", &UiManager::DisableProgressLoadingBar);
    t.Operation("SetProgress", &UiManager::SetProgress);
    t.Operation("PlayActivityCompleteParticles", &UiManager::PlayActivityCompleteParticles);
    t.Operation("ShowNextButton", &UiManager::ShowNextButton);
}

void UiManager::Awake() {
    // The first component keeps Instance; a later one destroys itself and returns before it could
    // replace it.
    if (Instance && Instance.Get() != this) {
        engine::Destroy(this);
        return;
    }
    Instance = this;
}

void UiManager::Start() {
    GetFirebaseRemoteConfigValue();
}

// The default interval of 2 stays when there is no configuration object, or when the value is
// empty or not a whole number. AdsManager::Instance has to exist by the time Start runs.
void UiManager::GetFirebaseRemoteConfigValue() {
    auto config = AdsManager::Instance->FirebaseRemoteConfigObject;
    if (!config) return;
    const sdk::remoteconfig::ConfigValue value = config->GetValue("nextAd");
    // A key the configuration lacks has an empty value, which is no number;
    // the client would read it as 0 and switch the interstitials off.
    if (value.StringValue().empty()) return;
    // _nextAd is assigned only after LongValue has succeeded, so a failed parse keeps the old
    // interval. As an example of the narrowing, 4294967298 (2^32 + 2) becomes 2.
    try {
        // Keep the low 32 bits, as a narrowing cast of the 64-bit value does.
        _nextAd = static_cast<int32_t>(static_cast<uint32_t>(value.LongValue()));
    } catch (const engine::FormatError&) {
        engine::Log::Error("UiManager: remote value nextAd '" + value.StringValue() +
                           "' is not a whole number; interstitials stay at every " + std::to_string(_nextAd) +
                           ". completion");
    }
}

// --- buttons

void UiManager::OnPlayButtonClick() {
    GameSfxController::Instance->MediumVibration();
    engine::Ref<UiManager> self(this);
    // The screens are swapped in the callback, while the loading screen is still active, so the
    // menu does not vanish before the bar has filled.
    StartCoroutine(ShowLoadingAnimation([self] {
        self->mainMenu->SetActive(false);
        self->gameplay->SetActive(true);
        GameManager::Instance->OnStartLevel();
    }));
}

void UiManager::OnLevelCompleteNextPressed() {
    GameSfxController::Instance->MediumVibration();
    // Either screen may be open, depending on what ShowLevelComplete chose, so both are switched
    // off.
    levelComplete->SetActive(false);
    levelCompleteNew->SetActive(false);
    StartCoroutine(ShowLoadingAnimation([] { GameManager::Instance->OnStartLevel(); }));
}

void UiManager::OnContinueButtonClick() {
    newToolsUnlock->SetActive(false);
    // Its icon is already in place: ShowLevelComplete sets it before it opens the tool panel.
    levelComplete->SetActive(true);
    // The tool's panel had the unlock sound; the level's success comes with its screen.
    GameSfxController::Instance->SuccessSound();
}

void UiManager::OnSettingPressed() {
    GameSfxController::Instance->MediumVibration();
    settingsPanel->SetActive(true);
}

void UiManager::OnActivityNextButtonClick() {
    nextButton->gameObject()->SetActive(false);
    scrollView->SetActive(false);
    // Runs on this component, so switching off the button and the row above does not stop the
    // delay.
    StartCoroutine(SelectionHandler::DelayForNext());
}

// --- level flow

void UiManager::ShowLevelComplete(const Level& levelData) {
    GameSfxController::Instance->SuccessVibration();

    _nextAdCounter += 1;
    // With _nextAd at 2, completions 2, 4 and 6 ask for an ad; 0 turns the requests off and -3
    // acts like 3. The zero test has to come first, as the remainder by zero is undefined.
    // Widening to 64 bits keeps the absolute value of the lowest 32-bit number in range.
    if (_nextAd != 0 && static_cast<int64_t>(_nextAdCounter) % std::llabs(static_cast<int64_t>(_nextAd)) == 0)
        AdsManager::Instance->ShowInterstitial();

    // A chosen picture comes first, then the premium one, then the normal one. This is set before
    // the branches below, so the plain screen has its picture even when it opens later through
    // Continue.
    levelCompleteIcon->sprite = chosenLevelCompleteSprite ? chosenLevelCompleteSprite
                                : showPremiumIcon         ? levelData.premiumLevelCompleteSprite
                                                          : levelData.levelCompleteSprite;
    chosenLevelCompleteSprite.reset();

    // The tool panel takes precedence over both completion screens. The early return also keeps
    // the success sound from playing over the unlock sound.
    if (levelData.newToolUnlockCheck) {
        ShowNewToolsUnlock(levelData.toolUnlockSprite, levelData.toolUnlockName);
        GameSfxController::Instance->UnlockSound();
        return;
    }
    GameSfxController::Instance->SuccessSound();
    if (levelData.isNewLevelComplete) {
        levelCompleteNew->SetActive(true);
        // The number of icons drives the loop: 3 icons with 4 pictures use the first 3, while 3
        // icons with 2 pictures throw at index 2.
        for (size_t i = 0; i < levelCompleteNewIcons.size(); ++i) {
            if (i >= levelData.levelCompleteSprites.size())
                throw engine::IndexOutOfRangeError("UiManager: levelCompleteSprites has " +
                                                   std::to_string(levelData.levelCompleteSprites.size()) +
                                                   " pictures for " +
                                                   std::to_string(levelCompleteNewIcons.size()) + " icons");
            levelCompleteNewIcons[i]->sprite = levelData.levelCompleteSprites[i];
        }
        return;
    }
    levelComplete->SetActive(true);
}

void UiManager::ShowNewToolsUnlock(std::shared_ptr<engine::Sprite> unlockTool,
                                   const std::string& description) {
    newToolsUnlock->SetActive(true);
    toolsUnlockIcon->sprite = std::move(unlockTool);
    toolsUnlockText->text = description;
}

void UiManager::ShowLoading(std::function<void()> callback) {
    StartCoroutine(ShowLoadingAnimation(std::move(callback)));
}

// The callback is taken by value, so the suspended coroutine keeps its own copy during the wait.
// The tween and the wait both last 2 seconds, so the callback runs when the bar is due to be full,
// and the loading screen goes only after the callback returns.
engine::Routine UiManager::ShowLoadingAnimation(std::function<void()> callback) {
    loadingFillBar->fillAmount = 0;
    loading->SetActive(true);
    engine::ImageTween::Fill(loadingFillBar.Get(), 1.0f, 2.0f);
    co_await engine::WaitForSeconds{2.0f};
    if (callback) callback();
    loading->SetActive(false);
}

void UiManager::PlayFadingEffect(std::function<void()> callback) {
    // A copied handle, so the tween callbacks can check the overlay without touching this
    // component, which may be gone by then.
    engine::Ref<engine::Image> overlay = blackScreen;
    overlay->gameObject()->SetActive(true);
    overlay->color.a = 0;
    engine::ImageTween::Fade(overlay.Get(), 1.0f, 1.0f).OnComplete([overlay, callback = std::move(callback)] {
        // Whatever the callback does, the overlay still clears.
        if (callback) engine::World::Guard("UiManager.PlayFadingEffect callback", callback);
        // The callback may have destroyed the overlay, so it is checked again before the second
        // fade.
        if (!overlay) return;
        engine::ImageTween::Fade(overlay.Get(), 0.0f, 1.0f).OnComplete([overlay] {
            if (overlay) overlay->gameObject()->SetActive(false);
        });
    });
}

// --- activity widgets

void UiManager::EnableProgressLoadingBar() {
    // Emptied before it is shown, so the fill of an earlier activity does not appear.
    progressLoadingFillBar->fillAmount = 0;
    progressLoadingBar->SetActive(true);
}

void UiManager::DisableProgressLoadingBar() {
    progressLoadingFillBar->fillAmount = 1;
    progressLoadingBar->SetActive(false);
}

// 0 is an empty bar and 1 a full one; the value is passed on without clamping.
void UiManager::SetProgress(float progress) {
    progressLoadingFillBar->fillAmount = progress;
}

void UiManager::SetProcessIcon(std::shared_ptr<engine::Sprite> icon) {
    processIcon->sprite = std::move(icon);
}

void UiManager::PlayActivityCompleteParticles() {
    activityCompleteParticles->Play();
}

void UiManager::ShowNextButton() {
    nextButton->gameObject()->SetActive(true);
}

// --- selection row

std::vector<engine::Ref<ItemsButton>> UiManager::ShowSelection(const std::vector<SelectionData>& selection) {
    std::vector<engine::Ref<ItemsButton>> buttons;
    // Checked before anything changes, so a missing prefab leaves the previous row as it was.
    if (!buttonPrefab) throw engine::NullReferenceError("UiManager: buttonPrefab is not set");
    scrollView->SetActive(true);
    ClearPreviousContentData();
    for (const SelectionData& data : selection) {
        engine::GameObject* copy = engine::Instantiate(*buttonPrefab, content.Get());
        if (!copy) continue;
        // A copy without an ItemsButton is left out of the returned list. Positions there match
        // the item order only when each copy was made and carries the component, which matters to
        // callers that pair buttons with items by index.
        if (auto* item = copy->GetComponent<ItemsButton>()) {
            item->SetButtonType(data.buttonType);
            item->SetIcon(data.selectionIcon);
            buttons.emplace_back(item);
        }
    }
    return buttons;
}

// Removes whatever lies under content, so nothing that must outlast a row may be placed there.
void UiManager::ClearPreviousContentData() {
    // Walk a copy: destroying a child detaches it from the list.
    std::vector<engine::GameObject*> children = content->transform.children();
    for (engine::GameObject* child : children) engine::Destroy(child);
}

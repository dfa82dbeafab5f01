/*
 * Turns a tap on a selection button into a picture in the scene. Start ties each button to its
 * index; OnItemTapped chooses at once or, for an unclaimed reward item, waits for the ad to call
 * OnRewardEarned. Both ways end in ChooseEntry, which shows the Next button. Raising onComplete is
 * a separate step, done by DelayForNext.
 */
#include "Assets/Script/SelectionHandler.h"

#include <string>
#include <vector>

#include "Assets/Script/UiManager.h"
#include "adsmanager/Runtime/AdsManager.h"
#include "engine/core/Errors.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "gamesetting/Runtime/GameSfxController.h"

void SelectionHandler::Describe(engine::TypeInfo<SelectionHandler>& t) {
    t.Field("selection", &SelectionHandler::selection);
    t.Field("selectionRenderer", &SelectionHandler::selectionRenderer);
    t.Field("onComplete", &SelectionHandler::onComplete);
    t.Field("premiumObjectCheck", &SelectionHandler::premiumObjectCheck);
}

void SelectionHandler::Start() {
    std::vector<engine::Ref<ItemsButton>> buttons = UiManager::Instance->ShowSelection(selection.selection);
    // The listeners hold this reference and test it, so a tap after the component is gone does
    // nothing.
    engine::Ref<SelectionHandler> self(this);
    for (size_t i = 0; i < buttons.size(); ++i) {
        engine::Ref<ItemsButton> item = buttons[i];
        item->GetButton()->onClick.AddListener([self, item, i] {
            if (self) self->OnItemTapped(item, i);
        });
    }
    _onCompleteOwner = this;
}

engine::Event* SelectionHandler::OnComplete() {
    SelectionHandler* owner = _onCompleteOwner.Get();
    return owner ? &owner->onComplete : nullptr;
}

// The event is looked up after the one-second wait, not before, so an owner that has gone
// meanwhile is noticed.
engine::Routine SelectionHandler::DelayForNext() {
    co_await engine::WaitForSeconds{1.0f};
    if (engine::Event* completion = OnComplete()) completion->Invoke();
}

void SelectionHandler::OnItemTapped(const engine::Ref<ItemsButton>& item, size_t index) {
    GameSfxController::Instance->MediumVibration();
    switch (item->GetButtonType()) {
        case ItemsButton::ButtonType::SimpleItem:
            // Only a step with premiumObjectCheck touches the flag; a free pick there takes back
            // an earlier premium one.
            if (premiumObjectCheck) UiManager::Instance->showPremiumIcon = false;
            GameSfxController::Instance->PickSound();
            ChooseEntry(index);
            break;
        case ItemsButton::ButtonType::RewardItem:
            if (!_isRewardClaimed) {
                // Nothing is chosen until the ad reports the reward as earned.
                engine::Ref<SelectionHandler> self(this);
                AdsManager::Instance->ShowRewardAd([self, item, index](const std::string&) {
                    if (self) self->OnRewardEarned(item, index);
                });
                // Leaves before any choice is made, so without an earned reward the earlier choice
                // stands.
                return;
            }
            if (premiumObjectCheck) UiManager::Instance->showPremiumIcon = true;
            GameSfxController::Instance->PickSound();
            ChooseEntry(index);
            break;
        default:
            break;
    }
}

void SelectionHandler::OnRewardEarned(const engine::Ref<ItemsButton>& item, size_t index) {
    // The claim covers the whole step; only this button loses its badge.
    _isRewardClaimed = true;
    // The button may have gone while the ad was showing; the choice still goes through by index.
    if (item) item->DisableRewardIcon();
    if (premiumObjectCheck) UiManager::Instance->showPremiumIcon = true;
    // The reward is the news here: it unlocks rather than picks.
    GameSfxController::Instance->UnlockSound();
    ChooseEntry(index);
}

void SelectionHandler::ChooseEntry(size_t index) {
    // Checked before anything is changed, so a bad index leaves the earlier choice whole.
    if (index >= selection.selection.size())
        throw engine::IndexOutOfRangeError("SelectionHandler: no item " + std::to_string(index) + " among " +
                                           std::to_string(selection.selection.size()));
    const std::shared_ptr<engine::Sprite>& picture = selection.selection[index].objectIcon;
    selectionRenderer->sprite = picture;
    _selectedSprite = picture;
    // Written on every choice, even when the entry has no such picture, so that one from an
    // earlier choice does not linger.
    UiManager::Instance->chosenLevelCompleteSprite = selection.selection[index].levelCompleteIcon;
    UiManager::Instance->ShowNextButton();
}

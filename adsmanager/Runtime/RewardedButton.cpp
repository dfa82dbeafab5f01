/*
 * Ties a button's click to a rewarded ad and keeps the unlock in the integer setting under
 * prefName. Enabling hooks the click and reads the setting, a click asks the facade for an ad, and
 * its callback stores the unlock and hides the object.
 */
#include "adsmanager/Runtime/RewardedButton.h"

#include "adsmanager/Runtime/AdsManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/PlayerPrefs.h"

void RewardedButton::Describe(engine::TypeInfo<RewardedButton>& t) {
    t.Field("isItemUnlocked", &RewardedButton::isItemUnlocked);
    t.Field("prefName", &RewardedButton::prefName);
}

void RewardedButton::OnEnable() {
    if (isItemUnlocked) {
        gameObject()->SetActive(false);
        return;
    }
    _itemButton = gameObject()->GetComponent<engine::Button>();
    if (!_itemButton) {
        engine::Log::Error("RewardedButton on " + gameObject()->Path() + ": the object carries no Button");
    } else if (!_clickListener) {
        // The listener holds a Ref tested on each click, so a click after the widget is gone does
        // nothing.
        engine::Ref<RewardedButton> self(this);
        _clickListener = _itemButton->onClick.AddListener([self] {
            if (self) self->ShowRewardAd();
        });
    }
    // A setting never written reads as 0, which leaves the item locked.
    if (engine::PlayerPrefs::GetInt(prefName, 0) >= 1) {
        isItemUnlocked = true;
        gameObject()->SetActive(false);
    }
}

void RewardedButton::OnDisable() {
    if (_clickListener && _itemButton) _itemButton->onClick.RemoveListener(*_clickListener);
    // Reset even when the button is gone, because OnEnable adds a listener only while this is
    // empty.
    _clickListener.reset();
}

void RewardedButton::ShowRewardAd() {
    if (!AdsManager::Instance) {
        engine::Log::Error("RewardedButton: no AdsManager to ask for a rewarded ad");
        return;
    }
    engine::Ref<RewardedButton> self(this);
    AdsManager::Instance->ShowRewardAd([self](const std::string& status) {
        if (self) self->UnlockItem(status);
    });
}

void RewardedButton::UnlockItem(const std::string& /*status*/) {
    engine::PlayerPrefs::SetInt(prefName, 1);
    isItemUnlocked = true;
    gameObject()->SetActive(false);
}

/*
 * Keeps the look of a selection button in step with its type and picture. The type decides whether
 * the badge shows, but the badge can also be hidden by itself.
 */
#include "Assets/Script/ItemsButton.h"

#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

void ItemsButton::Describe(engine::TypeInfo<ItemsButton>& t) {
    t.Field("buttonType", &ItemsButton::buttonType);
    t.Field("button", &ItemsButton::button);
    t.Field("icon", &ItemsButton::icon);
    t.Field("rewardIcon", &ItemsButton::rewardIcon);
    t.Operation("DisableRewardIcon", &ItemsButton::DisableRewardIcon);
}

void ItemsButton::SetButtonType(ButtonType type) {
    buttonType = type;
    switch (type) {
        case ButtonType::SimpleItem:
            rewardIcon->SetActive(false);
            break;
        case ButtonType::RewardItem:
            rewardIcon->SetActive(true);
            break;
        default:
            break;
    }
}

void ItemsButton::DisableRewardIcon() {
    // buttonType stays as it was, so GetButtonType can still return RewardItem after the badge is
    // gone.
    rewardIcon->SetActive(false);
}

void ItemsButton::SetIcon(std::shared_ptr<engine::Sprite> sprite) {
    icon->sprite = std::move(sprite);
    // This has to follow the assignment, because the size is taken from the sprite now set.
    icon->SetNativeSize();
}

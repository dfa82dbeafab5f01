// One button of the selection row (the template UiManager.buttonPrefab).
// UiManager sets its type and icon when it builds the row; the badge
// rewardIcon marks an item that first needs a rewarded ad.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
class Button;
class Image;
class Sprite;
}  // namespace engine

class ItemsButton : public engine::Component {
  public:
    enum class ButtonType : int32_t { SimpleItem = 0, RewardItem = 1 };

    ButtonType buttonType = ButtonType::SimpleItem;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::GameObject> rewardIcon;

    static void Describe(engine::TypeInfo<ItemsButton>& t);

    // SimpleItem hides the badge, RewardItem shows it; any other value only
    // sets the type.
    void SetButtonType(ButtonType type);
    void DisableRewardIcon();
    ButtonType GetButtonType() const { return buttonType; }
    engine::Ref<engine::Button> GetButton() const { return button; }
    // The icon takes the picture's native size.
    void SetIcon(std::shared_ptr<engine::Sprite> sprite);
};

ENGINE_ENUM_NAMES(ItemsButton::ButtonType, {"SimpleItem", 0}, {"RewardItem", 1})

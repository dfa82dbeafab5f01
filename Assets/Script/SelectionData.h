// One item of a selection step: free or behind a rewarded ad, the icon on its
// button, the picture placed in the scene when it is chosen and, optionally,
// the level-complete picture that shows the level finished with this choice.
#pragma once

#include <memory>

#include "Assets/Script/ItemsButton.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Sprite.h"

struct SelectionData {
    ItemsButton::ButtonType buttonType = ItemsButton::ButtonType::SimpleItem;
    std::shared_ptr<engine::Sprite> selectionIcon;
    std::shared_ptr<engine::Sprite> objectIcon;
    std::shared_ptr<engine::Sprite> levelCompleteIcon;

    static void Describe(engine::TypeInfo<SelectionData>& t);
};

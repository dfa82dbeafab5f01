// One authored level: its playable content and what the level-complete
// screens show for it. A plain record stored inside LevelData.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/data/TypeRegistry.h"

namespace engine {
class Sprite;
struct Prefab;
}  // namespace engine

struct Level {
    // The level's whole playable content; a copy is made at level start.
    std::shared_ptr<engine::Prefab> levelPrefab;
    std::shared_ptr<engine::Sprite> levelCompleteSprite;
    // Shown instead of levelCompleteSprite while UiManager.showPremiumIcon is set.
    std::shared_ptr<engine::Sprite> premiumLevelCompleteSprite;
    bool newToolUnlockCheck = false;
    std::shared_ptr<engine::Sprite> toolUnlockSprite;
    std::string toolUnlockName;
    bool isNewLevelComplete = false;
    // One picture per icon of the alternative level-complete row, in order.
    std::vector<std::shared_ptr<engine::Sprite>> levelCompleteSprites;

    static void Describe(engine::TypeInfo<Level>& t);
};

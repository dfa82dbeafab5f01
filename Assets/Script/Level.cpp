/*
 * Ties the field names of authored level records to the members of Level, so that levels come from
 * data. Changing a string here breaks the match with existing records; renaming a member does not.
 */
#include "Assets/Script/Level.h"

#include "engine/data/Prefab.h"
#include "engine/render/Sprite.h"

void Level::Describe(engine::TypeInfo<Level>& t) {
    t.Field("levelPrefab", &Level::levelPrefab);
    t.Field("levelCompleteSprite", &Level::levelCompleteSprite);
    t.Field("premiumLevelCompleteSprite", &Level::premiumLevelCompleteSprite);
    t.Field("newToolUnlockCheck", &Level::newToolUnlockCheck);
    t.Field("toolUnlockSprite", &Level::toolUnlockSprite);
    t.Field("toolUnlockName", &Level::toolUnlockName);
    t.Field("isNewLevelComplete", &Level::isNewLevelComplete);
    t.Field("levelCompleteSprites", &Level::levelCompleteSprites);
}

/*
 * Creates and removes the playable content of a level and moves the stored progress on.
 * OnLevelStart turns the number kept by PrefData into _currentLevelIndex, which then holds for the
 * whole level, while OnLevelComplete advances only the stored number. GetLevelData goes by the
 * index, so between a completion and the next start it still describes the level just played.
 */
#include "Assets/Script/LevelManager.h"

#include <string>

#include "Assets/Script/PrefData.h"
#include "adsmanager/Runtime/AdsManager.h"
#include "analytics/Runtime/AnalyticsManager.h"
#include "engine/core/Errors.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"

void LevelManager::Describe(engine::TypeInfo<LevelManager>& t) {
    t.Field("levelData", &LevelManager::levelData);
    t.Operation("OnLevelStart", &LevelManager::OnLevelStart);
    t.Operation("OnLevelComplete", &LevelManager::OnLevelComplete);
}

void LevelManager::Awake() {
    if (Instance && Instance.Get() != this) {
        engine::Destroy(this);
        return;
    }
    Instance = this;
}

void LevelManager::Start() {
    PreloadNextLevel();
}

// This only loads ahead and creates nothing. Missing data is passed over quietly, because
// OnLevelStart raises the error when the level is really needed.
void LevelManager::PreloadNextLevel() const {
    if (!levelData || levelData->levels.empty()) return;
    int32_t level = PrefData::GetLevel();
    // The same wrap as in OnLevelStart, but not written back: with 10 levels a stored 10 preloads
    // level 0 and remains 10 until the start.
    if (level < 0 || level >= static_cast<int32_t>(levelData->levels.size())) level = 0;
    if (const auto& prefab = levelData->levels[static_cast<size_t>(level)].levelPrefab)
        engine::World::Current().assets().PreloadReferences(prefab->object);
}

void LevelManager::OnLevelStart() {
    // Covers a start while a level is still up; after a normal completion OnLevelComplete has
    // already destroyed it.
    if (_currentLevel) engine::Destroy(_currentLevel);
    if (!levelData) throw engine::NullReferenceError("LevelManager.levelData is not set");
    int32_t level = PrefData::GetLevel();
    // Past the last level (or after levels were removed) the first one
    // follows; so does a negative value, which only a damaged store holds.
    if (level >= 0 && level < static_cast<int32_t>(levelData->levels.size())) {
        _currentLevelIndex = level;
    } else {
        // The store has to be reset as well, because OnLevelComplete adds 1 to it. With 10 levels
        // a leftover 10 would become 11, and each later start would fall back to the first level.
        PrefData::SetLevel(0);
        _currentLevelIndex = 0;
    }
    const Level& record = GetLevelData();
    if (!record.levelPrefab)
        throw engine::NullReferenceError("level " + std::to_string(_currentLevelIndex) +
                                         " has no levelPrefab");
    engine::GameObject* object = engine::Instantiate(*record.levelPrefab);
    _currentLevel = object;
    if (object) {
        // The position and scale authored on the prefab's root are replaced; its rotation is kept.
        object->transform.localPosition = engine::Vec3{0, 0, 0};
        object->transform.localScale = engine::Vec3{1, 1, 1};
    }
    AdsManager::Instance->CheckInternetConnectionStatus();
    // Event names count from 1, so index 0 reports Level_1_started.
    AnalyticsManager::TriggerFirebaseEvent("Level_" + std::to_string(_currentLevelIndex + 1) + "_started");
}

void LevelManager::OnLevelComplete() {
    if (_currentLevel) engine::Destroy(_currentLevel);
    AnalyticsManager::TriggerFirebaseEvent("Level_" + std::to_string(_currentLevelIndex + 1) + "_Completed");
    // The stored value moves on, not the index: after the last level it
    // equals the level count and the next start wraps it to 0.
    PrefData::SetLevel(PrefData::GetLevel() + 1);
    // Must come after SetLevel, since preloading reads the stored number and would otherwise pick
    // the level just finished.
    PreloadNextLevel();
}

// Replaces the running level with a copy of the given prefab and keeps that prefab in the record,
// so later starts use it too. The stored progress does not change.
void LevelManager::ReloadCurrentLevel(std::shared_ptr<engine::Prefab> prefab) {
    if (!levelData || !prefab) throw engine::NullReferenceError("LevelManager: no level to reload");
    Level& record = levelData->levels.at(static_cast<size_t>(_currentLevelIndex));
    // The copy is made before anything is replaced: if this throws, the record and the running
    // level stay as they were.
    engine::GameObject* object = engine::Instantiate(*prefab);
    record.levelPrefab = std::move(prefab);
    if (_currentLevel) engine::Destroy(_currentLevel);
    _currentLevel = object;
    if (object) {
        object->transform.localPosition = engine::Vec3{0, 0, 0};
        object->transform.localScale = engine::Vec3{1, 1, 1};
    }
}

const Level& LevelManager::GetLevelData() const {
    if (!levelData) throw engine::NullReferenceError("LevelManager.levelData is not set");
    // An empty list ends here as well: OnLevelStart falls back to index 0, and 0 is not below a
    // size of 0.
    if (_currentLevelIndex < 0 || _currentLevelIndex >= static_cast<int32_t>(levelData->levels.size()))
        throw engine::IndexOutOfRangeError("level index " + std::to_string(_currentLevelIndex) +
                                           " is outside 0.." + std::to_string(levelData->levels.size()));
    return levelData->levels[static_cast<size_t>(_currentLevelIndex)];
}

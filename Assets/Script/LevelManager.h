// Knows the level list, creates the current level's object and destroys it
// again, keeps the stored "Level" index and records level start and
// completion. One per game scene; a second one removes itself.
#pragma once

#include <cstdint>
#include <memory>

#include "Assets/Script/Level.h"
#include "Assets/Script/LevelData.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"

class LevelManager : public engine::Component {
  public:
    std::shared_ptr<LevelData> levelData;

    static inline engine::Ref<LevelManager> Instance;

    static void Describe(engine::TypeInfo<LevelManager>& t);

    void Awake() override;
    void Start() override;

    // Called only by GameManager.
    void OnLevelStart();
    void OnLevelComplete();

    // Replaces the running level with a copy of `prefab` from its start (the
    // content watcher's reload), keeping the stored level, the screens and
    // everything else; nothing is recorded or shown. The new copy is built
    // before the old one goes, so a copy that fails to build leaves the
    // level as it was (the LoadError goes on up).
    void ReloadCurrentLevel(std::shared_ptr<engine::Prefab> prefab);

    // The record of the level last started; throws IndexOutOfRangeError when
    // the index lies outside the list.
    const Level& GetLevelData() const;

    // Read-outs for tests and the autoplay bot.
    engine::Ref<engine::GameObject> currentLevel() const { return _currentLevel; }
    int32_t currentLevelIndex() const { return _currentLevelIndex; }

  private:
    // Starts decoding the pictures of the level the stored index names, so
    // that its start does not wait for them.
    void PreloadNextLevel() const;

    engine::Ref<engine::GameObject> _currentLevel;
    int32_t _currentLevelIndex = 0;
};

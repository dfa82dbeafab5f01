#include "Assets/Script/GameManager.h"

#include "Assets/Script/LevelManager.h"
#include "Assets/Script/UiManager.h"
#include "engine/core/World.h"

void GameManager::Describe(engine::TypeInfo<GameManager>& t) {
    t.Field("gameState", &GameManager::gameState);
    t.Operation("OnStartLevel", &GameManager::OnStartLevel);
    t.Operation("OnLevelComplete", &GameManager::OnLevelComplete);
}

void GameManager::Awake() {
    if (Instance && Instance.Get() != this) {
        // Only the component goes; its object may carry other things.
        engine::Destroy(this);
        return;
    }
    Instance = this;
}

void GameManager::OnStartLevel() {
    gameState = GameState::Gameplay;
    LevelManager::Instance->OnLevelStart();
}

void GameManager::OnLevelComplete() {
    gameState = GameState::LevelComplete;
    // The screens get the record of the level just played, before the
    // stored index moves on.
    UiManager::Instance->ShowLevelComplete(LevelManager::Instance->GetLevelData());
    LevelManager::Instance->OnLevelComplete();
}

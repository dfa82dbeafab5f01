#include "Assets/Script/UiPanel.h"

#include "Assets/Script/GameManager.h"

void UiPanel::Describe(engine::TypeInfo<UiPanel>& t) {
    t.Field("gameState", &UiPanel::gameState);
}

// A panel switched during scene set-up or teardown may find no GameManager.
void UiPanel::OnEnable() {
    if (!GameManager::Instance) return;
    gameState = GameManager::Instance->gameState;
    GameManager::Instance->gameState = GameState::GamePause;
}

void UiPanel::OnDisable() {
    if (GameManager::Instance) GameManager::Instance->gameState = gameState;
}

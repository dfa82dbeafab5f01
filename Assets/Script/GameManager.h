// Holds the game state and runs the two ends of a level: its start (called
// by the screens after the loading animation) and its completion (called by
// CompletionCheck). One per game scene; a second one removes itself.
#pragma once

#include "Assets/Script/GameState.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"

class GameManager : public engine::Component {
  public:
    GameState gameState = GameState::MainMenu;

    static inline engine::Ref<GameManager> Instance;

    static void Describe(engine::TypeInfo<GameManager>& t);

    void Awake() override;

    GameState GetGameState() const { return gameState; }
    void SetGameState(GameState state) { gameState = state; }

    // Starts the level that the stored level index names.
    void OnStartLevel();
    // Ends the current level and shows its level-complete screen.
    void OnLevelComplete();
};

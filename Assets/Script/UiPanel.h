// Pauses the game while its panel is shown: remembers the state it found when
// shown and puts it back when hidden. Only the state value pauses; game time runs on.
#pragma once

#include "Assets/Script/GameState.h"
#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"

class UiPanel : public engine::Component {
  public:
    // The state that was current when the panel was last shown.
    GameState gameState = GameState::MainMenu;

    static void Describe(engine::TypeInfo<UiPanel>& t);

    void OnEnable() override;
    void OnDisable() override;
};

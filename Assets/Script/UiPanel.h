// Pauses the game while its panel is shown: remembers the state it found when
// shown and puts it back when hidden. Only the state value pauses; game time runs on.
// As a modal panel it also keeps presses on it away from the level's colliders.
#pragma once

#include "Assets/Script/GameState.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/ModalPanel.h"

class UiPanel : public engine::ModalPanel {
  public:
    // The state that was current when the panel was last shown.
    GameState gameState = GameState::MainMenu;

    static void Describe(engine::TypeInfo<UiPanel>& t);

    void OnEnable() override;
    void OnDisable() override;
};

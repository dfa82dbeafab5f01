// The one game state that every part of the game consults. MainMenu is the
// state a new GameManager starts in; GameOver is declared and never entered.
#pragma once

#include "engine/data/FieldCodec.h"

enum class GameState { MainMenu = 0, Gameplay = 1, GamePause = 2, LevelComplete = 3, GameOver = 4 };

ENGINE_ENUM_NAMES(GameState, {"MainMenu", 0}, {"Gameplay", 1}, {"GamePause", 2}, {"LevelComplete", 3},
                  {"GameOver", 4})

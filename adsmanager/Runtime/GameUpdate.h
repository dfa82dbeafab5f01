// A button handler that opens the game's page in the store app.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"

class GameUpdate : public engine::Component {
  public:
    static void Describe(engine::TypeInfo<GameUpdate>& t);

    // Opens "market://details?id=" followed by the application identifier.
    void OnUpdateButtonPressed();
};

// Turns a press on the object's collider into an authored event, in every
// game state.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"

class MouseDown : public engine::Component {
  public:
    engine::Event mouseDown;

    static void Describe(engine::TypeInfo<MouseDown>& t);

    void OnMouseDown() override;
};

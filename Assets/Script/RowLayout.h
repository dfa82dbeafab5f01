// Lays the active children of a UI node out in one row, left to right, each
// centred vertically, and sizes the node to hold them. The selection row's
// content node uses it so a scroll view can move the buttons as one strip.
// Every RowLayout is arranged in the frame's late phase, after the frame's
// logic made or removed children and before the frame is drawn, so a row is
// never seen unarranged.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
class World;
}

class RowLayout : public engine::Component {
  public:
    float spacing = 20;
    float padding = 20;

    static void Describe(engine::TypeInfo<RowLayout>& t);

    void Arrange();
    // The late-phase pass over every active RowLayout of the world.
    static void ArrangeAll(engine::World& world);
};

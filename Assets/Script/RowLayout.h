// Lays the active children of a UI node out in one row, left to right, each
// centred vertically, and sizes the node to hold them. The selection row's
// content node uses it so a scroll view can move the buttons as one strip.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"

class RowLayout : public engine::Component {
  public:
    float spacing = 20;
    float padding = 20;

    static void Describe(engine::TypeInfo<RowLayout>& t);

    void Update() override { Arrange(); }
    void Arrange();
};

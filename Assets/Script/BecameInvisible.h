// Removes the object once no camera sees its renderer any more (a pushed
// leaf that flew off the screen, say).
#pragma once

#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"

class BecameInvisible : public engine::Component {
  public:
    static void Describe(engine::TypeInfo<BecameInvisible>&) {}

    void OnBecameInvisible() override;
};

// Plays the screens' activity-complete burst the first time its object is
// active (levels show such an object when a step is done).
#pragma once

#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"

class PlayParticles : public engine::Component {
  public:
    static void Describe(engine::TypeInfo<PlayParticles>&) {}

    void Start() override;
};

// The behaviour of the no-internet panel: each frame it is active, it hides
// its panel unless the facade's connectivity check is on and the network is
// unreachable. So the panel shows only while both hold.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"

class InternetConnectivity : public engine::Component {
  public:
    static void Describe(engine::TypeInfo<InternetConnectivity>& t);

    void Update() override;
};

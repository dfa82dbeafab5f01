// A tappable dirt item. A tap (wired by the level, usually from a MouseDown
// component on the item) switches the item's collider off so it reacts only
// once, swells it to 1.1 over 0.5 s and then slides it to local x 15 over
// 0.5 s; at the end the next collider and highlight come on and onComplete
// is raised, one second after the tap.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
class Collider2D;
}

class DirtItems : public engine::Component {
  public:
    // Required: the item's own tap collider.
    engine::Ref<engine::Collider2D> referenceCollider;
    // Optional from here on.
    engine::Ref<engine::GameObject> referenceHighLight;
    engine::Ref<engine::Collider2D> targetCollider;
    engine::Ref<engine::GameObject> targetHighLight;
    engine::Event onComplete;

    static void Describe(engine::TypeInfo<DirtItems>& t);

    void MouseDown();

  private:
    void OnAnimationEnd();
};

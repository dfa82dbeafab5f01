// Shows, in a later step of a level, the picture chosen in a selection step:
// taken once on the first frame, so later choices do not change it.
#pragma once

#include "Assets/Script/SelectionHandler.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
class SpriteRenderer;
}

class SetSelectedSprite : public engine::Component {
  public:
    engine::Ref<SelectionHandler> selectionHandler;
    // The renderer on this object, taken on the first frame.
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    static void Describe(engine::TypeInfo<SetSelectedSprite>& t);

    void Start() override;
};

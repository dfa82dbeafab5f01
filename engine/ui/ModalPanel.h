// Marks a panel that stands in front of the game: while it is shown, a press
// on any of its raycast-target widgets (its shade and window included)
// belongs to the user interface and reaches no collider of the scene below.
// The game's pausing panel derives from it; a dialog may author it alone.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

class ModalPanel : public Component {
  public:
    static void Describe(TypeInfo<ModalPanel>& t);
};

}  // namespace engine

// Sits on a tool beside its DragController. While the finger is down a poll
// runs every 0.1 seconds of game time: each target whose box overlaps the
// tool's box gets an impulse towards the tool's centre (when it has a body)
// and is struck off for good. Once no target is left the tool is locked, its
// mouseUp is raised (the level wires that to MouseUp, which stops the poll)
// and onComplete follows. MouseDown and MouseUp are wired by the level's
// data to the tool's mouseDown and mouseUp; nothing subscribes in code.
#pragma once

#include <vector>

#include "Assets/Script/DragController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
class Collider2D;
class AudioSource;
}  // namespace engine

class TriggerObjectChecker : public engine::Component {
  public:
    // The tool's collider; its box is the tool's reach.
    engine::Ref<engine::Collider2D> referenceCollider;
    // Targets still to be reached.
    std::vector<engine::Ref<engine::Collider2D>> triggerObject;
    float forceMagnitude = 5;
    // Played for each pushed target; skipped when not set.
    engine::Ref<engine::AudioSource> itemRemove;
    engine::Event onComplete;

    static void Describe(engine::TypeInfo<TriggerObjectChecker>& t);

    void Start() override;

    void MouseDown();
    void MouseUp();

    engine::Ref<DragController> dragController() const { return _dragController; }

  private:
    void CheckTriggerObject();
    // Box overlap in all three coordinates; touching counts.
    static bool CheckIntersectingCollider(const engine::Collider2D& colliderA,
                                          const engine::Collider2D& colliderB);

    engine::Ref<DragController> _dragController;
};

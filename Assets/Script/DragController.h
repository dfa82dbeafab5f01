// A tool the player drags with one finger. While the game state is Gameplay
// and isDragDone holds, a press outside the user interface makes the tool
// jump under the pointer and follow it until the next release. mouseDown is
// raised when a drag starts; mouseUp at every release the frame lets
// through, whether or not a drag was running. Activities on the same object
// listen to both.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"

class DragController : public engine::Component {
  public:
    bool isDragDone = true;
    engine::Event mouseDown;
    engine::Event mouseUp;
    bool isDragging = false;

    static void Describe(engine::TypeInfo<DragController>& t);

    void Update() override;

    // For the end of a tool's entry animation.
    void EnableDragAfterToolInAnimation();
    bool GetDraggingCheck() const { return isDragging; }

  private:
    // Whether the pointer's latest press began over a user-interface element.
    bool IsPointerOverUIObject() const;
    // The pointer's world position (z as the camera gives it).
    static engine::Vec3 GetMouseWorldPosition();
};

// Pointer presses on colliders. Each frame, after the pointer latch: when the
// primary pointer goes down, its screen position is turned into a world point
// with the main camera, the top collider under it is found (Physics2D order),
// and OnMouseDown runs on every enabled component of that collider's object.
// When the pointer goes up, OnMouseUp runs on the object that took the press,
// wherever the pointer is by then. A press that belongs to the user interface
// (a control or a shown panel, as the widgets publish in the InputState
// before this system runs) reaches no collider; other widgets do not block,
// so taps work around the HUD.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class World;
class GameObject;

class ColliderPointerDispatch {
  public:
    static void Run(World& world);
    // The object holding the current press, or null.
    static GameObject* PressedObject(World& world);
    // Screen pixels to world units through the main camera.
    static Vec2 ScreenToWorld(World& world, Vec2 screen);
};

}  // namespace engine

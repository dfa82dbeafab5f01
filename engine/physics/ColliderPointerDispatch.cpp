/*
 * Turns the frame's pointer edges into OnMouseDown and OnMouseUp calls on the object of the
 * topmost collider hit. Run reads the input, Press picks the object and remembers it in a
 * per-world PressState, and Release later notifies that same object without testing the pointer
 * again. When both edges fall in one frame, the held state decides which of the two runs first.
 */
#include "engine/physics/ColliderPointerDispatch.h"

#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {

struct PressState {
    // A weak handle: an object destroyed while pressed reads as null and gets no OnMouseUp.
    Ref<GameObject> pressed;
};

template <class Fn>
void ForEachEnabledComponent(GameObject* object, const char* what, Fn fn) {
    std::vector<Component*> snapshot;
    // Handlers may add or remove components, so the loop walks a copy and rechecks the object and
    // the component before each call.
    for (auto& c : object->components()) snapshot.push_back(c.get());
    Ref<GameObject> alive(object);
    for (Component* c : snapshot) {
        if (!alive) return;
        if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
        World::Guard(c->TypeName() + "." + what, [&] { fn(c); });
    }
}

void Press(World& world, PressState& state) {
    if (world.input().pressTakenByWidgets()) return;
    Vec2 point = ColliderPointerDispatch::ScreenToWorld(world, world.input().position());
    std::vector<Collider2D*> hits;
    for (Collider2D* c : Physics2D::ActiveColliders(world))
        if (c->OverlapPoint(point)) hits.push_back(c);
    Collider2D* top = Physics2D::TopMost(hits);
    if (!top) return;
    GameObject* object = top->gameObject();
    // Stored before the handlers run, so PressedObject already answers inside OnMouseDown.
    state.pressed = object;
    ForEachEnabledComponent(object, "OnMouseDown", [](Component* c) { c->OnMouseDown(); });
}

void Release(PressState& state) {
    GameObject* object = state.pressed.Get();
    // Cleared before the handlers run, so PressedObject gives null inside OnMouseUp.
    state.pressed.Reset();
    if (object) ForEachEnabledComponent(object, "OnMouseUp", [](Component* c) { c->OnMouseUp(); });
}

}  // namespace

Vec2 ColliderPointerDispatch::ScreenToWorld(World& world, Vec2 screen) {
    (void)world;  // Camera::main() looks at the current world, which runs this system
    return Camera::ScreenToWorld(Camera::main(), {screen.x, screen.y, 0}).xy();
}

GameObject* ColliderPointerDispatch::PressedObject(World& world) {
    return world.Service<PressState>().pressed.Get();
}

void ColliderPointerDispatch::Run(World& world) {
    const InputState& in = world.input();
    PressState& state = world.Service<PressState>();
    if (in.pressedThisFrame() && in.releasedThisFrame()) {
        // Both in one frame: still held means an old press ended and a new one began.
        if (in.held()) {
            Release(state);
            Press(world, state);
        } else {
            Press(world, state);
            Release(state);
        }
        return;
    }
    if (in.pressedThisFrame()) {
        Release(state);  // a press without its release: end it first
        Press(world, state);
    }
    if (in.releasedThisFrame()) Release(state);
}

}  // namespace engine

/*
 * Compares sprite renderers with the main camera's view, records which are seen, and then, in a
 * second pass, notifies the components of objects whose renderer has just left it.
 */
#include "engine/render/VisibilitySystem.h"

#include <vector>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

namespace {
// Extents are half sizes and z is ignored. Touching edges count: on one axis, centers 0 and 3 with
// extents 1 and 2 meet at 1 and overlap.
bool Overlaps2D(const Bounds& a, const Bounds& b) {
    return a.center.x - a.extents.x <= b.center.x + b.extents.x &&
           a.center.x + a.extents.x >= b.center.x - b.extents.x &&
           a.center.y - a.extents.y <= b.center.y + b.extents.y &&
           a.center.y + a.extents.y >= b.center.y - b.extents.y;
}
}  // namespace

void VisibilitySystem::Run(World& world) {
    const Bounds view = Camera::ViewBoundsOf(Camera::main());
    // Callbacks wait until the renderer loop is over, so that what they add or destroy cannot
    // disturb it.
    std::vector<Ref<GameObject>> leaving;
    for (const auto& [c, r] : world.ComponentsOfType<SpriteRenderer>()) {
        if (r->IsDestroyed() || !r->isActiveAndEnabled()) continue;
        bool visible = Overlaps2D(r->bounds(), view);
        if (r->wasVisible() && !visible) leaving.emplace_back(r->gameObject());
        r->SetWasVisible(visible);
    }
    for (auto& ref : leaving) {
        GameObject* g = ref.Get();
        if (!g) continue;
        // A callback may destroy a sibling component, so refs are kept and looked up again before
        // each call.
        std::vector<Ref<Component>> targets;
        for (auto& c : g->components())
            if (!c->IsDestroyed()) targets.emplace_back(c.get());
        for (auto& t : targets)
            if (Component* c = t.Get(); c && !c->IsDestroyed())
                World::Guard(c->TypeName() + ".OnBecameInvisible", [c] { c->OnBecameInvisible(); });
    }
}

}  // namespace engine

/*
 * Builds a frame's paint-ordered list of draw items in two passes over a world. The first collects
 * renderables outside any screen layer and sorts them; the second walks each outermost layer's
 * object tree, parents before children, and appends what it finds. The list itself carries the
 * tint and clip that Add applies to screen items, so the walk saves and restores them around each
 * subtree. Sorting has to finish before the second pass starts, because screen items rely on
 * insertion order alone.
 */
#include "engine/render/RenderList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/overlay/Overlay.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderable.h"

namespace engine {

Rect WorldToScreenRect(const Camera* camera, Rect r) {
    Vec3 a = Camera::WorldToScreen(camera, {r.x, r.y, 0});
    Vec3 b = Camera::WorldToScreen(camera, {r.xMax(), r.yMax(), 0});
    // Min and absolute difference keep the corner lowest and the size non-negative even if the
    // mapping reverses an axis.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

DrawItem DrawItem::WorldQuad(const Component& owner, Vec2 size, Color color, int sortLayer, int sortOrder) {
    Vec3 p = owner.transform().position();
    Vec3 scale = owner.transform().lossyScale();
    DrawItem item;
    item.kind = Kind::Quad;
    item.space = Space::World;
    // Centres the rectangle: position (100, 50) with size 20 x 10 gives {90, 45, 20, 10}. Scale
    // contributes only the flips here, so `size` must already include its magnitude.
    item.dest = {p.x - size.x / 2, p.y - size.y / 2, size.x, size.y};
    item.color = color;
    item.flipX = scale.x < 0;
    item.flipY = scale.y < 0;
    item.sortLayer = sortLayer;
    item.sortOrder = sortOrder;
    item.sourceObject = owner.gameObject();
    return item;
}

const ScreenLayer* ScreenLayer::Of(const GameObject* object) {
    return object ? object->GetComponentInParent<ScreenLayer>() : nullptr;
}

namespace {

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void CollectObject(RenderList& list, GameObject* g) {
    if (g->IsDestroyed() || !g->activeSelf()) return;
    const Color savedTint = list.uiTint;
    const std::optional<Rect> savedClip = list.uiClip;

    // A separate first loop, so that tint and clip cover the object's own draws even when the
    // component that sets them comes after the one that draws.
    for (auto& c : g->components()) {
        if (c->IsDestroyed() || !c->enabled()) continue;
        if (auto* state = dynamic_cast<const SubtreeDrawState*>(c.get())) state->ApplyToSubtree(list);
    }
    for (auto& c : g->components()) {
        if (c->IsDestroyed() || !c->enabled()) continue;
        if (auto* r = dynamic_cast<Renderable*>(c.get())) r->CollectDraws(list);
    }
    // Children may be added while collecting; walk a copy.
    const std::vector<GameObject*> children = g->transform.children();
    for (GameObject* child : children) CollectObject(list, child);

    // Without this the next sibling would inherit this subtree's tint and clip.
    list.uiTint = savedTint;
    list.uiClip = savedClip;
}

}  // namespace

Rect Rect::Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that only share an edge count as empty. The result is still a rectangle, with
    // zero size, so a clip that excludes everything stays distinct from having no clip.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

void RenderList::TintSubtree(Color tint) {
    uiTint = Multiply(uiTint, tint);
}

void RenderList::ClipSubtree(Rect screenRect) {
    uiClip = uiClip ? Rect::Intersect(*uiClip, screenRect) : screenRect;
}

void RenderList::Clear() {
    _items.clear();
    _sequence = 0;
    uiTint = {1, 1, 1, 1};
    uiClip.reset();
}

DrawItem& RenderList::Add(DrawItem item) {
    if (item.space == DrawItem::Space::Screen) {
        item.color = Multiply(item.color, uiTint);
        if (uiClip) item.clip = item.clip ? Rect::Intersect(*item.clip, *uiClip) : *uiClip;
    }
    item.sequence = ++_sequence;
    _items.push_back(std::move(item));
    return _items.back();
}

void RenderList::Collect(World& world) {
    Clear();
    // World pass: every renderable not under a canvas, in creation order, then sorted.
    struct Root {
        const ScreenLayer* layer;
        GameObject* object;
    };
    std::vector<Root> roots;
    for (Component* c : world.components()) {
        if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* layer = dynamic_cast<const ScreenLayer*>(c)) {
            GameObject* parent = c->gameObject()->transform.parent();
            // A layer nested under another is left to the outer one's walk; listing it as a root
            // too would draw it twice.
            if (!parent || !ScreenLayer::Of(parent)) roots.push_back({layer, c->gameObject()});
            continue;
        }
        auto* r = dynamic_cast<Renderable*>(c);
        if (!r || ScreenLayer::Of(c->gameObject())) continue;
        r->CollectDraws(*this);
    }
    // Only world items are in the list at this point. Stability keeps creation order for equal
    // keys.
    std::stable_sort(_items.begin(), _items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.sortLayer != b.sortLayer) return a.sortLayer < b.sortLayer;
        return a.sortOrder < b.sortOrder;
    });

    // Screen pass: canvases by sortingOrder (stable: creation order), each in hierarchy order.
    std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
        return a.layer->SortingOrder() < b.layer->SortingOrder();
    });
    for (const Root& root : roots) {
        uiTint = {1, 1, 1, 1};
        uiClip.reset();
        CollectObject(*this, root.object);
    }
    uiTint = {1, 1, 1, 1};
    uiClip.reset();
    // The SDK stand-ins' overlay lies above every canvas.
    Overlay::Of(world).CollectDraws(*this);
}

}  // namespace engine

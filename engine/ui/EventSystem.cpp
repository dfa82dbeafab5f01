#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <optional>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"

namespace engine {

namespace {

// What the pointer pressed, kept between frames.
struct PointerState {
    Ref<Button> button;
    Ref<Slider> slider;
    Ref<ScrollRect> scroll;
    Vec2 pressPos;
    bool scrolling = false;
};

struct ControlSignal {
    Event used;
};

// Hits in drawing order (bottom first), honouring scroll-view clipping.
void CollectHits(GameObject* g, Vec2 p, std::optional<Rect> clip, std::vector<Graphic*>& out) {
    if (g->IsDestroyed() || !g->activeSelf()) return;
    if (auto* scroll = g->GetComponent<ScrollRect>(); scroll && scroll->enabled()) {
        Rect view = RectTransform::ScreenRectOf(g);
        clip = clip ? Rect::Intersect(*clip, view) : view;
    }
    if (!clip || clip->Contains(p))
        for (auto& c : g->components())
            if (auto* graphic = dynamic_cast<Graphic*>(c.get()); graphic && !graphic->IsDestroyed())
                if (graphic->Raycast(p)) out.push_back(graphic);
    const std::vector<GameObject*> children = g->transform.children();
    for (GameObject* child : children) CollectHits(child, p, clip, out);
}

// The button or slider, and the scroll view, that take a press on `g`.
void FindHandlers(GameObject* g, PointerState& st) {
    bool handled = false;
    for (GameObject* o = g; o; o = o->transform.parent()) {
        if (!handled) {
            if (auto* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) {
                st.button = b;
                handled = true;
            } else if (auto* s = o->GetComponent<Slider>(); s && s->isActiveAndEnabled()) {
                st.slider = s;
                handled = true;
            }
        }
        if (auto* sc = o->GetComponent<ScrollRect>(); sc && sc->isActiveAndEnabled()) {
            st.scroll = sc;
            return;
        }
    }
}

bool InShownPanel(GameObject* g) {
    for (GameObject* o = g; o; o = o->transform.parent())
        if (auto* panel = o->GetComponent<ModalPanel>(); panel && panel->isActiveAndEnabled()) return true;
    return false;
}

GameObject* TopHit(World& world, Vec2 p);

bool ComputePressTaken(World& world, Vec2 p) {
    GameObject* hit = TopHit(world, p);
    if (!hit) return false;
    PointerState handlers;
    FindHandlers(hit, handlers);
    if (Button* b = handlers.button.Get(); b && b->interactable) return true;
    // A slider hears its press even when not interactable (the settings switches rely on that).
    if (handlers.slider || handlers.scroll) return true;
    return InShownPanel(hit);
}

bool Inside(const GameObject* g, const GameObject* root) {
    for (const GameObject* o = g; o; o = o->transform.parent())
        if (o == root) return true;
    return false;
}

// While the world is suspended under a view made of game objects, only that
// view's widgets can be hit.
GameObject* TopHit(World& world, Vec2 p) {
    GameObject* only = world.suspended() ? world.suspendedInputRoot() : nullptr;
    for (Graphic* hit : EventSystem::RaycastAll(world, p))
        if (!only || Inside(hit->gameObject(), only)) return hit->gameObject();
    return nullptr;
}

}  // namespace

void EventSystem::Describe(TypeInfo<EventSystem>&) {}

std::vector<Graphic*> EventSystem::RaycastAll(World& world, Vec2 screenPos) {
    std::vector<Canvas*> canvases;
    for (const auto& [c, canvas] : world.ComponentsOfType<Canvas>()) {
        if (canvas->IsDestroyed() || !canvas->isActiveAndEnabled()) continue;
        GameObject* parent = canvas->gameObject()->transform.parent();
        if (!parent || !Canvas::Of(parent)) canvases.push_back(canvas);
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<Graphic*> hits;
    for (Canvas* canvas : canvases) CollectHits(canvas->gameObject(), screenPos, std::nullopt, hits);
    std::reverse(hits.begin(), hits.end());
    return hits;
}

bool EventSystem::IsPointerOverUIObject(World& world, Vec2 screenPos) {
    return !RaycastAll(world, screenPos).empty();
}

bool EventSystem::IsPointerOverUIObject(Vec2 screenPos) {
    World* world = World::CurrentOrNull();
    return world && IsPointerOverUIObject(*world, screenPos);
}

Event& EventSystem::ControlUsed(World& world) {
    return world.Service<ControlSignal>().used;
}

bool EventSystem::PressTakenByUI(World& world) {
    return world.input().pressTakenByWidgets();
}

bool EventSystem::PressBeganOverUI(World& world) {
    return world.input().pressBeganOverWidgets();
}

bool EventSystem::PressBeganOverUI() {
    World* world = World::CurrentOrNull();
    return world && PressBeganOverUI(*world);
}

void EventSystem::Route(World& world) {
    PointerState& st = world.Service<PointerState>();
    InputState& in = world.input();
    const Vec2 pos = in.position();
    // Suspended under an SDK's own view the game's widgets hear nothing; a
    // press that began before lets its button go.
    if (world.suspended() && !world.suspendedInputRoot()) {
        if (Button* b = st.button.Get()) b->SetPressed(false);
        st = {};
        return;
    }

    if (in.pressedThisFrame()) {
        // Published before a click below can change the widgets; the systems after this one read it.
        in.ClaimPress(ComputePressTaken(world, pos), IsPointerOverUIObject(world, pos));
        st = {};
        st.pressPos = pos;
        if (GameObject* hit = TopHit(world, pos)) {
            FindHandlers(hit, st);
            if (Button* b = st.button.Get(); b && b->interactable) b->SetPressed(true);
            if (Slider* s = st.slider.Get()) {
                s->onPointerDown.Invoke();
                if (s->interactable) s->SetFromScreenX(pos.x);
                ControlUsed(world).Invoke();
            }
            // A bare scroll view drags at once; over a button it waits for a real move.
            if (ScrollRect* sc = st.scroll.Get(); sc && !st.button && !st.slider) {
                st.scrolling = true;
                sc->BeginDrag(pos);
            }
        }
    }

    if (in.held() || in.releasedThisFrame()) {
        if (Slider* s = st.slider.Get(); s && s->interactable && !in.pressedThisFrame())
            s->SetFromScreenX(pos.x);
        ScrollRect* sc = st.scroll.Get();
        if (sc && !st.scrolling && !st.slider) {
            Vec2 d = pos - st.pressPos;
            if ((sc->horizontal && std::abs(d.x) > kDragThreshold) ||
                (sc->vertical && std::abs(d.y) > kDragThreshold)) {
                // The content catches up with the finger, threshold included.
                st.scrolling = true;
                sc->BeginDrag(st.pressPos);
                if (Button* b = st.button.Get()) b->SetPressed(false);
                st.button = nullptr;
            }
        }
        if (sc && st.scrolling) sc->Drag(pos);
    }

    if (in.releasedThisFrame()) {
        Button* b = st.button.Get();
        if (b && b->pressed()) {
            b->SetPressed(false);
            // Released over the same button (or something inside it).
            PointerState over;
            if (GameObject* hit = TopHit(world, pos)) FindHandlers(hit, over);
            if (over.button.Get() == b && b->interactable && b->isActiveAndEnabled()) b->Click();
        }
        if (ScrollRect* sc2 = st.scroll.Get(); sc2 && st.scrolling) sc2->EndDrag();
        st = {};
    }
}

}  // namespace engine

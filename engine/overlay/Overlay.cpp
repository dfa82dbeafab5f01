/*
 * Tracks overlay views, decides which one owns a pointer gesture, and emits their draw items.
 * Views() sets the stacking order, back to front; hit tests walk it backwards and drawing walks it
 * forwards, so what is seen on top is also hit first. FilterInput carries a gesture from press to
 * release across frames, and withholds the input from the game while an overlay owns it.
 */
#include "engine/overlay/Overlay.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/World.h"

namespace engine {

OverlayControl* OverlayView::FindControl(const std::string& id) {
    for (OverlayControl& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

const OverlayControl* OverlayView::FindControl(const std::string& id) const {
    return const_cast<OverlayView*>(this)->FindControl(id);
}

Overlay& Overlay::Of(World& world) {
    return world.Service<Overlay>();
}

std::shared_ptr<OverlayView> Overlay::Create(OverlayView::Kind kind, std::string name) {
    auto view = std::make_shared<OverlayView>(kind, std::move(name));
    // Only a weak reference is kept, so a view leaves the overlay when its last outside owner
    // drops it.
    _views.push_back(view);
    return view;
}

std::vector<std::shared_ptr<OverlayView>> Overlay::Views() {
    std::erase_if(_views, [](const std::weak_ptr<OverlayView>& w) { return w.expired(); });
    std::vector<std::shared_ptr<OverlayView>> out;
    out.reserve(_views.size());
    for (auto& w : _views)
        if (auto v = w.lock()) out.push_back(std::move(v));
    // Capturing views go to the back of the list, which is the top, and creation order holds
    // within each group: capturing A, then plain B and C, gives B, C, A.
    std::stable_partition(out.begin(), out.end(), [](const auto& v) { return !v->CapturesAll(); });
    return out;
}

std::vector<std::shared_ptr<OverlayView>> Overlay::VisibleViews() {
    std::vector<std::shared_ptr<OverlayView>> out = Views();
    std::erase_if(out, [](const auto& v) { return !v->visible; });
    return out;
}

std::shared_ptr<OverlayView> Overlay::TopCapturing() {
    std::vector<std::shared_ptr<OverlayView>> views = VisibleViews();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->CapturesAll()) return *it;
    return nullptr;
}

std::shared_ptr<OverlayView> Overlay::FindVisible(const std::string& name) {
    for (auto& v : VisibleViews())
        if (v->name == name) return v;
    return nullptr;
}

std::shared_ptr<OverlayView> Overlay::HitView(Vec2 p) {
    // A capturing view takes the point even when it lies outside its rect.
    if (auto top = TopCapturing()) return top;
    std::vector<std::shared_ptr<OverlayView>> views = VisibleViews();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->rect.Contains(p)) return *it;
    return nullptr;
}

namespace {

// Searches from the last control, the one drawn on top. Disabled controls are passed over, so an
// enabled one beneath can be hit. The pointer is into view.controls and lasts only until that
// vector changes.
const OverlayControl* ControlAt(const OverlayView& view, Vec2 p) {
    for (auto it = view.controls.rbegin(); it != view.controls.rend(); ++it)
        if (it->enabled && it->rect.Contains(p)) return &*it;
    return nullptr;
}

}  // namespace

void Overlay::FilterInput(InputState& input) {
    const Vec2 p = input.position();
    const bool pressed = input.pressedThisFrame();
    const bool released = input.releasedThisFrame();

    if (pressed && !_gestureOwned) {
        if (auto view = HitView(p)) {
            _gestureOwned = true;
            _pressView = view;
            const OverlayControl* c = ControlAt(*view, p);
            // An empty id means the press hit no enabled control; the view still owns the gesture.
            _pressControl = c ? c->id : std::string();
        }
    }
    // A full-screen view that came up mid-gesture takes the rest of it.
    if (!_gestureOwned && input.rawHeld() && TopCapturing()) {
        // With no pressed view or control stored, the release of this gesture fires nothing.
        _gestureOwned = true;
        _pressView.reset();
        _pressControl.clear();
    }
    if (!_gestureOwned) {
        if (TopCapturing()) input.Withhold();
        return;
    }
    input.Withhold();
    if (!released) return;

    // Gesture state is cleared before the handler runs, so the early returns below cannot leave it
    // owned.
    _gestureOwned = false;
    std::shared_ptr<OverlayView> view = _pressView.lock();
    std::string id = std::move(_pressControl);
    _pressView.reset();
    _pressControl.clear();
    if (!view || !view->visible || id.empty()) return;
    // The release must land on the control that was pressed, matched by id, so sliding off cancels
    // it.
    const OverlayControl* c = ControlAt(*view, p);
    if (!c || c->id != id || !c->onPress) return;
    // The handler may remove the view or its controls; keep both alive.
    std::function<void()> fn = c->onPress;
    World::Guard("Overlay control " + view->name + "." + id, fn);
}

namespace {

void AddQuad(RenderList& list, Rect rect, Color color) {
    DrawItem item;
    item.kind = DrawItem::Kind::Quad;
    item.space = DrawItem::Space::Screen;
    item.dest = rect;
    item.color = color;
    list.Add(item);
}

void AddText(RenderList& list, const OverlayText& t) {
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.space = DrawItem::Space::Screen;
    item.dest = t.rect;
    item.text = t.text;
    item.fontSize = t.fontSize;
    item.bold = t.bold;
    item.color = t.color;
    item.align = t.align;
    list.Add(item);
}

}  // namespace

void Overlay::CollectDraws(RenderList& list) {
    for (const auto& view : VisibleViews()) {
        AddQuad(list, view->rect, view->background);
        for (const OverlayText& t : view->texts) AddText(list, t);
        for (const OverlayControl& c : view->controls) {
            // A disabled control is drawn darker.
            const float shade = c.enabled ? 1.0f : 0.6f;
            AddQuad(list, c.rect, {c.color.r * shade, c.color.g * shade, c.color.b * shade, c.color.a});
            // Labels use size 20 from a height of 40 up, and 14 below: a height of 39 gives 14.
            AddText(list, {c.label, c.rect, c.rect.h >= 40 ? 20 : 14, true, {1, 1, 1, 1}});
        }
    }
}

}  // namespace engine

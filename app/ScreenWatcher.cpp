#include "app/ScreenWatcher.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/data/TypeRegistry.h"
#include "engine/overlay/Overlay.h"
#include "engine/ui/Canvas.h"

namespace {

bool HasUiPanel(const engine::GameObject* g) {
    for (auto& c : g->components()) {
        if (c->IsDestroyed()) continue;
        const engine::TypeDesc* d = engine::TypeRegistry::Global().Of(*c);
        if (d && d->name == "UiPanel") return true;
    }
    return false;
}

void Walk(const engine::GameObject* g, bool underCanvas, bool parentIsRootCanvas,
          std::vector<std::string>& out) {
    if (g->IsDestroyed() || !g->activeSelf()) return;
    const bool isCanvas = g->GetComponent<engine::Canvas>() != nullptr;
    if (parentIsRootCanvas || HasUiPanel(g)) out.push_back(g->name);
    const bool rootCanvas = isCanvas && !underCanvas;
    for (const engine::GameObject* child : g->transform.children())
        Walk(child, underCanvas || isCanvas, rootCanvas, out);
}

}  // namespace

std::vector<std::string> ScreenWatcher::VisibleScreens(engine::World& world) {
    std::vector<std::string> out;
    for (const engine::GameObject* root : world.RootObjects()) Walk(root, false, false, out);
    // Ads and the consent form lie above the game and name their own shots.
    for (const auto& view : engine::Overlay::Of(world).VisibleViews()) out.push_back(view->name);
    return out;
}

bool ScreenWatcher::Changed(engine::World& world, std::string* shown) {
    std::vector<std::string> now = VisibleScreens(world);
    if (now == _visible) return false;
    std::string name;
    for (const std::string& s : now)
        if (std::find(_visible.begin(), _visible.end(), s) == _visible.end()) name = s;
    if (name.empty())
        for (const std::string& s : _visible)
            if (std::find(now.begin(), now.end(), s) == now.end()) name = "-" + s;
    _visible = std::move(now);
    if (shown) *shown = name.empty() ? "screen" : name;
    return true;
}

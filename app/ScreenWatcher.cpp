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

struct Screen {
    std::string name;
    int order;  // sorting order of the root canvas it is drawn on
};

void Walk(const engine::GameObject* g, const engine::Canvas* rootCanvas, bool parentIsRootCanvas,
          std::vector<Screen>& out) {
    if (g->IsDestroyed() || !g->activeSelf()) return;
    const engine::Canvas* canvas = g->GetComponent<engine::Canvas>();
    const bool isRootCanvas = canvas && !rootCanvas;
    if (isRootCanvas) rootCanvas = canvas;
    if (parentIsRootCanvas || HasUiPanel(g))
        out.push_back({g->name, rootCanvas ? rootCanvas->sortingOrder : 0});
    for (const engine::GameObject* child : g->transform.children())
        Walk(child, rootCanvas, isRootCanvas, out);
}

}  // namespace

std::vector<std::string> ScreenWatcher::VisibleScreens(engine::World& world) {
    std::vector<Screen> screens;
    for (const engine::GameObject* root : world.RootObjects()) Walk(root, nullptr, false, screens);
    // In drawing order, so the last new screen of a change is the one on
    // top: the house interstitial over the level-complete screen beneath.
    std::stable_sort(screens.begin(), screens.end(),
                     [](const Screen& a, const Screen& b) { return a.order < b.order; });
    std::vector<std::string> out;
    out.reserve(screens.size());
    for (Screen& s : screens) out.push_back(std::move(s.name));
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

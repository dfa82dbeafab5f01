// Small builders for UI tests: a canvas and boxes placed by centre and size
// in screen pixels.
#pragma once

#include <string>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace uitest {

inline engine::GameObject* MakeCanvas(engine::World& w, int sortingOrder = 0,
                                      const std::string& name = "Canvas") {
    auto* g = w.CreateGameObject(name);
    g->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
    return g;
}

// A box anchored at the parent's bottom-left corner with its centre at `centre`.
inline engine::GameObject* MakeBox(engine::World& w, engine::GameObject* parent, const std::string& name,
                                   engine::Vec2 centre, engine::Vec2 size, bool image = true) {
    auto* g = w.CreateGameObject(name, parent);
    auto* rt = g->AddComponent<engine::RectTransform>();
    rt->SetAnchor({0, 0});
    rt->anchoredPosition = centre;
    rt->sizeDelta = size;
    if (image) g->AddComponent<engine::Image>();
    return g;
}

}  // namespace uitest

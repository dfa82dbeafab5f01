/*
 * Moves an x position along the row, placing each child at it, then sets the node's width to fit.
 * Nothing is carried over between runs.
 */
#include "Assets/Script/RowLayout.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

void RowLayout::Describe(engine::TypeInfo<RowLayout>& t) {
    t.Field("spacing", &RowLayout::spacing);
    t.Field("padding", &RowLayout::padding);
    t.Operation("Arrange", &RowLayout::Arrange);
}

void RowLayout::ArrangeAll(engine::World& world) {
    for (RowLayout* row : world.FindObjectsOfType<RowLayout>())
        if (row->enabled()) row->Arrange();
}

void RowLayout::Arrange() {
    float x = padding;
    bool any = false;
    for (engine::GameObject* child : gameObject()->transform.children()) {
        if (child->IsDestroyed() || !child->activeSelf()) continue;
        auto* rect = child->GetComponent<engine::RectTransform>();
        if (!rect) continue;
        // The gap goes only between children. With spacing and padding 20 and widths 100 and 50,
        // they start at 20 and 140, and the node becomes 210 wide.
        if (any) x += spacing;
        rect->anchorMin = rect->anchorMax = {0, 0.5f};
        rect->pivot = {0, 0.5f};
        rect->anchoredPosition = {x, 0};
        x += rect->RectSize().x;
        any = true;
    }
    if (auto* own = GetComponent<engine::RectTransform>()) own->sizeDelta.x = x + padding;
}

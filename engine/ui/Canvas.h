// Root of a screen-space overlay: its subtree is laid out in the 540 x 960
// logical screen and drawn over the world, in hierarchy order. Root canvases
// draw in sortingOrder (ties: creation order); a canvas nested in another
// draws as part of its parent.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/RenderList.h"
#include "engine/render/Renderable.h"

namespace engine {

class Canvas : public Component, public ScreenLayer {
  public:
    int sortingOrder = 0;

    int SortingOrder() const override { return sortingOrder; }
    // The centre of the object's rect.
    Vec2 ScreenCenterOf(const GameObject* object) const override;

    static void Describe(TypeInfo<Canvas>& t);

    // The screen rectangle (0, 0, 540, 960).
    static Rect ScreenRect();
    // The nearest Canvas at or above the object, or null.
    static Canvas* Of(const GameObject* object);
};

}  // namespace engine

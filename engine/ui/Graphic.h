// Base of the drawn UI widgets: a colour (alpha is the opacity) and whether
// the widget catches the pointer (raycastTarget). Its rect comes from
// RectTransform::ScreenRectOf.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/RenderList.h"
#include "engine/render/Renderable.h"

namespace engine {

class Graphic : public Component, public Renderable {
  public:
    Color color;
    bool raycastTarget = true;

    static void Describe(TypeInfo<Graphic>& t);

    Rect screenRect() const;
    // Whether a screen point hits this widget (active, enabled, raycast target, inside its rect).
    virtual bool Raycast(Vec2 screenPos) const;
};

}  // namespace engine

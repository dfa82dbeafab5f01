/*
 * Supplies the rect and hit test shared by UI widgets.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Describe(TypeInfo<Graphic>& t) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
}

Rect Graphic::screenRect() const {
    return RectTransform::ScreenRectOf(gameObject());
}

bool Graphic::Raycast(Vec2 screenPos) const {
    // The flags come first, so a widget that ignores the pointer skips the rect lookup.
    return raycastTarget && isActiveAndEnabled() && screenRect().Contains(screenPos);
}

}  // namespace engine

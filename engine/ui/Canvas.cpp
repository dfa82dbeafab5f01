/*
 * Answers screen-space questions for UI objects: the centre of an object's rect, the whole screen
 * as a rect, and the canvas an object sits under, null for a null object.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Input.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Canvas::Describe(TypeInfo<Canvas>& t) {
    t.Field("sortingOrder", &Canvas::sortingOrder);
}

Vec2 Canvas::ScreenCenterOf(const GameObject* object) const {
    return RectTransform::ScreenRectOf(object).center();
}

Rect Canvas::ScreenRect() {
    return {0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
}

Canvas* Canvas::Of(const GameObject* object) {
    return object ? object->GetComponentInParent<Canvas>() : nullptr;
}

}  // namespace engine

// The rectangle of a UI object inside its parent's rectangle (a Canvas is
// the whole screen). anchorMin/anchorMax pick a point or a stretch of the
// parent rect (0..1 each way; the authored field "anchor" sets both), the
// pivot (0..1 of the object's own rect) sits at the anchor reference point
// plus anchoredPosition, and the size is the anchored stretch plus
// sizeDelta. The object's transform adds its localPosition to the offset and
// scales the rect about the pivot, so scale and move tweens work on UI;
// parents' scales carry down. An object under a canvas without a
// RectTransform fills its parent's rect.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/RenderList.h"

namespace engine {

class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    static void Describe(TypeInfo<RectTransform>& t);

    void SetAnchor(Vec2 anchor) { anchorMin = anchorMax = anchor; }
    // Unscaled size in the parent's rect (what sizeDelta and the stretch give).
    Vec2 RectSize() const;
    // This object's rectangle in screen pixels.
    Rect ScreenRect() const;

    // The screen rectangle of any object under a canvas (its own rect, or its
    // parent's when it has no RectTransform), and the total scale applied.
    static Rect ScreenRectOf(const GameObject* object, Vec2* scaleOut = nullptr);
};

}  // namespace engine

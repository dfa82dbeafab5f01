// A scroll view: its rect is the viewport; the content child moves inside it
// when the pointer drags (horizontally by default) and stays within it (the
// content's edge never comes off the viewport's when it is larger, and it
// rests at the start when it is smaller). Everything under the scroll view
// is clipped to the viewport. A drag that starts on a button inside cancels
// that button's click once it moves past a few pixels.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Renderable.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component, public SubtreeDrawState {
  public:
    Ref<RectTransform> content;
    bool horizontal = true;
    bool vertical = false;
    // After a release the content keeps moving and slows down (units of speed per second lost, as a
    // fraction).
    bool inertia = true;
    float decelerationRate = 0.135f;

    static void Describe(TypeInfo<ScrollRect>& t);

    // 0 shows the content's start (left / top), 1 its end.
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float t);

    // Pointer hooks for the event system (screen pixels).
    void BeginDrag(Vec2 screenPos);
    void Drag(Vec2 screenPos);
    void EndDrag();
    bool dragging() const { return _dragging; }
    Vec2 velocity() const { return _velocity; }

    // Moves the content by a screen delta, clamped.
    void ScrollBy(Vec2 delta);
    void Update() override;
    // Clips the subtree to the viewport.
    void ApplyToSubtree(RenderList& list) const override;

  private:
    void ClampContent();
    bool _dragging = false;
    Vec2 _last;
    Vec2 _velocity;
};

}  // namespace engine

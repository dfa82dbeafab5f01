/*
 * Moves the content by changing its anchoredPosition: drags, the throw after release and the
 * normalized setter all go through ScrollBy, which ends in ClampContent. BeginDrag must come
 * first, since Drag does nothing without it; Drag also measures the velocity that Update spends
 * once EndDrag has cleared the flag. Distances stay in screen pixels until they are divided by the
 * scale of the content's parent.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/render/RenderList.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ScrollRect::Describe(TypeInfo<ScrollRect>& t) {
    t.Field("content", &ScrollRect::content);
    t.Field("horizontal", &ScrollRect::horizontal);
    t.Field("vertical", &ScrollRect::vertical);
    t.Field("inertia", &ScrollRect::inertia);
    t.Field("decelerationRate", &ScrollRect::decelerationRate);
    t.Operation("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);
}

float ScrollRect::horizontalNormalizedPosition() const {
    RectTransform* c = content.Get();
    if (!c) return 0;
    Rect view = RectTransform::ScreenRectOf(gameObject());
    Rect r = c->ScreenRect();
    // Content that fits has no scroll range, and returning here also avoids dividing by zero.
    if (r.w <= view.w) return 0;
    return std::clamp((view.x - r.x) / (r.w - view.w), 0.0f, 1.0f);
}

void ScrollRect::SetHorizontalNormalizedPosition(float t) {
    RectTransform* c = content.Get();
    if (!c) return;
    Rect view = RectTransform::ScreenRectOf(gameObject());
    Rect r = c->ScreenRect();
    if (r.w <= view.w) return;
    // A viewport at x 100, 300 wide, with content 900 wide and t 0.5 puts the content's left edge
    // at 100 - 0.5 * 600 = -200.
    float targetX = view.x - std::clamp(t, 0.0f, 1.0f) * (r.w - view.w);
    ScrollBy({targetX - r.x, 0});
}

void ScrollRect::BeginDrag(Vec2 screenPos) {
    _dragging = true;
    _last = screenPos;
    _velocity = {};
}

void ScrollRect::Drag(Vec2 screenPos) {
    if (!_dragging) return;
    Vec2 delta = screenPos - _last;
    _last = screenPos;
    ScrollBy(delta);
    float dt = Time::unscaledDeltaTime();
    if (dt > 0) {
        // Smoothed so one jittery frame does not decide the throw.
        Vec2 v = delta * (1.0f / dt);
        // A steady 600 pixels per second builds up as 300, 450, 525.
        _velocity = _velocity * 0.5f + v * 0.5f;
    }
}

void ScrollRect::EndDrag() {
    _dragging = false;
    if (!inertia) _velocity = {};
}

void ScrollRect::ScrollBy(Vec2 delta) {
    RectTransform* c = content.Get();
    if (!c) return;
    Vec2 parentScale{1, 1};
    if (GameObject* parent = c->gameObject()->transform.parent())
        RectTransform::ScreenRectOf(parent, &parentScale);
    if (horizontal && parentScale.x != 0) c->anchoredPosition.x += delta.x / parentScale.x;
    if (vertical && parentScale.y != 0) c->anchoredPosition.y += delta.y / parentScale.y;
    ClampContent();
}

void ScrollRect::ClampContent() {
    RectTransform* c = content.Get();
    if (!c) return;
    Vec2 parentScale{1, 1};
    if (GameObject* parent = c->gameObject()->transform.parent())
        RectTransform::ScreenRectOf(parent, &parentScale);
    Rect view = RectTransform::ScreenRectOf(gameObject());
    Rect r = c->ScreenRect();
    Vec2 fix;
    // Content smaller than the viewport stays where it was authored.
    if (horizontal && r.w > view.w) {
        if (r.x > view.x)
            fix.x = view.x - r.x;
        else if (r.xMax() < view.xMax())
            fix.x = view.xMax() - r.xMax();
    }
    if (vertical && r.h > view.h) {
        if (r.y > view.y)
            fix.y = view.y - r.y;
        else if (r.yMax() < view.yMax())
            fix.y = view.yMax() - r.yMax();
    }
    if (fix.x != 0 && parentScale.x != 0) {
        c->anchoredPosition.x += fix.x / parentScale.x;
        // Hitting an edge ends the throw on this axis only.
        _velocity.x = 0;
    }
    if (fix.y != 0 && parentScale.y != 0) {
        c->anchoredPosition.y += fix.y / parentScale.y;
        _velocity.y = 0;
    }
}

void ScrollRect::Update() {
    if (_dragging || (_velocity.x == 0 && _velocity.y == 0)) return;
    float dt = Time::unscaledDeltaTime();
    if (dt <= 0) return;
    ScrollBy(_velocity * dt);
    // decelerationRate is the fraction of speed kept after one second, whatever the frame rate: at
    // 0.135, 1000 becomes 135.
    _velocity = _velocity * std::pow(decelerationRate, dt);
    // The decay alone would never reach zero, so the throw ends below one pixel per second.
    if (_velocity.Length() < 1) _velocity = {};
}

void ScrollRect::ApplyToSubtree(RenderList& list) const {
    list.ClipSubtree(RectTransform::ScreenRectOf(gameObject()));
}

}  // namespace engine

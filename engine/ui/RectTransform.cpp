/*
 * Resolves UI rectangles on demand by climbing from an object to its canvas or root, which counts
 * as the whole screen, and working back down. ScreenRectOf does the recursion, taking from each
 * parent its pixel rect and accumulated scale; ScreenRect and RectSize build on it. Nothing is
 * cached, so a changed anchor or transform shows in the next query.
 */
#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"

namespace engine {

void RectTransform::Describe(TypeInfo<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
    // "anchor": one point for both corners, the common case.
    FieldDesc anchor;
    anchor.name = "anchor";
    // Needs its own reader because one authored value writes two members.
    anchor.read = [](void* object, const nlohmann::json& value, LoadContext& ctx) {
        auto* self = static_cast<RectTransform*>(object);
        Vec2 a = self->anchorMin;
        FieldCodec<Vec2>::Read(value, a, ctx);
        self->SetAnchor(a);
    };
    t.desc().fields.push_back(std::move(anchor));
}

Vec2 RectTransform::RectSize() const {
    GameObject* parent = gameObject()->transform.parent();
    Vec2 ps{1, 1};
    Rect pr = parent ? ScreenRectOf(parent, &ps) : Canvas::ScreenRect();
    // The parent's rect is in pixels, so its scale is divided out first; a zero scale gives size 0
    // instead of a division by zero.
    Vec2 parentSize{ps.x != 0 ? pr.w / ps.x : 0, ps.y != 0 ? pr.h / ps.y : 0};
    return {(anchorMax.x - anchorMin.x) * parentSize.x + sizeDelta.x,
            (anchorMax.y - anchorMin.y) * parentSize.y + sizeDelta.y};
}

Rect RectTransform::ScreenRect() const {
    return ScreenRectOf(gameObject());
}

Rect RectTransform::ScreenRectOf(const GameObject* object, Vec2* scaleOut) {
    const Rect screen = Canvas::ScreenRect();
    if (scaleOut) *scaleOut = {1, 1};
    if (!object) return screen;
    GameObject* parent = object->transform.parent();
    // A canvas is the whole screen whatever its transform says.
    if (!parent || (object->GetComponent<Canvas>() && !Canvas::Of(parent))) return screen;

    Vec2 ps;
    const Rect pr = ScreenRectOf(parent, &ps);
    const Vec3 lp = object->transform.localPosition;
    const Vec3 ls = object->transform.localScale;
    const Vec2 scale{ps.x * ls.x, ps.y * ls.y};
    if (scaleOut) *scaleOut = scale;

    auto* rt = object->GetComponent<RectTransform>();
    if (!rt) {
        // Fills the parent rect, moved and scaled by the transform.
        Vec2 size{pr.w * ls.x, pr.h * ls.y};
        Vec2 c{pr.x + pr.w / 2 + lp.x * ps.x, pr.y + pr.h / 2 + lp.y * ps.y};
        return {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y};
    }
    // With a parent 400 pixels wide at scale 2, this gives 200 units; anchors 0 to 1 and sizeDelta
    // -20 then make 180 units, or 360 pixels at local scale 1.
    const Vec2 parentSize{ps.x != 0 ? pr.w / ps.x : 0, ps.y != 0 ? pr.h / ps.y : 0};
    const Vec2 unscaled{(rt->anchorMax.x - rt->anchorMin.x) * parentSize.x + rt->sizeDelta.x,
                        (rt->anchorMax.y - rt->anchorMin.y) * parentSize.y + rt->sizeDelta.y};
    // With stretched anchors the reference point lies between them at the pivot's fraction; with
    // equal anchors it is the anchor itself.
    const Vec2 ref{pr.x + Lerp(rt->anchorMin.x, rt->anchorMax.x, rt->pivot.x) * pr.w,
                   pr.y + Lerp(rt->anchorMin.y, rt->anchorMax.y, rt->pivot.y) * pr.h};
    const Vec2 pivotPos{ref.x + (rt->anchoredPosition.x + lp.x) * ps.x,
                        ref.y + (rt->anchoredPosition.y + lp.y) * ps.y};
    const Vec2 size{unscaled.x * scale.x, unscaled.y * scale.y};
    // Taking off the pivot's share of the scaled size keeps the pivot in place when localScale
    // changes.
    return {pivotPos.x - rt->pivot.x * size.x, pivotPos.y - rt->pivot.y * size.y, size.x, size.y};
}

}  // namespace engine

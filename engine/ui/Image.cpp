/*
 * Turns an image's sprite, colour and fill settings into at most one screen-space draw item.
 * DrawRect picks the area, then CollectDraws trims that area and the sprite's source rect by the
 * same fraction, so a partial fill crops the picture instead of squashing it.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

void Image::Describe(TypeInfo<Image>& t) {
    t.Base<Graphic>();
    t.Field("sprite", &Image::sprite);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("preserveAspect", &Image::preserveAspect);
    t.Operation("SetNativeSize", &Image::SetNativeSize);
}

void Image::SetNativeSize() {
    if (!sprite) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt) rt = gameObject()->AddComponent<RectTransform>();
    // Equal anchors stop the rect stretching with its parent, so sizeDelta alone sets the size.
    rt->anchorMax = rt->anchorMin;
    rt->sizeDelta = sprite->size();
}

Rect Image::DrawRect() const {
    Rect r = screenRect();
    if (!preserveAspect || !sprite || sprite->width() <= 0 || sprite->height() <= 0 || r.w <= 0 || r.h <= 0)
        return r;
    const float aspect = static_cast<float>(sprite->width()) / static_cast<float>(sprite->height());
    // Rect too wide: keep its height and centre sideways. A 200 x 100 sprite in a 300 x 100 rect
    // becomes 200 wide, moved right by 50.
    if (r.w / r.h > aspect) {
        float w = r.h * aspect;
        return {r.x + (r.w - w) / 2, r.y, w, r.h};
    }
    float h = r.w / aspect;
    return {r.x, r.y + (r.h - h) / 2, r.w, h};
}

void Image::CollectDraws(RenderList& list) {
    Rect dest = DrawRect();
    if (dest.w <= 0 || dest.h <= 0 || color.a <= 0) return;
    RectInt src = sprite ? sprite->rect() : RectInt{};
    const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fillMethod != FillMethod::None && fill < 1) {
        if (fill <= 0) return;
        if (fillMethod == FillMethod::Horizontal) {
            float w = dest.w * fill;
            // Source pixels are whole while the screen width stays fractional: 10 pixels at fill
            // 0.33 give 3.
            int sw = static_cast<int>(std::lround(static_cast<float>(src.w) * fill));
            if (fillOrigin == 1) {
                dest.x = dest.xMax() - w;
                src.x += src.w - sw;
            }
            dest.w = w;
            src.w = sw;
        } else {
            // Texture rows run top down, the screen bottom up.
            float h = dest.h * fill;
            int sh = static_cast<int>(std::lround(static_cast<float>(src.h) * fill));
            if (fillOrigin == 1) {
                dest.y = dest.yMax() - h;
            } else {
                // Filling from the bottom keeps the last rows: of 100 at fill 0.3, skip 70 and
                // keep 30.
                src.y += src.h - sh;
            }
            dest.h = h;
            src.h = sh;
        }
        // A tiny fill can round the source to nothing. Without a sprite src is always empty, yet
        // the solid rectangle must still draw.
        if (sprite && (src.w <= 0 || src.h <= 0)) return;
    }
    DrawItem item;
    item.space = DrawItem::Space::Screen;
    if (sprite) {
        item.texture = sprite->texture();
        item.source = src;
    }
    item.dest = dest;
    item.color = color;
    item.sourceObject = gameObject();
    list.Add(std::move(item));
}

}  // namespace engine

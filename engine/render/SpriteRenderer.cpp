/*
 * Turns a sprite, colour and size into one world-space quad per collection. drawnSize settles the
 * size for both bounds and CollectDraws, so the reported rectangle and the drawn one agree.
 */
#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/render/RenderList.h"

namespace engine {

void SpriteRenderer::Describe(TypeInfo<SpriteRenderer>& t) {
    t.Field("sprite", &SpriteRenderer::sprite);
    t.Field("color", &SpriteRenderer::color);
    t.Field("sortingLayer", &SpriteRenderer::sortingLayer);
    t.Field("sortingOrder", &SpriteRenderer::sortingOrder);
    t.Field("size", &SpriteRenderer::size);
    t.Field("flipX", &SpriteRenderer::flipX);
    t.Field("flipY", &SpriteRenderer::flipY);
}

Vec2 SpriteRenderer::drawnSize() const {
    Vec2 s = size;
    // Both components must be zero to fall back to the sprite; a size of {50, 0} is kept and draws
    // nothing.
    if (s.x == 0 && s.y == 0 && sprite) s = sprite->size();
    Vec3 scale = transform().lossyScale();
    return {s.x * std::fabs(scale.x), s.y * std::fabs(scale.y)};
}

Bounds SpriteRenderer::bounds() const {
    Vec2 s = drawnSize();
    Vec3 p = transform().position();
    return {p, {s.x / 2, s.y / 2, 0}};
}

void SpriteRenderer::CollectDraws(RenderList& list) {
    Vec2 s = drawnSize();
    // Tested before texture() is called, so an invisible renderer doesn't trigger the decoding of
    // a deferred picture.
    if (s.x <= 0 || s.y <= 0 || color.a <= 0) return;
    DrawItem item = DrawItem::WorldQuad(*this, s, color, sortingLayer, sortingOrder);
    if (sprite) {
        item.texture = sprite->texture();
        item.source = sprite->rect();
    }
    // Exclusive or: a set flipX and a negative x scale cancel out.
    item.flipX = flipX != item.flipX;
    item.flipY = flipY != item.flipY;
    list.Add(std::move(item));
}

}  // namespace engine

// Draws a sprite in the world, centred on its object's position and scaled
// by its lossy scale. Its size is the sprite's pixel size unless `size` is
// set (non-zero). Ordered among world items by sortingLayer, sortingOrder,
// then creation.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Renderable.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer : public Component, public Renderable {
  public:
    std::shared_ptr<Sprite> sprite;
    Color color;
    int sortingLayer = 0;
    int sortingOrder = 0;
    // Size in world units before the object's scale; zero means the sprite's size.
    Vec2 size;
    bool flipX = false;
    bool flipY = false;

    static void Describe(TypeInfo<SpriteRenderer>& t);

    // World rectangle drawn (centre + half extents, z extent 0); zero size without a sprite or size.
    Bounds bounds() const;
    Vec2 drawnSize() const;

    void CollectDraws(RenderList& list) override;

    // Visibility bookkeeping (the visibility system's state).
    bool wasVisible() const { return _wasVisible; }
    void SetWasVisible(bool v) { _wasVisible = v; }

  private:
    bool _wasVisible = false;
};

}  // namespace engine

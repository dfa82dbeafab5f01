// An axis-aligned box collider; `size` is in local units, so the world box is
// size * |lossyScale|.
#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

class BoxCollider2D : public Collider2D {
  public:
    Vec2 size{1, 1};

    static void Describe(TypeInfo<BoxCollider2D>& t);

    Bounds bounds() const override;
    bool OverlapPoint(Vec2 point) const override;
};

}  // namespace engine

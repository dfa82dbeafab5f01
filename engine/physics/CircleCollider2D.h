// A circle collider. The world radius is radius * max(|scale.x|, |scale.y|);
// point tests are exact, bounds() is the enclosing box.
#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

class CircleCollider2D : public Collider2D {
  public:
    float radius = 0.5f;

    static void Describe(TypeInfo<CircleCollider2D>& t);

    float worldRadius() const;
    Bounds bounds() const override;
    bool OverlapPoint(Vec2 point) const override;
};

}  // namespace engine

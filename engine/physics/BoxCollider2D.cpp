/*
 * Gives a collider its box shape, with the point test built on the same bounds.
 */
#include "engine/physics/BoxCollider2D.h"

#include <cmath>

namespace engine {

void BoxCollider2D::Describe(TypeInfo<BoxCollider2D>& t) {
    t.Base<Collider2D>();
    t.Field("size", &BoxCollider2D::size);
}

Bounds BoxCollider2D::bounds() const {
    Vec3 s = AbsScale();
    // Absolute values keep the extents positive: size (2, -4) at scale (-3, 1) gives half extents
    // (3, 2).
    return Bounds{WorldCenter(), {std::fabs(size.x) * s.x * 0.5f, std::fabs(size.y) * s.y * 0.5f, 0}};
}

bool BoxCollider2D::OverlapPoint(Vec2 point) const {
    return bounds().Contains(point);
}

}  // namespace engine

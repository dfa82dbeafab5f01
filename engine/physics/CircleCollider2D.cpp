/*
 * Gives a collider its circle shape; the box and the point test share one scaled radius.
 */
#include "engine/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CircleCollider2D::Describe(TypeInfo<CircleCollider2D>& t) {
    t.Base<Collider2D>();
    t.Field("radius", &CircleCollider2D::radius);
}

float CircleCollider2D::worldRadius() const {
    Vec3 s = AbsScale();
    // The larger axis wins, so the circle stays round: radius 0.5 at scale (2, -3) gives 1.5.
    return std::fabs(radius) * std::max(s.x, s.y);
}

Bounds CircleCollider2D::bounds() const {
    float r = worldRadius();
    return Bounds{WorldCenter(), {r, r, 0}};
}

bool CircleCollider2D::OverlapPoint(Vec2 point) const {
    Vec3 c = WorldCenter();
    float dx = point.x - c.x, dy = point.y - c.y, r = worldRadius();
    // Comparing squares needs no square root, and <= counts the edge as a hit.
    return dx * dx + dy * dy <= r * r;
}

}  // namespace engine

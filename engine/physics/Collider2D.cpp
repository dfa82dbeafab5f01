/*
 * Places a collider in the world and enrols it for queries on Awake; the derived shapes build
 * their bounds from the centre and scale worked out here.
 */
#include "engine/physics/Collider2D.h"

#include <atomic>
#include <cmath>

#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {
// One counter serves every world, so no two colliders share an order and TopMost can break ties
// with it.
std::atomic<uint64_t> g_colliderCounter{0};
}

Collider2D::Collider2D() : _creationOrder(++g_colliderCounter) {}

void Collider2D::Describe(TypeInfo<Collider2D>& t) {
    t.Field("offset", &Collider2D::offset);
    t.Field("isTrigger", &Collider2D::isTrigger);
}

void Collider2D::Awake() {
    Physics2D::Enrol(this);
}

Vec3 Collider2D::AbsScale() const {
    Vec3 s = transform().lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// The scale keeps its sign here, so a mirrored object mirrors its offset: offset 10 at scale -1
// lands 10 to the left of the position.
Vec3 Collider2D::WorldCenter() const {
    Vec3 p = transform().position();
    Vec3 s = transform().lossyScale();
    return {p.x + offset.x * s.x, p.y + offset.y * s.y, p.z};
}

Bounds Collider2D::bounds() const {
    return Bounds{WorldCenter(), {0, 0, 0}};
}

bool Collider2D::OverlapPoint(Vec2 point) const {
    return bounds().Contains(point);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return GetComponent<Rigidbody2D>();
}

}  // namespace engine

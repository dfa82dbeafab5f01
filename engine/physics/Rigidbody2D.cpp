/*
 * Integrates a body's velocity and writes its new world position. AddForce either changes the
 * velocity at once or gathers into _force, which the next Step spends and clears; Awake enrols the
 * body so that Physics2D::Simulate calls Step.
 */
#include "engine/physics/Rigidbody2D.h"

#include <cmath>

#include "engine/core/Errors.h"
#include "engine/physics/Physics2D.h"

namespace engine {

void Rigidbody2D::Describe(TypeInfo<Rigidbody2D>& t) {
    t.Field("velocity", &Rigidbody2D::velocity);
    t.Field("mass", &Rigidbody2D::mass);
    t.Field("drag", &Rigidbody2D::drag);
    t.Field("gravityScale", &Rigidbody2D::gravityScale);
    t.Field("bodyType", &Rigidbody2D::bodyType);
}

void Rigidbody2D::Awake() {
    Physics2D::Enrol(this);
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (bodyType != BodyType::Dynamic) return;
    // Written as a negated test so that a NaN mass is refused too.
    if (!(mass > 0)) throw ArgumentOutOfRangeError("mass", std::to_string(mass));
    if (mode == ForceMode2D::Impulse) {
        velocity = velocity + force * (1.0f / mass);
    } else {
        _force = _force + force;
    }
    _sleeping = false;
}

Vec2 Rigidbody2D::position() const {
    return transform().position().xy();
}

bool Rigidbody2D::IsSleeping() const {
    // A velocity assigned from outside makes a dynamic body count as awake even while _sleeping is
    // still set.
    return bodyType == BodyType::Static || (_sleeping && velocity == Vec2{});
}

void Rigidbody2D::Step(float dt, Vec2 gravity, float sleepSpeed) {
    if (bodyType == BodyType::Static || dt <= 0) return;
    if (bodyType == BodyType::Dynamic) {
        Vec2 g = gravity * gravityScale;
        bool pushed = _force.x != 0 || _force.y != 0 || g.x != 0 || g.y != 0;
        if (!(mass > 0)) throw ArgumentOutOfRangeError("mass", std::to_string(mass));
        velocity = velocity + (_force * (1.0f / mass) + g) * dt;
        _force = {};
        // Dividing by 1 + drag * dt slows the body without ever reversing it: drag 2 over 0.5 s
        // halves the velocity.
        if (drag > 0) velocity = velocity * (1.0f / (1.0f + drag * dt));
        // pushed was read before _force was cleared, so a slow body that a force or gravity is
        // just starting to move is not stopped.
        if (!pushed && velocity.Length() < sleepSpeed) {
            velocity = {};
            _sleeping = true;
        } else {
            _sleeping = false;
        }
    }
    if (velocity.x == 0 && velocity.y == 0) return;
    Vec3 p = transform().position();
    transform().SetPosition({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z});
}

}  // namespace engine

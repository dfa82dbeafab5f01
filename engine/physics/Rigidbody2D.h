// A 2D rigid body. The physics step (PostUpdate, scaled time) moves the
// object's world position in x and y; z is left alone. There is no contact
// resolution: bodies move by their velocity, forces and gravity only.
//
// Per step, semi-implicit Euler:
//   v += (accumulated force / mass + gravity * gravityScale) * dt
//   v *= 1 / (1 + drag * dt)
//   position += v * dt
// A dynamic body whose speed falls below Physics2D::sleepSpeed with nothing
// pushing it is put to sleep: its velocity becomes exactly zero.
// Kinematic bodies move by their velocity and ignore forces; static bodies
// never move.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

enum class ForceMode2D {
    Force,    // applied over the next physics step (units: mass * px / s^2)
    Impulse,  // an instant change of momentum: velocity += impulse / mass
};

class Rigidbody2D : public Component {
  public:
    enum class BodyType { Dynamic = 0, Kinematic = 1, Static = 2 };

    Vec2 velocity;           // px / s
    float mass = 1;          // > 0
    float drag = 0;          // linear damping, 1 / s
    float gravityScale = 0;  // no gravity unless authored
    BodyType bodyType = BodyType::Dynamic;

    static void Describe(TypeInfo<Rigidbody2D>& t);

    // Ignored by kinematic and static bodies. A mass of 0 or less throws
    // ArgumentOutOfRangeError("mass").
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    Vec2 position() const;
    bool IsSleeping() const;

    void Awake() override;

    // One integration step of dt seconds (called by the physics system).
    void Step(float dt, Vec2 gravity, float sleepSpeed);

  private:
    Vec2 _force;
    bool _sleeping = false;
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::ForceMode2D, {"Force", 0}, {"Impulse", 1})
ENGINE_ENUM_NAMES(engine::Rigidbody2D::BodyType, {"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2})

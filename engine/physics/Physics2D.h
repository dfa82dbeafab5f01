// Queries over the 2D colliders of a world and the body step. Colliders and
// bodies enrol themselves on Awake in a per-world registry of weak handles, so
// queries never walk every component and never see a destroyed one.
//
// Queries only see colliders that are enabled on active objects; triggers are
// included. Where one collider must be picked from several (OverlapPoint, a
// pointer press), the one drawn on top wins (TopMost).
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class World;
class GameObject;
class Collider2D;
class Rigidbody2D;

class Physics2D {
  public:
    // px / s^2, scaled per body by gravityScale (0 by default).
    static inline Vec2 gravity{0, -980};
    // A dynamic body left alone below this speed (px / s) stops.
    static inline float sleepSpeed = 0.5f;

    // The top collider under a world point of the current world, or null.
    static Collider2D* OverlapPoint(Vec2 point);
    static std::vector<Collider2D*> OverlapPointAll(Vec2 point);
    // Colliders whose bounds touch or overlap the box (centre, full size).
    static Collider2D* OverlapBox(Vec2 center, Vec2 size);
    static std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size);

    // Every live collider taking part, in creation order.
    static std::vector<Collider2D*> ActiveColliders(World& world);
    // The one drawn on top: highest sorting layer, then sorting order of the
    // SpriteRenderer on its object (0, 0 without one), then the latest created.
    static Collider2D* TopMost(const std::vector<Collider2D*>& colliders);
    // One step of every active body of the world.
    static void Simulate(World& world, float dt);

    // Registry, used by the components themselves.
    static void Enrol(Collider2D* collider);
    static void Enrol(Rigidbody2D* body);
};

}  // namespace engine

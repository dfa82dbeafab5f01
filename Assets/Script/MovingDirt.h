// A dirt item that does not sit still: a bug that crawls, a crumb that
// slides, a bubble that drifts. It walks an authored path of local
// positions at a steady speed, round and round (`loop`) or back and forth,
// and stays on it: every point it takes lies on a segment between two path
// points, so the box of the path is the area it can be found in. It moves
// only while its tap collider is on: an item still locked behind another
// waits, and a tapped one is left to the tap's own animation (DirtItems on
// the same object).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
class Collider2D;
class SpriteRenderer;
}  // namespace engine

class MovingDirt : public engine::Component {
  public:
    // Local positions (the item's parent's space, like localPosition); two or more.
    std::vector<engine::Vec2> path;
    // Local units per second along the path.
    float speed = 1;
    // True: from the last point straight back to the first; false: back and forth.
    bool loop = true;
    // How far along the path (local units) the item starts, so that several
    // items can share one trail a little apart.
    float startAt = 0;
    // The tap collider; the item moves while it is on. Default: the object's own.
    engine::Ref<engine::Collider2D> referenceCollider;
    // Optional: flipped so that the picture faces the way it goes (drawn facing right).
    engine::Ref<engine::SpriteRenderer> picture;

    static void Describe(engine::TypeInfo<MovingDirt>& t);

    void Start() override;
    void Update() override;

    // Where on the path `distance` (local units from the first point) lies.
    engine::Vec2 PointAt(double distance) const;
    // Whole length of one lap: round trip for back-and-forth.
    double LapLength() const;

  private:
    double SegmentsLength() const;
    void Place();

    double _travelled = 0;
};

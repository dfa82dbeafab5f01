// Base of the 2D colliders. A collider is an axis-aligned shape in the x-y
// plane placed from its object's world position and lossy scale (the engine
// has no rotation). It takes part in queries and pointer presses only while it
// is enabled and its object is active in the hierarchy. isTrigger is kept for
// authored data; nothing here resolves contacts.
//
// Collider2D itself is concrete (a point at its centre) so that authored
// references of the base type resolve; use BoxCollider2D or CircleCollider2D.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

class Rigidbody2D;

class Collider2D : public Component {
  public:
    Collider2D();

    Vec2 offset;  // local units, scaled with the object
    bool isTrigger = false;

    static void Describe(TypeInfo<Collider2D>& t);

    // World box: centre = position + offset * lossyScale (z from the position),
    // half extents in x and y from the shape, z extent 0.
    virtual Bounds bounds() const;
    // Whether a world point lies on the shape (the edge counts).
    virtual bool OverlapPoint(Vec2 point) const;

    // The body on the same object, or null.
    Rigidbody2D* attachedRigidbody() const;
    // Rises with every collider made; the later one wins ties on top.
    uint64_t creationOrder() const { return _creationOrder; }

    void Awake() override;

  protected:
    Vec3 WorldCenter() const;
    Vec3 AbsScale() const;

  private:
    uint64_t _creationOrder;
};

}  // namespace engine

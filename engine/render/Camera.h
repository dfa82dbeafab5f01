// The orthographic main camera. Its object's position is the centre of the
// view; orthographicSize is the half height in world units (480 shows the
// 540 x 960 screen one unit per logical pixel). Screen points are logical
// pixels with the origin at the bottom-left, y up; z passes through.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

class Camera : public Component {
  public:
    float orthographicSize = 480;
    Color backgroundColor{0.12f, 0.14f, 0.18f, 1};

    static void Describe(TypeInfo<Camera>& t);

    // The active camera tagged "MainCamera", else the first active camera; null when none.
    static Camera* main();

    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The world rectangle seen (z extent 0).
    Bounds ViewBounds() const;
    // World units per screen pixel.
    float UnitsPerPixel() const;

    // The same conversions for a possibly absent camera (null: a default view
    // centred on the world origin, size 480).
    static Vec3 ScreenToWorld(const Camera* camera, Vec3 screen);
    static Vec3 WorldToScreen(const Camera* camera, Vec3 world);
    static Bounds ViewBoundsOf(const Camera* camera);
};

}  // namespace engine

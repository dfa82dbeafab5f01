/*
 * Converts between screen pixels and world units for an orthographic view and finds the main
 * camera. The member conversions pass this to the static ones, which draw on CentreOf and ScaleOf,
 * so a null camera works as the default view throughout.
 */
#include "engine/render/Camera.h"

#include "engine/core/Input.h"
#include "engine/core/World.h"

namespace engine {

namespace {
constexpr float kHalfW = Screen::width / 2.0f;
constexpr float kHalfH = Screen::height / 2.0f;
constexpr float kDefaultSize = kHalfH;

Vec3 CentreOf(const Camera* camera) {
    return camera ? camera->transform().position() : Vec3{};
}
// World units per pixel: size 240 gives 240 / 480 = 0.5. A size of 0 or less falls back to the
// default, so WorldToScreen does not divide by zero.
float ScaleOf(const Camera* camera) {
    float size = camera ? camera->orthographicSize : kDefaultSize;
    return (size > 0 ? size : kDefaultSize) / kHalfH;
}
}  // namespace

void Camera::Describe(TypeInfo<Camera>& t) {
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("backgroundColor", &Camera::backgroundColor);
}

// A tagged camera ends the search at once; the first untagged one is kept in case no tagged one
// follows.
Camera* Camera::main() {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    Camera* first = nullptr;
    for (const auto& [c, cam] : world->ComponentsOfType<Camera>()) {
        if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
        if (cam->gameObject()->tag == "MainCamera") return cam;
        if (!first) first = cam;
    }
    return first;
}

Vec3 Camera::ScreenToWorld(const Camera* camera, Vec3 screen) {
    Vec3 c = CentreOf(camera);
    float s = ScaleOf(camera);
    // With the camera at the origin and size 240, the top-right corner (540, 960) maps to (135,
    // 240).
    return {c.x + (screen.x - kHalfW) * s, c.y + (screen.y - kHalfH) * s, screen.z};
}

Vec3 Camera::WorldToScreen(const Camera* camera, Vec3 world) {
    Vec3 c = CentreOf(camera);
    float s = ScaleOf(camera);
    return {(world.x - c.x) / s + kHalfW, (world.y - c.y) / s + kHalfH, world.z};
}

Bounds Camera::ViewBoundsOf(const Camera* camera) {
    Vec3 c = CentreOf(camera);
    float s = ScaleOf(camera);
    return {{c.x, c.y, 0}, {kHalfW * s, kHalfH * s, 0}};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    return ScreenToWorld(this, screen);
}
Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    return WorldToScreen(this, world);
}
Bounds Camera::ViewBounds() const {
    return ViewBoundsOf(this);
}
float Camera::UnitsPerPixel() const {
    return ScaleOf(this);
}

}  // namespace engine

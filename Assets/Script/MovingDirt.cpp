/*
 * Keeps a single number, the distance travelled, and derives the position from it. Start sets and
 * places it; Update advances it by speed and frame time, wraps it into one lap and places the item
 * again. PointAt changes nothing, so Update can also use it to compare positions and find the
 * direction of travel.
 */
#include "Assets/Script/MovingDirt.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"

void MovingDirt::Describe(engine::TypeInfo<MovingDirt>& t) {
    t.Field("path", &MovingDirt::path);
    t.Field("speed", &MovingDirt::speed);
    t.Field("loop", &MovingDirt::loop);
    t.Field("startAt", &MovingDirt::startAt);
    t.Field("referenceCollider", &MovingDirt::referenceCollider);
    t.Field("picture", &MovingDirt::picture);
}

double MovingDirt::SegmentsLength() const {
    double length = 0;
    for (size_t i = 1; i < path.size(); ++i) length += (path[i] - path[i - 1]).Length();
    return length;
}

// For points (0,0), (3,0), (3,4) the segments add up to 7: back and forth gives 14, while a loop
// adds the closing side of 5 and gives 12.
double MovingDirt::LapLength() const {
    if (path.size() < 2) return 0;
    if (!loop) return 2 * SegmentsLength();
    return SegmentsLength() + (path.front() - path.back()).Length();
}

engine::Vec2 MovingDirt::PointAt(double distance) const {
    if (path.empty()) return {};
    const double lap = LapLength();
    if (lap <= 0) return path.front();
    // Wrapped into one lap first, so a long frame can never carry the item off its path.
    double d = std::fmod(distance, lap);
    // fmod keeps the sign, so a negative distance needs one lap added: -2 on a lap of 12 becomes
    // 10.
    if (d < 0) d += lap;
    // Back and forth: the way back is the way out read backwards.
    if (!loop && d > lap / 2) d = lap - d;
    const size_t n = path.size();
    // A loop has one more segment, from the last point to the first; the modulo below closes it.
    const size_t segments = loop ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const engine::Vec2 a = path[i];
        const engine::Vec2 b = path[(i + 1) % n];
        const double len = (b - a).Length();
        // The last segment takes whatever is left, so rounding in the subtractions cannot run past
        // the end.
        if (d <= len || i + 1 == segments) {
            const float f = len > 0 ? static_cast<float>(std::fmin(d / len, 1.0)) : 0.0f;
            return a + (b - a) * f;
        }
        d -= len;
    }
    return path.back();
}

void MovingDirt::Start() {
    if (!referenceCollider) referenceCollider = GetComponent<engine::Collider2D>();
    if (path.size() < 2) {
        engine::Log::Error("MovingDirt on '" + gameObject()->Path() +
                           "' needs a path of two points or more; it stays put.");
        return;
    }
    _travelled = startAt;
    Place();
}

void MovingDirt::Update() {
    if (path.size() < 2 || !referenceCollider || !referenceCollider->enabled()) return;
    const engine::Vec2 before = PointAt(_travelled);
    _travelled += static_cast<double>(speed) * engine::Time::deltaTime();
    // Keep the count small; the position depends only on where it is in the lap.
    const double lap = LapLength();
    if (lap > 0) _travelled = std::fmod(_travelled, lap);
    Place();
    if (picture) {
        const float dx = PointAt(_travelled).x - before.x;
        // A step with almost no sideways movement keeps the previous facing.
        if (std::fabs(dx) > 1e-6f) picture->flipX = dx < 0;
    }
}

void MovingDirt::Place() {
    const engine::Vec2 at = PointAt(_travelled);
    // Only x and y are written; z keeps its authored value.
    engine::Vec3& local = gameObject()->transform.localPosition;
    local.x = at.x;
    local.y = at.y;
}

// Small value types shared by every module. World units are pixels of the
// 540 x 960 portrait screen, origin at the screen centre, y up.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    static Vec3 One() { return {1, 1, 1}; }
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    // Component-wise product (scale applied to a position).
    friend Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    Vec2 xy() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color p, Color q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }
};

// Axis-aligned box: centre and half extents in three coordinates (2D
// colliders have z extent 0). Touching boxes overlap.
struct Bounds {
    Vec3 center;
    Vec3 extents;
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    bool Contains(Vec2 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y;
    }
    bool Intersects(const Bounds& o) const {
        Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
};

std::string ToString(Vec3 v);

}  // namespace engine

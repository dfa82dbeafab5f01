#include "engine/device/RandomSource.h"

namespace engine {

RandomSource::RandomSource(uint32_t seed) {
    Seed(seed);
}

void RandomSource::Seed(uint32_t seed) {
    // Spreads the seed over the four words; never leaves the state all zero.
    _x = seed;
    _y = _x * 1812433253u + 1u;
    _z = _y * 1812433253u + 1u;
    _w = _z * 1812433253u + 1u;
}

uint32_t RandomSource::NextUInt() {
    const uint32_t t = _x ^ (_x << 11);
    _x = _y;
    _y = _z;
    _z = _w;
    _w = _w ^ (_w >> 19) ^ t ^ (t >> 8);
    return _w;
}

int RandomSource::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejects the top slice of the 32-bit range that would favour low values.
    const uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
    uint64_t r;
    do {
        r = NextUInt();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(r % span));
}

float RandomSource::Value() {
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f;
}

float RandomSource::Range(float min, float max) {
    const float t = Value();
    // Exact at both ends; the span is taken in double so that it cannot overflow.
    if (t <= 0.0f) return min;
    if (t >= 1.0f) return max;
    const float v = static_cast<float>(static_cast<double>(min) + (static_cast<double>(max) - min) * t);
    const float lo = min < max ? min : max;
    const float hi = min < max ? max : min;
    return v < lo ? lo : (v > hi ? hi : v);
}

bool RandomSource::Chance(double probability) {
    if (probability <= 0.0) return false;
    if (probability >= 1.0) return true;
    return NextUInt() < probability * 4294967296.0;
}

}  // namespace engine

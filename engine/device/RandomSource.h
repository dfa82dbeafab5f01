// A seeded pseudo-random source (xorshift128). The same seed always gives the
// same sequence on every machine, so SDK stand-ins and tests can replay runs.
// Not thread-safe; Random wraps a shared one behind a lock.
#pragma once

#include <cstdint>

namespace engine {

class RandomSource {
  public:
    explicit RandomSource(uint32_t seed = 1);

    void Seed(uint32_t seed);
    uint32_t NextUInt();
    // [minInclusive, maxExclusive); min when max <= min. Unbiased.
    int Range(int minInclusive, int maxExclusive);
    // [min, max], both ends reachable.
    float Range(float min, float max);
    // [0, 1], both ends reachable.
    float Value();
    // True with the given probability (clamped to [0, 1]).
    bool Chance(double probability);

  private:
    uint32_t _x, _y, _z, _w;
};

}  // namespace engine

// The game's random calls over one shared, lockable RandomSource. Seeded
// from the clock at start unless InitState is called.
#pragma once

#include <cstdint>

#include "engine/device/RandomSource.h"

namespace engine {

class Random {
  public:
    // [minInclusive, maxExclusive); min when max <= min.
    static int Range(int minInclusive, int maxExclusive);
    // [min, max] inclusive.
    static float Range(float min, float max);
    // [0, 1] inclusive.
    static float Value();
    static void InitState(uint32_t seed);
};

}  // namespace engine

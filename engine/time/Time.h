// Clocks of one world. Scaled game time follows timeScale; real time is the
// wall clock in a window run and is simulated step by step under the fixed
// driver (--fast and tests), so real-time waits cost nothing there.
#pragma once

#include <cstdint>

namespace engine {

struct Clock {
    double time = 0;               // scaled seconds since start
    double deltaTime = 0;          // scaled seconds of this frame
    double unscaledTime = 0;       // real seconds since start
    double unscaledDeltaTime = 0;  // real seconds of this frame
    double timeScale = 1;
    double maximumDeltaTime = 1.0 / 3.0;
    int64_t frameCount = 0;
};

// Static view of the current world's clock, for game code.
class Time {
  public:
    static float deltaTime();
    static float time();
    static float unscaledDeltaTime();
    static float realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
    static int64_t frameCount();
};

}  // namespace engine

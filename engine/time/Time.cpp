/*
 * Reads the current world's clock for game code, narrowed to float, and for routine waits in full
 * double precision; SetTimeScale is the one function here that writes to it.
 */
#include "engine/time/Time.h"

#include "engine/core/World.h"
#include "engine/time/Routine.h"

namespace engine {

float Time::deltaTime() {
    return static_cast<float>(World::Current().clock().deltaTime);
}
float Time::time() {
    return static_cast<float>(World::Current().clock().time);
}
float Time::unscaledDeltaTime() {
    return static_cast<float>(World::Current().clock().unscaledDeltaTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(World::Current().clock().unscaledTime);
}
float Time::timeScale() {
    return static_cast<float>(World::Current().clock().timeScale);
}
// The negated test refuses NaN along with negative values, as NaN fails every comparison; 0 is
// accepted.
void Time::SetTimeScale(float scale) {
    // Not a number would make game time NaN for good: nothing due would ever come.
    if (!(scale >= 0)) throw ArgumentOutOfRangeError("timeScale", std::to_string(scale));
    World::Current().clock().timeScale = scale;
}
int64_t Time::frameCount() {
    return World::Current().clock().frameCount;
}

// Stays double because float is coarse late in a run: near 100000 seconds its steps are about
// 0.008.
double RoutineScaledNow() {
    return World::Current().clock().time;
}
double RoutineRealNow() {
    return World::Current().clock().unscaledTime;
}

}  // namespace engine

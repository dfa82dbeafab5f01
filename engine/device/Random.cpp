/*
 * Runs each call on one process-wide RandomSource under a lock, since every draw changes the
 * source's state. InitState reseeds that same source, for all threads.
 */
#include "engine/device/Random.h"

#include <chrono>
#include <mutex>

namespace engine {

namespace {

struct Shared {
    std::mutex mutex;
    RandomSource source{static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
};

Shared& GetShared() {
    // Never deleted, so calls made from destructors at exit still find a live mutex and source.
    static Shared* shared = new Shared();
    return *shared;
}

}  // namespace

int Random::Range(int minInclusive, int maxExclusive) {
    Shared& s = GetShared();
    std::lock_guard lock(s.mutex);
    return s.source.Range(minInclusive, maxExclusive);
}

float Random::Range(float min, float max) {
    Shared& s = GetShared();
    std::lock_guard lock(s.mutex);
    return s.source.Range(min, max);
}

float Random::Value() {
    Shared& s = GetShared();
    std::lock_guard lock(s.mutex);
    return s.source.Value();
}

void Random::InitState(uint32_t seed) {
    Shared& s = GetShared();
    std::lock_guard lock(s.mutex);
    s.source.Seed(seed);
}

}  // namespace engine

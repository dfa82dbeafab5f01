// Tweens: a value driven from its current value to a target over a duration.
//
// A tween belongs to its target object and ends silently (no completion)
// when the target is destroyed; one started on an already destroyed target
// never runs (its handle is stale at once). Its start value is read when its
// delay ends.
// Tweens created while tweens are being stepped start stepping next frame.
// Completion callbacks run inside the frame's error boundary.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Math.h"

namespace engine {

class Object;
class GameObject;
class World;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack, OutCubic };
inline float ApplyEase(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::OutCubic:
            return 1 - (1 - t) * (1 - t) * (1 - t);
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

// Names one tween; stale once it ended (every call is then a no-op).
class TweenHandle {
  public:
    TweenHandle() = default;
    TweenHandle(World* world, uint32_t slot, uint32_t generation)
        : _world(world), _slot(slot), _generation(generation) {}
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetEase(Ease ease);
    // Real (unscaled) time instead of game time.
    TweenHandle& SetUpdate(bool unscaled);
    TweenHandle& OnComplete(std::function<void()> callback);
    // Ends the tween; with complete, jumps to the end value and runs the callback.
    void Kill(bool complete = false);
    bool IsActive() const;

  private:
    World* _world = nullptr;
    uint32_t _slot = 0;
    uint32_t _generation = 0;
};

class Tween {
  public:
    static TweenHandle Float(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                             float to, float duration);
    static TweenHandle Vector(Object* target, std::function<Vec3()> getter, std::function<void(Vec3)> setter,
                              Vec3 to, float duration);
    // A float member of the target (or of something the target owns), written directly.
    static TweenHandle Field(Object* target, float* field, float to, float duration);
    static TweenHandle Scale(GameObject* target, Vec3 to, float duration);
    static TweenHandle LocalMoveX(GameObject* target, float to, float duration);
    static TweenHandle LocalMove(GameObject* target, Vec3 to, float duration);
    // A pause that only calls back (a delayed call tied to a target's life).
    static TweenHandle Delay(Object* target, float seconds, std::function<void()> callback);
    // Ends every tween of the target.
    static int Kill(Object* target, bool complete = false);
};

}  // namespace engine

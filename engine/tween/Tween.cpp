/*
 * Builds tweens and hands them to the runner of the target's world, or of the current world when
 * there is no target. The factory functions fill a slot with the target, the way to reach the
 * value, the end value and the duration. The returned handle looks its slot up by number and
 * generation on each use, so once the tween is gone its setters do nothing. Calls can be chained
 * either way.
 */
#include "engine/tween/Tween.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenRunner.h"

namespace engine {

namespace {

// Yields null for a handle without a world, which lets callers skip their work with one test.
TweenRunner::Slot* Live(World* w, uint32_t slot, uint32_t gen) {
    return w ? w->tweens().Get(slot, gen) : nullptr;
}

World& WorldOf(Object* target) {
    return target ? target->world() : World::Current();
}

// A destroyed target is freed at the end of the frame and nothing would kill
// a tween started on it now (an OnDisable fading out its own object, say).
bool Gone(const Object* target) {
    return target && target->IsDestroyed();
}

}  // namespace

TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (auto* s = Live(_world, _slot, _generation)) s->delay = seconds;
    return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto* s = Live(_world, _slot, _generation)) s->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetUpdate(bool unscaled) {
    if (auto* s = Live(_world, _slot, _generation)) s->unscaled = unscaled;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (auto* s = Live(_world, _slot, _generation)) s->cold->onComplete = std::move(callback);
    return *this;
}

void TweenHandle::Kill(bool complete) {
    // Looked up first because _world may be null.
    if (Live(_world, _slot, _generation)) _world->tweens().Kill(_slot, _generation, complete);
}

bool TweenHandle::IsActive() const {
    return Live(_world, _slot, _generation) != nullptr;
}

// Getter and setter may be empty, as Delay passes them. A null target is allowed and ties the
// tween to no object.
TweenHandle Tween::Float(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                         float to, float duration) {
    if (Gone(target)) return {};
    World& w = WorldOf(target);
    TweenRunner::Slot s;
    // The slot gets both the shared handle and the raw pointer, the latter as its key.
    s.cold->target = target ? target->handle() : nullptr;
    s.targetKey = target;
    s.cold->getF = std::move(getter);
    s.cold->setF = std::move(setter);
    s.toF = to;
    s.duration = duration;
    return w.tweens().Add(&w, std::move(s));
}

TweenHandle Tween::Vector(Object* target, std::function<Vec3()> getter, std::function<void(Vec3)> setter,
                          Vec3 to, float duration) {
    if (Gone(target)) return {};
    World& w = WorldOf(target);
    TweenRunner::Slot s;
    // Tells the runner to use getV, setV and toV in place of the float members.
    s.vector = true;
    s.cold->target = target ? target->handle() : nullptr;
    s.targetKey = target;
    s.cold->getV = std::move(getter);
    s.cold->setV = std::move(setter);
    s.cold->toV = to;
    s.duration = duration;
    return w.tweens().Add(&w, std::move(s));
}

// The lambdas capture the raw pointer, so the target must still exist whenever they are called.
TweenHandle Tween::Scale(GameObject* target, Vec3 to, float duration) {
    if (!target) throw NullReferenceError("Tween::Scale target");
    return Vector(
        target, [target] { return target->transform.localScale; },
        [target](Vec3 v) { target->transform.localScale = v; }, to, duration);
}

TweenHandle Tween::LocalMoveX(GameObject* target, float to, float duration) {
    if (!target) throw NullReferenceError("Tween::LocalMoveX target");
    // Goes through a plain pointer to the coordinate, so no getter or setter is needed.
    return Field(target, &target->transform.localPosition.x, to, duration);
}

// The field is kept as a raw pointer and must live as long as the tween, which holds for a member
// of the target. Null is checked first, since Gone lets a null target pass.
TweenHandle Tween::Field(Object* target, float* field, float to, float duration) {
    if (!target || !field) throw NullReferenceError("Tween::Field target");
    if (Gone(target)) return {};
    World& w = target->world();
    TweenRunner::Slot s;
    s.cold->target = target->handle();
    s.targetKey = target;
    s.field = field;
    s.toF = to;
    s.duration = duration;
    return w.tweens().Add(&w, std::move(s));
}

TweenHandle Tween::LocalMove(GameObject* target, Vec3 to, float duration) {
    if (!target) throw NullReferenceError("Tween::LocalMove target");
    return Vector(
        target, [target] { return target->transform.localPosition; },
        [target](Vec3 v) { target->transform.localPosition = v; }, to, duration);
}

// A tween that changes nothing: Delay(obj, 2, f) has duration 0, delay 2 and f as its completion
// callback. If the target is already destroyed, Float returns an empty handle and the callback is
// dropped.
TweenHandle Tween::Delay(Object* target, float seconds, std::function<void()> callback) {
    TweenHandle h = Float(target, nullptr, nullptr, 0, 0);
    h.SetDelay(seconds).OnComplete(std::move(callback));
    return h;
}

int Tween::Kill(Object* target, bool complete) {
    // Null kills nothing, not even tweens that were started without a target.
    if (!target) return 0;
    return target->world().tweens().KillTarget(target, complete);
}

}  // namespace engine

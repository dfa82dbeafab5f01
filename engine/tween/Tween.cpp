#include "engine/tween/Tween.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenRunner.h"

namespace engine {

float ApplyEase(Ease ease, float t) {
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

namespace {

TweenRunner::Slot* Live(World* w, uint32_t slot, uint32_t gen) {
    return w ? w->tweens().Get(slot, gen) : nullptr;
}

World& WorldOf(Object* target) {
    return target ? target->world() : World::Current();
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
    if (auto* s = Live(_world, _slot, _generation)) s->onComplete = std::move(callback);
    return *this;
}

void TweenHandle::Kill(bool complete) {
    if (Live(_world, _slot, _generation)) _world->tweens().Kill(_slot, _generation, complete);
}

bool TweenHandle::IsActive() const {
    return Live(_world, _slot, _generation) != nullptr;
}

TweenHandle Tween::Float(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                         float to, float duration) {
    World& w = WorldOf(target);
    TweenRunner::Slot s;
    s.target = target ? target->handle() : nullptr;
    s.targetKey = target;
    s.getF = std::move(getter);
    s.setF = std::move(setter);
    s.toF = to;
    s.duration = duration;
    return w.tweens().Add(&w, std::move(s));
}

TweenHandle Tween::Vector(Object* target, std::function<Vec3()> getter, std::function<void(Vec3)> setter,
                          Vec3 to, float duration) {
    World& w = WorldOf(target);
    TweenRunner::Slot s;
    s.vector = true;
    s.target = target ? target->handle() : nullptr;
    s.targetKey = target;
    s.getV = std::move(getter);
    s.setV = std::move(setter);
    s.toV = to;
    s.duration = duration;
    return w.tweens().Add(&w, std::move(s));
}

TweenHandle Tween::Scale(GameObject* target, Vec3 to, float duration) {
    if (!target) throw NullReferenceError("Tween::Scale target");
    return Vector(
        target, [target] { return target->transform.localScale; },
        [target](Vec3 v) { target->transform.localScale = v; }, to, duration);
}

TweenHandle Tween::LocalMoveX(GameObject* target, float to, float duration) {
    if (!target) throw NullReferenceError("Tween::LocalMoveX target");
    return Float(
        target, [target] { return target->transform.localPosition.x; },
        [target](float x) { target->transform.localPosition.x = x; }, to, duration);
}

TweenHandle Tween::LocalMove(GameObject* target, Vec3 to, float duration) {
    if (!target) throw NullReferenceError("Tween::LocalMove target");
    return Vector(
        target, [target] { return target->transform.localPosition; },
        [target](Vec3 v) { target->transform.localPosition = v; }, to, duration);
}

TweenHandle Tween::Delay(Object* target, float seconds, std::function<void()> callback) {
    TweenHandle h = Float(target, nullptr, nullptr, 0, 0);
    h.SetDelay(seconds).OnComplete(std::move(callback));
    return h;
}

int Tween::Kill(Object* target, bool complete) {
    if (!target) return 0;
    return target->world().tweens().KillTarget(target, complete);
}

}  // namespace engine

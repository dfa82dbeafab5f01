#include "engine/tween/TweenRunner.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

template <class F>
bool TweenRunner::CallOut(const char* where, F&& fn) {
    ++_callDepth;
    bool ok = World::Guard(where, fn);
    --_callDepth;
    return ok;
}

void TweenRunner::ReleaseRetired() {
    if (_callDepth > 0 || _stepping || _retired.empty()) return;
    // Freeing runs the captures' destructors, which may reach back in here.
    std::vector<std::unique_ptr<Cold>> retired;
    retired.swap(_retired);
}

TweenHandle TweenRunner::Add(World* world, Slot slot) {
    uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        _slots.emplace_back();
        index = static_cast<uint32_t>(_slots.size() - 1);
    }
    uint32_t gen = _slots[index].generation;
    slot.generation = gen;
    slot.live = true;
    slot.bornPass = _stepping ? _pass : 0;
    _slots[index] = std::move(slot);
    _order.push_back(index);
    ++_live;
    return TweenHandle(world, index, gen);
}

TweenRunner::Slot* TweenRunner::Get(uint32_t slot, uint32_t generation) {
    if (slot >= _slots.size()) return nullptr;
    Slot& s = _slots[slot];
    return s.live && s.generation == generation ? &s : nullptr;
}

void TweenRunner::Finish(uint32_t index, bool runCallback) {
    Slot& s = _slots[index];
    if (!s.live) return;
    std::unique_ptr<Cold> cold = std::move(s.cold);
    s.live = false;
    s.field = nullptr;
    if (++s.generation == 0) s.generation = 1;
    _ended.push_back(index);
    --_live;
    std::function<void()> cb = runCallback ? std::move(cold->onComplete) : nullptr;
    if (_callDepth > 0 || _stepping)
        _retired.push_back(std::move(cold));  // one of its callables may be running now
    else
        cold.reset();
    if (cb) CallOut("tween completion", cb);
}

void TweenRunner::Kill(uint32_t slot, uint32_t generation, bool complete) {
    Slot* s = Get(slot, generation);
    if (!s) return;
    if (!complete) {
        Finish(slot, false);
        ReleaseRetired();
        return;
    }
    // Ended before the end value is set, so a setter or completion that kills
    // it again finds it gone; its callables stay retired until we are done.
    const bool vector = s->vector;
    float* const field = s->field;
    const float toF = s->toF;
    Cold* c = s->cold.get();
    ++_callDepth;
    Finish(slot, false);
    if (vector) {
        if (c->setV) CallOut("tween", [c] { c->setV(c->toV); });
    } else if (field) {
        *field = toF;
    } else if (c->setF) {
        CallOut("tween", [c, toF] { c->setF(toF); });
    }
    std::function<void()> cb = std::move(c->onComplete);
    --_callDepth;
    if (cb) CallOut("tween completion", cb);
    ReleaseRetired();
}

int TweenRunner::KillTarget(Object* target, bool complete) {
    if (_live == 0) return 0;
    int n = 0;
    // Tweens that completions start meanwhile are left alone (and the list may grow).
    const size_t count = _order.size();
    for (size_t k = 0; k < count; ++k) {
        uint32_t i = _order[k];
        if (_slots[i].live && _slots[i].targetKey == target) {
            Kill(i, _slots[i].generation, complete);
            ++n;
        }
    }
    return n;
}

void TweenRunner::Clear() {
    std::vector<Slot> slots = std::move(_slots);
    std::vector<std::unique_ptr<Cold>> retired = std::move(_retired);
    _slots.clear();
    _retired.clear();
    _order.clear();
    _free.clear();
    _ended.clear();
    _live = 0;
    slots.clear();
    retired.clear();
}

void TweenRunner::Step(double scaledDelta, double unscaledDelta) {
    ++_pass;
    _stepping = true;
    size_t count = _order.size();
    for (size_t k = 0; k < count; ++k) {
        uint32_t i = _order[k];
        Slot* s = &_slots[i];
        if (!s->live || s->bornPass == _pass) continue;
        s->elapsed += static_cast<float>(s->unscaled ? unscaledDelta : scaledDelta);
        if (s->elapsed < s->delay) continue;
        const uint32_t gen = s->generation;
        if (!s->started) {
            s->started = true;
            if (s->field) {
                s->fromF = *s->field;
            } else {
                // Game code: a getter that throws ends its tween (it has no start value).
                Cold* c = s->cold.get();
                float from = 0;
                bool ok = true;
                if (s->vector) {
                    if (c->getV) ok = CallOut("tween start value", [c] { c->fromV = c->getV(); });
                } else if (c->getF) {
                    ok = CallOut("tween start value", [c, &from] { from = c->getF(); });
                }
                s = &_slots[i];  // the getter may have started tweens (slots moved) or killed this one
                if (!s->live || s->generation != gen) continue;
                if (!ok) {
                    Finish(i, false);
                    continue;
                }
                if (!s->vector) s->fromF = from;
            }
        }
        float t = s->duration <= 0 ? 1.0f : std::min(1.0f, (s->elapsed - s->delay) / s->duration);
        float e = ApplyEase(s->ease, t);
        if (s->field) {
            *s->field = t >= 1 ? s->toF : Lerp(s->fromF, s->toF, e);
            if (t >= 1) Finish(i, true);
            continue;
        }
        Cold* c = s->cold.get();  // stays allocated while the setter runs, even if it kills this tween
        if (s->vector) {
            Vec3 v = t >= 1 ? c->toV : Lerp(c->fromV, c->toV, e);
            if (c->setV) CallOut("tween", [c, v] { c->setV(v); });
        } else {
            float v = t >= 1 ? s->toF : Lerp(s->fromF, s->toF, e);
            if (c->setF) CallOut("tween", [c, v] { c->setF(v); });
        }
        s = &_slots[i];
        if (t >= 1 && s->live && s->generation == gen) Finish(i, true);
    }
    _stepping = false;
    // Compact the order list once no longer being walked; only then may
    // the ended slots be used again.
    if (!_ended.empty()) {
        _order.erase(
            std::remove_if(_order.begin(), _order.end(), [this](uint32_t i) { return !_slots[i].live; }),
            _order.end());
        _free.insert(_free.end(), _ended.begin(), _ended.end());
        _ended.clear();
    }
    ReleaseRetired();
}

}  // namespace engine

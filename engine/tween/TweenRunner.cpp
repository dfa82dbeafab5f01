#include "engine/tween/TweenRunner.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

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
    std::function<void()> cb = runCallback ? std::move(s.cold->onComplete) : nullptr;
    s.live = false;
    s.setF = nullptr;
    s.field = nullptr;
    s.cold = std::make_unique<Cold>();
    if (++s.generation == 0) s.generation = 1;
    _free.push_back(index);
    --_live;
    if (cb) World::Guard("tween completion", cb);
}

void TweenRunner::Kill(uint32_t slot, uint32_t generation, bool complete) {
    Slot* s = Get(slot, generation);
    if (!s) return;
    if (complete) {
        if (s->vector) {
            if (s->cold->setV) World::Guard("tween", [&] { s->cold->setV(s->cold->toV); });
        } else if (s->field) {
            *s->field = s->toF;
        } else if (s->setF) {
            World::Guard("tween", [&] { s->setF(s->toF); });
        }
    }
    Finish(slot, complete);
}

int TweenRunner::KillTarget(Object* target, bool complete) {
    int n = 0;
    for (uint32_t i : std::vector<uint32_t>(_order)) {
        if (i < _slots.size() && _slots[i].live && _slots[i].targetKey == target) {
            Kill(i, _slots[i].generation, complete);
            ++n;
        }
    }
    return n;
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
        uint32_t gen = s->generation;
        if (!s->started) {
            s->started = true;
            // Game code: a getter that throws ends its tween (it has no start value).
            bool ok = World::Guard("tween start value", [&] {
                if (s->vector) {
                    if (s->cold->getV) s->cold->fromV = s->cold->getV();
                } else if (s->field) {
                    s->fromF = *s->field;
                } else if (s->cold->getF) {
                    s->fromF = s->cold->getF();
                }
            });
            s = &_slots[i];
            if (!s->live || s->generation != gen) continue;
            if (!ok) {
                Finish(i, false);
                continue;
            }
        }
        float t = s->duration <= 0 ? 1.0f : std::min(1.0f, (s->elapsed - s->delay) / s->duration);
        float e = ApplyEase(s->ease, t);
        if (s->field) {
            *s->field = t >= 1 ? s->toF : Lerp(s->fromF, s->toF, e);
            if (t >= 1) Finish(i, true);
            continue;
        }
        if (s->vector) {
            Cold& c = *s->cold;
            Vec3 v = t >= 1 ? c.toV : Lerp(c.fromV, c.toV, e);
            if (c.setV) World::Guard("tween", [&] { c.setV(v); });
        } else {
            float v = t >= 1 ? s->toF : Lerp(s->fromF, s->toF, e);
            if (s->setF) World::Guard("tween", [&] { s->setF(v); });
        }
        // The setter may have killed or replaced this tween; slots may have moved.
        s = &_slots[i];
        if (t >= 1 && s->live && s->generation == gen) Finish(i, true);
    }
    _stepping = false;
    // Compact the order list once no longer being walked.
    _order.erase(std::remove_if(_order.begin(), _order.end(), [this](uint32_t i) { return !_slots[i].live; }),
                 _order.end());
    // A slot freed and reused within the pass appears once per use; drop duplicates.
    if (_order.size() != _live) {
        std::vector<uint32_t> seen;
        seen.reserve(_order.size());
        std::vector<bool> mark(_slots.size(), false);
        for (uint32_t i : _order)
            if (!mark[i]) {
                mark[i] = true;
                seen.push_back(i);
            }
        _order.swap(seen);
    }
}

}  // namespace engine

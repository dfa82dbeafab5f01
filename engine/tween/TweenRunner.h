// Steps the tweens of one world. Slots are reused; a handle's generation
// tells a live tween from an ended one.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {

class TweenRunner {
  public:
    struct Slot {
        uint32_t generation = 1;
        bool live = false;
        bool started = false;
        bool unscaled = false;
        bool vector = false;
        std::shared_ptr<HandleBlock> target;
        Object* targetKey = nullptr;
        std::function<float()> getF;
        std::function<void(float)> setF;
        std::function<Vec3()> getV;
        std::function<void(Vec3)> setV;
        float fromF = 0, toF = 0;
        Vec3 fromV, toV;
        float duration = 0, delay = 0, elapsed = 0;
        Ease ease = Ease::OutQuad;
        uint64_t bornPass = 0;  // the Step pass during which it was created, if any
        std::function<void()> onComplete;
    };

    TweenHandle Add(World* world, Slot slot);
    Slot* Get(uint32_t slot, uint32_t generation);
    void Kill(uint32_t slot, uint32_t generation, bool complete);
    int KillTarget(Object* target, bool complete);
    void Step(double scaledDelta, double unscaledDelta);
    size_t ActiveCount() const { return _live; }

  private:
    void Finish(uint32_t index, bool runCallback);
    std::vector<Slot> _slots;
    std::vector<uint32_t> _free;
    std::vector<uint32_t> _order;  // live slots in creation order
    size_t _live = 0;
    uint64_t _pass = 0;
    bool _stepping = false;
};

}  // namespace engine

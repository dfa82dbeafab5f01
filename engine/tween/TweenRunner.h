// Steps the tweens of one world. Slots are reused; a handle's generation
// tells a live tween from an ended one. The world kills a target's tweens when
// it destroys the target, so a step never has to test target liveness.
//
// Getters, setters and completions are game code that may kill any tween
// (their own included) or start new ones while they run. So the callables
// live behind `cold`, which does not move when the slot array grows, and an
// ended tween's `cold` is only retired while game code runs, freed once the
// step or the outermost kill is over.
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
    // What a frame step touches sits in the slot; the rest is behind `cold`,
    // so thousands of running tweens stay within a few cache lines each.
    struct Cold {
        std::function<float()> getF;
        std::function<void(float)> setF;
        std::function<Vec3()> getV;
        std::function<void(Vec3)> setV;
        Vec3 fromV, toV;
        std::function<void()> onComplete;
        std::shared_ptr<HandleBlock> target;
    };
    struct Slot {
        bool live = false;
        bool started = false;
        bool unscaled = false;
        bool vector = false;
        Ease ease = Ease::OutQuad;
        float duration = 0, delay = 0, elapsed = 0;
        float fromF = 0, toF = 0;
        uint32_t generation = 1;
        uint64_t bornPass = 0;   // the Step pass during which it was created, if any
        float* field = nullptr;  // written directly when the tween drives a plain float
        Object* targetKey = nullptr;
        std::unique_ptr<Cold> cold = std::make_unique<Cold>();
    };

    TweenHandle Add(World* world, Slot slot);
    Slot* Get(uint32_t slot, uint32_t generation);
    void Kill(uint32_t slot, uint32_t generation, bool complete);
    int KillTarget(Object* target, bool complete);
    void Step(double scaledDelta, double unscaledDelta);
    // Ends every tween without setting values or calling back (world teardown).
    void Clear();
    size_t ActiveCount() const { return _live; }

  private:
    // Frees the slot; the callables move to `_retired` while game code may still be running one.
    void Finish(uint32_t index, bool runCallback);
    // Runs game code of a tween inside the error boundary; false if it threw.
    template <class F>
    bool CallOut(const char* where, F&& fn);
    void ReleaseRetired();
    std::vector<Slot> _slots;
    std::vector<std::unique_ptr<Cold>> _retired;
    int _callDepth = 0;
    std::vector<uint32_t> _free;
    // Ended, but still named in _order until the next step compacts it: a
    // slot reused before that would be named twice and stepped twice a pass.
    std::vector<uint32_t> _ended;
    std::vector<uint32_t> _order;  // live slots in creation order
    size_t _live = 0;
    uint64_t _pass = 0;
    bool _stepping = false;
};

}  // namespace engine

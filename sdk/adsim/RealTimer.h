// One-shot calls on a world's real-time clock (unscaledTime), run on the main
// thread in the PostUpdate phase, before the frame drains posted work. Ad
// loads, initialisation and the rewarded countdown use it: an ad is not
// slowed down by the game's time scale, it goes on while a full-screen ad
// suspends the game (the SDK's own work; what it raises for the game is
// posted and waits), and tests step it by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class World;
}

namespace sdk::adsim {

// Cancels its call when reset or destroyed (a view or ad that goes away takes
// its pending timers with it).
class TimerHandle {
  public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<bool> alive) : _alive(std::move(alive)) {}
    TimerHandle(TimerHandle&&) = default;
    TimerHandle& operator=(TimerHandle&& o) noexcept {
        Cancel();
        _alive = std::move(o._alive);
        return *this;
    }
    ~TimerHandle() { Cancel(); }
    void Cancel() {
        if (_alive) *_alive = false;
        _alive.reset();
    }
    bool pending() const { return _alive && *_alive; }
    // Lets the call run even after this handle goes.
    void Detach() { _alive.reset(); }

  private:
    std::shared_ptr<bool> _alive;
};

class RealTimer {
  public:
    static RealTimer& Of(engine::World& world);
    // Calls fn once `seconds` of real time from now (at the earliest next frame).
    TimerHandle After(engine::World& world, double seconds, std::function<void()> fn);
    void Run(engine::World& world);

  private:
    struct Entry {
        double due;
        uint64_t seq;
        std::shared_ptr<bool> alive;
        std::function<void()> fn;
    };
    std::vector<Entry> _entries;
    uint64_t _seq = 0;
};

}  // namespace sdk::adsim

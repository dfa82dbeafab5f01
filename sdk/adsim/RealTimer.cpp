/*
 * Keeps one-shot calls per world and runs those that have come due on the unscaled clock. After
 * queues an entry with its due time and a sequence number; Run first takes the due entries out of
 * the list, then calls them in order.
 */
#include "sdk/adsim/RealTimer.h"

#include <algorithm>

#include "engine/core/World.h"

namespace sdk::adsim {

RealTimer& RealTimer::Of(engine::World& world) {
    return world.Service<RealTimer>();
}

TimerHandle RealTimer::After(engine::World& world, double seconds, std::function<void()> fn) {
    auto alive = std::make_shared<bool>(true);
    // The negated test also turns NaN into 0; a NaN due time would never come due.
    if (!(seconds >= 0)) seconds = 0;
    _entries.push_back({world.clock().unscaledTime + seconds, _seq++, alive, std::move(fn)});
    return TimerHandle(alive);
}

void RealTimer::Run(engine::World& world) {
    // The small slack lets a time that misses by rounding fire in this frame.
    const double now = world.clock().unscaledTime + 1e-9;
    // Moved out first because a callback may call After, which can reallocate _entries during the
    // loop. The flag is checked again before each call, so one callback can still cancel a later
    // one.
    std::vector<Entry> due;
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (!*it->alive) {
            it = _entries.erase(it);
        } else if (it->due <= now) {
            due.push_back(std::move(*it));
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
    // Equal due times run in the order they were added.
    std::sort(due.begin(), due.end(),
              [](const Entry& a, const Entry& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    // Calls added while these run wait for the next frame.
    for (Entry& e : due)
        if (*e.alive) engine::World::Guard("ad stand-in timer", e.fn);
}

}  // namespace sdk::adsim

/*
 * Wraps each handler in the world's guard, then posts it to the queue, or calls it before
 * returning when main-thread delivery is off or there is no queue.
 */
#include "sdk/adsim/EventRelay.h"

#include "engine/core/MainThreadQueue.h"
#include "engine/core/World.h"

namespace sdk::adsim {

void EventRelay::Raise(std::function<void()> fn) {
    if (!fn) return;
    auto guarded = [fn = std::move(fn)] { engine::World::Guard("ad SDK event", fn); };
    if (_mainThread && _queue) {
        _queue->Post(std::move(guarded));
        return;
    }
    guarded();
}

}  // namespace sdk::adsim

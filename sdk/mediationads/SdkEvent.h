// A class-wide SDK event list on the engine's Signal. Handlers run in the
// order they were added. A handler added with an owner is skipped (and
// dropped) once the owner is destroyed, so a component that registered and
// went away is never called. A raise reaches the handlers it had when it
// began: handlers added or removed while it runs change only later raises.
// Each handler runs in the engine's error boundary, as an SDK event of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/core/World.h"

namespace sdk::mediationads {

template <class... Args>
class SdkEvent {
  public:
    using Handler = std::function<void(const Args&...)>;
    using HandlerId = uint64_t;

    explicit SdkEvent(std::string name = "SdkEvent") : _name(std::move(name)) {}

    HandlerId Add(Handler handler) { return _handlers.Connect(std::move(handler)); }
    HandlerId Add(engine::Object* owner, Handler handler) {
        return _handlers.Connect(owner, std::move(handler));
    }
    void Remove(HandlerId id) { _handlers.Disconnect(id); }
    void Clear() { _handlers.Clear(); }
    // Live handlers.
    size_t Count() const { return _handlers.Count(); }

    void Raise(const Args&... args) {
        _handlers.EmitThrough([&](const typename engine::Signal<const Args&...>::Slot& s) {
            engine::World::Guard(_name, [&] { s.fn(args...); });
        });
    }

  private:
    std::string _name;
    engine::Signal<const Args&...> _handlers;
};

}  // namespace sdk::mediationads

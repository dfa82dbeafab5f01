// A class-wide SDK event list. Handlers run in the order they were added.
// A handler added with an owner is skipped (and dropped) once the owner is
// destroyed, so a component that registered and went away is never called.
// Raise walks a copy of the list taken when it begins: handlers added or
// removed while it runs change only later raises. Each handler runs in the
// engine's error boundary, as an SDK event of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace sdk::mediationads {

template <class... Args>
class SdkEvent {
  public:
    using Handler = std::function<void(const Args&...)>;
    using HandlerId = uint64_t;

    explicit SdkEvent(std::string name = "SdkEvent") : _name(std::move(name)) {}

    HandlerId Add(Handler handler) { return Add(nullptr, std::move(handler)); }
    HandlerId Add(engine::Object* owner, Handler handler) {
        HandlerId id = _nextId++;
        _handlers.push_back({id, owner != nullptr, owner ? owner->handle() : nullptr, std::move(handler)});
        return id;
    }
    void Remove(HandlerId id) {
        std::erase_if(_handlers, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { _handlers.clear(); }
    // Live handlers.
    size_t Count() const {
        size_t n = 0;
        for (const auto& e : _handlers)
            if (Alive(e)) ++n;
        return n;
    }

    void Raise(const Args&... args) {
        std::erase_if(_handlers, [](const Entry& e) { return !Alive(e); });
        auto snapshot = _handlers;
        for (const auto& e : snapshot) {
            if (!Alive(e)) continue;
            engine::World::Guard(_name, [&] { e.handler(args...); });
        }
    }

  private:
    struct Entry {
        HandlerId id;
        bool owned;
        std::shared_ptr<engine::HandleBlock> owner;
        Handler handler;
    };
    static bool Alive(const Entry& e) { return !e.owned || (e.owner && e.owner->ptr); }

    std::string _name;
    std::vector<Entry> _handlers;
    HandlerId _nextId = 1;
};

}  // namespace sdk::mediationads

// A list of handlers that an emit calls in the order they were connected:
// the one listener type behind authored events, widget events, SDK events
// and the services' notifications.
//
// Invariants:
// - An emit reaches exactly the connections it had when it began. One made
//   while it runs waits for the next emit; one ended while it runs is still
//   reached by the emits already under way and by no later one. So a handler
//   may connect or disconnect anything, itself included.
// - An emit copies nothing: entries are only marked while an emit runs and
//   erased when the outermost one is over, and each handler sits on the heap,
//   so neither a connection made during the emit nor its end moves or frees a
//   handler that is running.
// - A connection with an owner ends with it: once the owner is destroyed its
//   handler is skipped, and the entry is dropped.
// - Errors: Emit lets an exception through (the rest of that emit does not
//   run); EmitThrough hands each handler to the caller, which runs it in its
//   own error boundary.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class... Args>
class Signal {
  public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    // What a caller's boundary sees of one connection.
    struct Slot {
        Id id;
        bool authored;
        std::string label;  // names the connection in traces and error lines; may be empty
        Handler fn;
    };

    Signal() = default;
    // A copy has the same connections (as a copied list of listeners would).
    Signal(const Signal& other) { CopyFrom(other); }
    Signal& operator=(const Signal& other) {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }

    Id Connect(Handler fn, std::string label = {}) {
        return Add(nullptr, false, false, std::move(fn), std::move(label));
    }
    // Ends with `owner`; a null owner makes a connection without one.
    Id Connect(const Object* owner, Handler fn, std::string label = {}) {
        return Add(owner ? owner->handle() : nullptr, owner != nullptr, false, std::move(fn),
                   std::move(label));
    }
    // Authored wiring: ends with `target` (a null one never runs), and
    // DisconnectAll leaves it.
    Id ConnectAuthored(const Object* target, Handler fn, std::string label) {
        return Add(target ? target->handle() : nullptr, true, true, std::move(fn), std::move(label));
    }

    void Disconnect(Id id) {
        for (Entry& e : _entries)
            if (e.slot->id == id) End(e);
        CompactIfIdle();
    }
    // Ends the connections made in code; authored ones stay.
    void DisconnectAll() {
        for (Entry& e : _entries)
            if (!e.slot->authored) End(e);
        CompactIfIdle();
    }
    void Clear() {
        for (Entry& e : _entries) End(e);
        CompactIfIdle();
    }

    // Connections not ended whose owner (if any) lives.
    size_t Count() const {
        return static_cast<size_t>(
            std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return Live(e); }));
    }
    bool Empty() const { return Count() == 0; }

    // Every connection not ended, owner gone or not, in order.
    template <class F>
    void ForEach(F&& f) const {
        for (const Entry& e : _entries)
            if (e.endedAt == kOpen) f(*e.slot);
    }

    void Emit(Args... args) const {
        EmitThrough([&](const Slot& s) {
            if (s.fn) s.fn(args...);
        });
    }
    // Calls each(slot) for every connection the emit reaches.
    template <class Each>
    void EmitThrough(Each&& each) const {
        if (_entries.empty()) return;
        const uint64_t serial = ++_serial;
        const size_t end = _entries.size();  // what is connected from here on waits for the next emit
        ++_depth;
        struct Leave {
            const Signal* s;
            ~Leave() {
                if (--s->_depth == 0) s->Compact();
            }
        } leave{this};
        for (size_t i = 0; i < end; ++i) {
            const Entry& e = _entries[i];
            if (e.endedAt < serial || !OwnerLives(e)) continue;
            const Slot& slot = *e.slot;  // on the heap: stays put while the handler runs
            each(slot);
        }
    }

  private:
    static constexpr uint64_t kOpen = std::numeric_limits<uint64_t>::max();

    struct Entry {
        uint64_t endedAt = kOpen;  // the last emit serial that had begun when it ended
        bool owned = false;
        std::shared_ptr<HandleBlock> owner;
        std::unique_ptr<Slot> slot;
    };

    void CopyFrom(const Signal& other) {
        for (const Entry& e : other._entries)
            if (e.endedAt == kOpen)
                _entries.push_back({kOpen, e.owned, e.owner, std::make_unique<Slot>(*e.slot)});
        _nextId = std::max(_nextId, other._nextId);
    }
    static bool OwnerLives(const Entry& e) { return !e.owned || (e.owner && e.owner->ptr); }
    static bool Live(const Entry& e) { return e.endedAt == kOpen && OwnerLives(e); }

    Id Add(std::shared_ptr<HandleBlock> owner, bool owned, bool authored, Handler fn, std::string label) {
        const Id id = _nextId++;
        _entries.push_back({kOpen, owned, std::move(owner),
                            std::make_unique<Slot>(Slot{id, authored, std::move(label), std::move(fn)})});
        return id;
    }
    void End(Entry& e) const {
        if (e.endedAt == kOpen) e.endedAt = _serial;
    }
    void CompactIfIdle() const {
        if (_depth == 0) Compact();
    }
    void Compact() const {
        std::erase_if(_entries, [](const Entry& e) { return !Live(e); });
    }

    // An emit only marks and prunes: bookkeeping, not a change of the connections.
    mutable std::vector<Entry> _entries;
    mutable uint64_t _serial = 0;
    mutable int _depth = 0;
    Id _nextId = 1;
};

}  // namespace engine

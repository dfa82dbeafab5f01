/*
 * Holds delayed and repeating calls in reusable slots and fires them in order of due time. Insert
 * fills a slot, links it into a list of calls with the same owner and operation, and pushes a heap
 * entry that names slot and generation. Cancelling goes through those lists or a handle and frees
 * the slot at once, leaving its heap entry behind for Run to discard. Run makes each call after
 * the slot has been freed or rescheduled, so callbacks may schedule and cancel freely.
 */
#include "engine/time/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

namespace {
// Marks the end of a same-key list in either direction.
constexpr uint32_t kNone = UINT32_MAX;
constexpr double kEpsilon = 1e-9;
}  // namespace

Scheduler::Scheduler() {
    _heap.reserve(64);
    _deferred.reserve(64);
}

// The standard heap functions keep the greatest element in front, so ordering by later puts the
// earliest call there. Equal due times fall back to seq, lowest first.
bool Scheduler::Later(const HeapEntry& a, const HeapEntry& b) {
    if (a.due != b.due) return a.due > b.due;
    return a.seq > b.seq;
}

// Takes the most recently freed slot first. Without a free one the pool grows, which invalidates
// references to slots taken earlier.
uint32_t Scheduler::AllocSlot() {
    if (!_free.empty()) {
        uint32_t i = _free.back();
        _free.pop_back();
        return i;
    }
    _slots.emplace_back();
    return static_cast<uint32_t>(_slots.size() - 1);
}

void Scheduler::FreeSlot(uint32_t index) {
    Slot& s = _slots[index];
    if (!s.live) return;
    // Must come before ownerKey and op are cleared, because Unlink builds the list key from them.
    Unlink(index);
    s.live = false;
    s.owner.reset();
    s.fn = nullptr;
    s.op = nullptr;
    s.ownerKey = nullptr;
    // The new generation makes old handles and heap entries stale. Zero is skipped on wraparound:
    // UINT32_MAX becomes 1.
    if (++s.generation == 0) s.generation = 1;
    _free.push_back(index);
    --_live;
}

// Puts the slot at the head of its list, so _byKey needs to store only the newest slot. Ownerless
// calls are in no list and can be cancelled only by handle.
void Scheduler::Link(uint32_t index) {
    Slot& s = _slots[index];
    if (!s.ownerKey) return;
    Key key{s.ownerKey, s.op ? static_cast<const void*>(s.op) : nullptr};
    auto [it, inserted] = _byKey.try_emplace(key, index);
    if (!inserted) {
        uint32_t head = it->second;
        s.nextSameKey = head;
        _slots[head].prevSameKey = index;
        it->second = index;
    } else {
        auto& ops = _keysByOwner[s.ownerKey];
        // The operation may be listed already, since Unlink drops an emptied key from _byKey but
        // leaves _keysByOwner alone.
        if (std::find(ops.begin(), ops.end(), key.op) == ops.end()) ops.push_back(key.op);
    }
}

void Scheduler::Unlink(uint32_t index) {
    Slot& s = _slots[index];
    if (!s.ownerKey) return;
    Key key{s.ownerKey, s.op ? static_cast<const void*>(s.op) : nullptr};
    // A slot without a predecessor is the head, so the map must move on to the next slot or lose
    // the key.
    if (s.prevSameKey != kNone) {
        _slots[s.prevSameKey].nextSameKey = s.nextSameKey;
    } else {
        auto it = _byKey.find(key);
        if (it != _byKey.end()) {
            if (s.nextSameKey != kNone)
                it->second = s.nextSameKey;
            else
                _byKey.erase(it);
        }
    }
    if (s.nextSameKey != kNone) _slots[s.nextSameKey].prevSameKey = s.prevSameKey;
    s.nextSameKey = s.prevSameKey = kNone;
}

void Scheduler::SiftDown(size_t i) {
    const size_t n = _heap.size();
    HeapEntry moving = _heap[i];
    for (;;) {
        size_t child = 2 * i + 1;
        if (child >= n) break;
        if (child + 1 < n && Later(_heap[child], _heap[child + 1])) ++child;
        if (!Later(moving, _heap[child])) break;
        _heap[i] = _heap[child];
        i = child;
    }
    _heap[i] = moving;
}

void Scheduler::Push(uint32_t index) {
    Slot& s = _slots[index];
    _heap.push_back({s.due, _seq++, index, s.generation});
    std::push_heap(_heap.begin(), _heap.end(), Later);
}

InvokeHandle Scheduler::Insert(Object* owner, const OpDesc* op, std::function<void()> fn, double due,
                               double interval) {
    // The heap needs ordered due times: not a number would stall every call behind it.
    if (std::isnan(due)) throw ArgumentOutOfRangeError("due", "NaN");
    if (std::isnan(interval)) throw ArgumentOutOfRangeError("interval", "NaN");
    uint32_t i = AllocSlot();
    Slot& s = _slots[i];
    s.live = true;
    s.owner = owner ? owner->handle() : nullptr;
    s.ownerKey = owner;
    s.op = op;
    s.fn = std::move(fn);
    s.due = due;
    s.interval = interval;
    s.nextSameKey = s.prevSameKey = kNone;
    ++_live;
    // Needs owner and op to be set already, as they form the key.
    Link(i);
    Push(i);
    return {i, s.generation};
}

InvokeHandle Scheduler::Schedule(Component* owner, const OpDesc* op, double due, double interval) {
    return Insert(owner, op, nullptr, due, interval);
}

InvokeHandle Scheduler::Schedule(Object* owner, std::function<void()> fn, double due, double interval) {
    return Insert(owner, nullptr, std::move(fn), due, interval);
}

bool Scheduler::Cancel(InvokeHandle h) {
    if (h.slot >= _slots.size()) return false;
    Slot& s = _slots[h.slot];
    if (!s.live || s.generation != h.generation) return false;
    FreeSlot(h.slot);
    return true;
}

void Scheduler::Cancel(Object* owner, const OpDesc* op) {
    auto it = _byKey.find(Key{owner, op});
    if (it == _byKey.end()) return;
    uint32_t i = it->second;
    while (i != kNone) {
        // Read first, because FreeSlot resets the links.
        uint32_t next = _slots[i].nextSameKey;
        FreeSlot(i);
        i = next;
    }
}

void Scheduler::CancelAll(Object* owner) {
    auto it = _keysByOwner.find(owner);
    if (it == _keysByOwner.end()) return;
    // The operation list is taken out of the map before slots are freed. It may name operations
    // with no calls left, which the lookup below skips.
    std::vector<const void*> ops = std::move(it->second);
    _keysByOwner.erase(it);
    for (const void* op : ops) {
        auto k = _byKey.find(Key{owner, op});
        if (k == _byKey.end()) continue;
        uint32_t i = k->second;
        while (i != kNone) {
            uint32_t next = _slots[i].nextSameKey;
            FreeSlot(i);
            i = next;
        }
    }
}

bool Scheduler::IsScheduled(Object* owner, const OpDesc* op) const {
    return _byKey.find(Key{owner, op}) != _byKey.end();
}

void Scheduler::Clear() {
    // Members are reset before the callbacks are destroyed, so a destructor that calls back in
    // meets an empty scheduler. _seq keeps counting.
    std::vector<Slot> slots = std::move(_slots);
    _slots.clear();
    _free.clear();
    _heap.clear();
    _deferred.clear();
    _byKey.clear();
    _keysByOwner.clear();
    _live = 0;
    slots.clear();  // callbacks' captures are destroyed here and may call back in
}

void Scheduler::Run(double now) {
    const uint64_t limit = _seq;  // entries pushed during this pass wait for the next one
    while (!_heap.empty() && _heap.front().due <= now + kEpsilon) {
        std::pop_heap(_heap.begin(), _heap.end(), Later);
        HeapEntry e = _heap.back();
        _heap.pop_back();
        // Set aside instead of pushed back, since a due entry would return to the front and keep
        // this loop going forever.
        if (e.seq >= limit) {
            _deferred.push_back(e);
            continue;
        }
        Slot& s = _slots[e.slot];
        if (!s.live || s.generation != e.generation) continue;  // cancelled
        if (s.ownerKey && (!s.owner || !s.owner->ptr)) {        // owner died
            FreeSlot(e.slot);
            continue;
        }
        // Everything the call needs is copied out, because the callback may grow _slots and leave
        // s dangling. A one-time function can be moved; a repeating one must stay in its slot.
        Object* owner = s.ownerKey;
        const OpDesc* op = s.op;
        std::function<void()> fn = s.interval < 0 ? std::move(s.fn) : s.fn;
        if (s.interval < 0) {
            // Freed before the call, so the callback no longer finds itself scheduled and can
            // schedule itself anew.
            FreeSlot(e.slot);
        } else {
            // One call per pass; a long frame does not fire a burst of catch-up calls.
            s.due += s.interval;
            // With due 1, interval 0.5 and now 3, the next due time would be 1.5, already past, so
            // it becomes 3.5. Interval 0 gives now itself, which fires again in the next pass.
            if (s.due <= now) s.due = now + s.interval;
            Push(e.slot);
        }
        if (op) {
            auto* c = static_cast<Component*>(owner);
            World::GuardLazy([op] { return op->FullName() + " (delayed call)"; },
                             [&] { op->call(*c, nullptr); });
        } else if (fn) {
            World::Guard("delayed call", fn);
        }
    }
    // The entries keep their old seq, so ties still fire in scheduling order next time.
    for (const HeapEntry& e : _deferred) {
        _heap.push_back(e);
        std::push_heap(_heap.begin(), _heap.end(), Later);
    }
    _deferred.clear();
}

}  // namespace engine

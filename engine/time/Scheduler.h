// Delayed calls on scaled game time, by owner and operation name.
//
// Invariants: entries live in a slot pool reached through a binary heap of
// (due, sequence, slot, generation), so scheduling and firing cost
// O(log n) and a steady frame allocates nothing. Cancelling bumps the slot's
// generation; the stale heap entry is skipped when it surfaces. A call
// scheduled while calls are being fired never fires in the same pass, even
// when already due. Ties fire in scheduling order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;
struct OpDesc;

struct InvokeHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;  // 0 never names a live entry
};

class Scheduler {
  public:
    Scheduler();
    // Operation calls by registered name; interval < 0 means once.
    InvokeHandle Schedule(Component* owner, const OpDesc* op, double due, double interval);
    // Plain callbacks (engine internals, tests), owned by `owner` if given.
    InvokeHandle Schedule(Object* owner, std::function<void()> fn, double due, double interval = -1);

    bool Cancel(InvokeHandle handle);  // stale handles are harmless
    void Cancel(Object* owner, const OpDesc* op);
    void CancelAll(Object* owner);
    bool IsScheduled(Object* owner, const OpDesc* op) const;
    size_t PendingCount() const { return _live; }
    // Drops every call without running it (world teardown).
    void Clear();

    // Fires everything due at `now` (scaled seconds).
    void Run(double now);

  private:
    struct Slot {
        uint32_t generation = 1;
        bool live = false;
        std::shared_ptr<HandleBlock> owner;  // empty for ownerless calls
        Object* ownerKey = nullptr;
        const OpDesc* op = nullptr;
        std::function<void()> fn;
        double due = 0;
        double interval = -1;
        uint32_t nextSameKey = UINT32_MAX;  // intrusive list per (owner, op)
        uint32_t prevSameKey = UINT32_MAX;
    };
    struct HeapEntry {
        double due;
        uint64_t seq;
        uint32_t slot;
        uint32_t generation;
    };
    struct Key {
        Object* owner;
        const void* op;
        bool operator==(const Key& o) const { return owner == o.owner && op == o.op; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.owner) * 31 + std::hash<const void*>()(k.op);
        }
    };

    InvokeHandle Insert(Object* owner, const OpDesc* op, std::function<void()> fn, double due,
                        double interval);
    uint32_t AllocSlot();
    void FreeSlot(uint32_t index);
    void Link(uint32_t index);
    void Unlink(uint32_t index);
    void Push(uint32_t index);
    void SiftDown(size_t i);
    static bool Later(const HeapEntry& a, const HeapEntry& b);

    std::vector<Slot> _slots;
    std::vector<uint32_t> _free;
    std::vector<HeapEntry> _heap;
    std::vector<HeapEntry> _deferred;
    std::unordered_map<Key, uint32_t, KeyHash> _byKey;                   // head slot
    std::unordered_map<Object*, std::vector<const void*>> _keysByOwner;  // ops used by an owner
    uint64_t _seq = 0;
    size_t _live = 0;
};

}  // namespace engine

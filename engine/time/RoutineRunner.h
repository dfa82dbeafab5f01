// Drives the routines of one world. A routine belongs to the component that
// started it: it is dropped (its frame destroyed) when that component is
// destroyed or its object is no longer active in the hierarchy. A routine
// resumes at most once per frame, and never in the frame it suspended.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/time/Routine.h"

namespace engine {

class RoutineRunner {
  public:
    RoutineHandle Start(Component* owner, Routine routine, int64_t frame);
    void Stop(RoutineHandle handle);
    void StopAll(Object* owner);
    // Drops every routine at once (world teardown); frames are destroyed, never resumed.
    void Clear();
    void Step(double scaledNow, double realNow, int64_t frame);
    size_t Count() const { return _entries.size(); }

  private:
    struct Entry {
        uint64_t id;
        std::shared_ptr<HandleBlock> owner;
        Object* ownerKey;
        Routine routine;
        int64_t lastFrame;
        bool stopped = false;
    };
    // Resumes the innermost awaited routine; false when the routine ended.
    static bool Resume(Entry& e);
    static Routine::Handle Leaf(Routine::Handle root);
    std::vector<std::unique_ptr<Entry>> _entries;
    uint64_t _nextId = 1;
};

}  // namespace engine

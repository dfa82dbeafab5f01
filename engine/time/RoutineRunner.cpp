/*
 * Keeps a list of suspended coroutines and resumes those whose wait is over. Start runs a routine
 * up to its first wait and stores it only if it is still unfinished and its owner active; Step
 * then polls the wait that the innermost awaited routine left in its promise. Stopping only marks
 * an entry, and the end of Step erases the marked ones, so a routine can stop itself without its
 * running frame being destroyed.
 */
#include "engine/time/RoutineRunner.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// Absorbs rounding in summed frame times: a wait until 1.0 is over at 0.9999995.
constexpr double kEpsilon = 1e-6;

void LogRoutineException(const std::exception_ptr& ex, Object* owner) {
    std::string where = "routine";
    if (auto* c = dynamic_cast<Component*>(owner)) where = c->TypeName() + " routine";
    try {
        std::rethrow_exception(ex);
    } catch (const std::exception& e) {
        Log::Error(std::string(e.what()) + " (in " + where + ")");
    } catch (...) {
        Log::Error("Unknown exception (in " + where + ")");
    }
}
}  // namespace

// Follows the child links down to the routine that is really suspended. A finished child is not
// entered, since its caller is the one to go on.
Routine::Handle RoutineRunner::Leaf(Routine::Handle root) {
    Routine::Handle h = root;
    while (h.promise().child && !h.promise().child.promise().done) h = h.promise().child;
    return h;
}

bool RoutineRunner::Resume(Entry& e) {
    Routine::Handle leaf = Leaf(e.routine.handle());
    // The old wait is cleared before resuming, because the routine writes its next one into the
    // promise while it runs.
    leaf.promise().waitKind = Routine::WaitKind::None;
    leaf.promise().predicate = nullptr;
    leaf.resume();
    // A leaf that ends hands control straight to its caller, so this one resume may have finished
    // the whole chain; only the root tells.
    Routine::Handle root = e.routine.handle();
    if (root.promise().done) {
        if (root.promise().exception) LogRoutineException(root.promise().exception, e.ownerKey);
        return false;
    }
    return true;
}

RoutineHandle RoutineRunner::Start(Component* owner, Routine routine, int64_t frame) {
    // Storing the current frame as lastFrame keeps Step from resuming the routine again in the
    // frame that started it.
    auto e = std::make_unique<Entry>(Entry{_nextId++, owner->handle(), owner, std::move(routine), frame});
    if (!Resume(*e)) return {};
    // Its first run may have destroyed or deactivated the owner: nothing would stop it later.
    if (owner->IsDestroyed() || !owner->gameObject()->activeInHierarchy()) return {};
    RoutineHandle h{e->id};
    _entries.push_back(std::move(e));
    return h;
}

void RoutineRunner::Stop(RoutineHandle handle) {
    for (auto& e : _entries)
        if (e->id == handle.id) e->stopped = true;
}

void RoutineRunner::StopAll(Object* owner) {
    if (_entries.empty()) return;
    for (auto& e : _entries)
        if (e->ownerKey == owner) e->stopped = true;
}

void RoutineRunner::Clear() {
    // The list is emptied before any frame is destroyed, so destructors that call back in find no
    // entries.
    std::vector<std::unique_ptr<Entry>> entries = std::move(_entries);
    _entries.clear();
    entries.clear();  // frame locals' destructors run here and may call back in
}

void RoutineRunner::Step(double scaledNow, double realNow, int64_t frame) {
    // Routines started during this pass are appended past count and wait for the next Step.
    // Entries are held by pointer, so the reference below survives growth of the vector.
    size_t count = _entries.size();
    for (size_t i = 0; i < count && i < _entries.size(); ++i) {
        Entry& e = *_entries[i];
        if (e.stopped) continue;
        auto* owner = e.owner ? static_cast<Component*>(e.owner->ptr) : nullptr;
        if (!owner || !owner->gameObject()->activeInHierarchy()) {
            e.stopped = true;
            continue;
        }
        if (e.lastFrame >= frame) continue;
        auto& p = Leaf(e.routine.handle()).promise();
        bool ready = false;
        switch (p.waitKind) {
            case Routine::WaitKind::None:
            case Routine::WaitKind::NextFrame:
                ready = true;
                break;
            case Routine::WaitKind::Scaled:
                ready = scaledNow + kEpsilon >= p.waitUntil;
                break;
            case Routine::WaitKind::Real:
                ready = realNow + kEpsilon >= p.waitUntil;
                break;
            case Routine::WaitKind::Predicate:
                // A throwing condition resumes the routine with the exception: it
                // ends it (logged once) unless the routine catches it.
                try {
                    ready = !p.predicate || p.predicate();
                } catch (...) {
                    // Kept in the promise for WaitUntil, whose await_resume rethrows it inside the
                    // routine.
                    p.waitError = std::current_exception();
                    ready = true;
                }
                break;
        }
        if (!ready) continue;
        e.lastFrame = frame;
        if (!Resume(e)) e.stopped = true;
    }
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](auto& e) { return e->stopped; }),
                   _entries.end());
}

}  // namespace engine

/*
 * Gives components their enabled state, named delayed calls and coroutines by forwarding to the
 * world's scheduler and routine runner. An operation name is resolved through the type registry to
 * a descriptor, and that descriptor together with the component identifies the call for
 * scheduling, cancelling and querying. Unknown names are logged when scheduling and ignored
 * otherwise.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/TypeRegistry.h"
#include "engine/time/RoutineRunner.h"
#include "engine/time/Scheduler.h"

namespace engine {

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (_world && !IsDestroyed()) _world->RefreshComponent(this);
}

bool Component::isActiveAndEnabled() const {
    return !IsDestroyed() && _enabled && _gameObject && _gameObject->activeInHierarchy();
}

std::string Component::TypeName() const {
    if (const TypeDesc* d = TypeRegistry::Global().Of(*this)) return d->name;
    return DemangledTypeName(typeid(*this).name());
}

namespace {

// Null covers both an unregistered type and a name the type lacks.
const OpDesc* FindOperation(const Component& c, std::string_view name) {
    const TypeDesc* d = TypeRegistry::Global().Of(c);
    return d ? d->FindOp(name) : nullptr;
}

}  // namespace

void Component::Invoke(std::string_view operation, double seconds) {
    if (IsDestroyed()) return;
    const OpDesc* op = FindOperation(*this, operation);
    if (!op) {
        Log::Error("Trying to Invoke method: " + TypeName() + "." + std::string(operation) +
                   " couldn't be called.");
        return;
    }
    // Negative and NaN delays both become zero, because std::max keeps its first argument when the
    // comparison is false. At time 10, a delay of 2.5 falls due at 12.5 and one of -1 at 10. The
    // last argument, -1, sits where InvokeRepeating passes its interval, which is above zero.
    _world->scheduler().Schedule(this, op, _world->clock().time + std::max(0.0, seconds), -1);
}

void Component::InvokeRepeating(std::string_view operation, double firstDelay, double interval) {
    if (IsDestroyed()) return;
    // Not a number would sort nowhere in the scheduler's heap and stall every later call.
    if (!(interval > 0)) throw ArgumentOutOfRangeError("repeatRate", std::to_string(interval));
    const OpDesc* op = FindOperation(*this, operation);
    if (!op) {
        Log::Error("Trying to Invoke method: " + TypeName() + "." + std::string(operation) +
                   " couldn't be called.");
        return;
    }
    _world->scheduler().Schedule(this, op, _world->clock().time + std::max(0.0, firstDelay), interval);
}

void Component::CancelInvoke(std::string_view operation) {
    if (!_world) return;
    if (const OpDesc* op = FindOperation(*this, operation)) _world->scheduler().Cancel(this, op);
}

void Component::CancelInvoke() {
    if (_world) _world->scheduler().CancelAll(this);
}

bool Component::IsInvoking(std::string_view operation) const {
    const OpDesc* op = FindOperation(*this, operation);
    return op && _world && _world->scheduler().IsScheduled(const_cast<Component*>(this), op);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    // An empty handle has id 0 and tests false, so callers can tell that nothing started.
    if (IsDestroyed() || !routine.Valid()) return {};
    // Only the object's activity counts here; a disabled component on an active object can still
    // start a routine.
    if (!_gameObject->activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the the game object '" + _gameObject->name +
                   "' is inactive!");
        return {};
    }
    return _world->routines().Start(this, std::move(routine), _world->clock().frameCount);
}

void Component::StopCoroutine(RoutineHandle handle) {
    if (_world) _world->routines().Stop(handle);
}

void Component::StopAllCoroutines() {
    if (_world) _world->routines().StopAll(this);
}

}  // namespace engine

// An authored or code-built list of parameterless listeners.
//
// A Signal underneath: an emit reaches the listeners it had when it began,
// so a listener that adds or removes listeners (itself included) changes
// only later emits. Authored listeners name a target component and an
// operation; one whose target was destroyed is skipped. Each listener runs
// in its own error boundary: an exception is logged and the next listener
// still runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Signal.h"

namespace engine {

class Event {
  public:
    using ListenerId = uint64_t;

    ListenerId AddListener(std::function<void()> fn);
    void RemoveListener(ListenerId id);
    // Removes the listeners added in code; authored ones stay.
    void RemoveAllListeners();
    // An authored listener: a call on a target object (a component, or the
    // GameObject itself for built-in operations such as SetActive), skipped
    // once the target is destroyed.
    void AddPersistentListener(Object* target, std::function<void(Object&)> call, std::string label);

    void Invoke() const;
    // Listeners whose target (if any) still lives.
    size_t ListenerCount() const { return _signal.Count(); }
    // Labels of the authored listeners ("Type.Op on /Path"), for traces.
    std::vector<std::string> PersistentLabels() const;

    // When on, every emit logs the listeners it reaches.
    static void SetTrace(bool on);

  private:
    Signal<> _signal;
};

}  // namespace engine

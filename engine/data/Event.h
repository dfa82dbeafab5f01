// An authored or code-built list of parameterless listeners.
//
// Invoke walks a copy of the list taken when it begins, so a listener that
// adds or removes listeners (itself included) changes only later emits.
// Authored listeners name a target component and an operation; one whose
// target was destroyed is skipped. Each listener runs in its own error
// boundary: an exception is logged and the next listener still runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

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
    size_t ListenerCount() const { return _listeners.size(); }
    // Labels of the authored listeners ("Type.Op on /Path"), for traces.
    std::vector<std::string> PersistentLabels() const;

    // When on, every emit logs the listeners it reaches.
    static void SetTrace(bool on);

  private:
    struct Listener {
        ListenerId id;
        bool persistent;
        std::function<void()> fn;
        std::string label;
        std::shared_ptr<HandleBlock> target;
        std::function<void(Object&)> call;
    };
    std::vector<Listener> _listeners;
    ListenerId _nextId = 1;
};

}  // namespace engine

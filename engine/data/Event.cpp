#include "engine/data/Event.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {
std::atomic<bool> g_trace{false};
}

void Event::SetTrace(bool on) {
    g_trace = on;
}

Event::ListenerId Event::AddListener(std::function<void()> fn) {
    ListenerId id = _nextId++;
    _listeners.push_back({id, false, std::move(fn), {}, nullptr, nullptr});
    return id;
}

void Event::RemoveListener(ListenerId id) {
    _listeners.erase(
        std::remove_if(_listeners.begin(), _listeners.end(), [id](const Listener& l) { return l.id == id; }),
        _listeners.end());
}

void Event::RemoveAllListeners() {
    _listeners.erase(
        std::remove_if(_listeners.begin(), _listeners.end(), [](const Listener& l) { return !l.persistent; }),
        _listeners.end());
}

void Event::AddPersistentListener(Object* target, std::function<void(Object&)> call, std::string label) {
    ListenerId id = _nextId++;
    _listeners.push_back(
        {id, true, nullptr, std::move(label), target ? target->handle() : nullptr, std::move(call)});
}

void Event::Invoke() const {
    if (_listeners.empty()) return;
    const std::vector<Listener> snapshot = _listeners;
    for (const Listener& l : snapshot) {
        if (l.persistent) {
            Object* target = l.target ? l.target->ptr : nullptr;
            if (!target) continue;
            if (g_trace) Log::Info("event -> " + l.label);
            World::Guard(l.label, [&] { l.call(*target); });
        } else if (l.fn) {
            if (g_trace) Log::Info("event -> listener #" + std::to_string(l.id));
            World::Guard("event listener", l.fn);
        }
    }
}

std::vector<std::string> Event::PersistentLabels() const {
    std::vector<std::string> out;
    for (auto& l : _listeners)
        if (l.persistent) out.push_back(l.label);
    return out;
}

}  // namespace engine

/*
 * Keeps code-added and authored listeners in one Signal and runs each of them through an error
 * guard, with an optional trace line before the call.
 */
#include "engine/data/Event.h"

#include <atomic>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// One switch for all events; atomic, so it can be flipped while another thread is emitting.
std::atomic<bool> g_trace{false};
}

void Event::SetTrace(bool on) {
    g_trace = on;
}

Event::ListenerId Event::AddListener(std::function<void()> fn) {
    return _signal.Connect(std::move(fn));
}

void Event::RemoveListener(ListenerId id) {
    _signal.Disconnect(id);
}

void Event::RemoveAllListeners() {
    _signal.DisconnectAll();
}

void Event::AddPersistentListener(Object* target, std::function<void(Object&)> call, std::string label) {
    // Called only while the target lives (the connection ends with it).
    _signal.ConnectAuthored(
        target, [target, call = std::move(call)] { call(*target); }, std::move(label));
}

void Event::Invoke() const {
    _signal.EmitThrough([](const Signal<>::Slot& l) {
        // Calling an empty std::function would throw, so such a slot is passed over before it is
        // traced.
        if (!l.fn) return;
        if (l.authored) {
            if (g_trace) Log::Info("event -> " + l.label);
            World::Guard(l.label, l.fn);
        } else {
            if (g_trace) Log::Info("event -> listener #" + std::to_string(l.id));
            World::Guard("event listener", l.fn);
        }
    });
}

// Code-added listeners have no authored label and are left out, so the result can be shorter than
// ListenerCount.
std::vector<std::string> Event::PersistentLabels() const {
    std::vector<std::string> out;
    _signal.ForEach([&](const Signal<>::Slot& l) {
        if (l.authored) out.push_back(l.label);
    });
    return out;
}

}  // namespace engine

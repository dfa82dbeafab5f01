// The outcome of an asynchronous client call. The client settles it on the
// main thread; continuations added before that run right then, ones added
// later are posted to the current MainThreadQueue, so a continuation never
// runs inside the call that added it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/MainThreadQueue.h"

namespace sdk::remoteconfig {

template <class T>
class Task {
  public:
    enum class TaskStatus { Running, RanToCompletion, Faulted };

    Task() : _s(std::make_shared<State>()) {}

    // Ended, with or without a fault.
    bool IsCompleted() const { return _s->status != TaskStatus::Running; }
    bool IsFaulted() const { return _s->status == TaskStatus::Faulted; }
    TaskStatus Status() const { return _s->status; }
    // Why it faulted; empty otherwise.
    const std::string& Error() const { return _s->error; }
    // Valid once ended without a fault.
    const std::optional<T>& Result() const { return _s->result; }

    void ContinueWithOnMainThread(std::function<void(const Task&)> continuation) const {
        if (!IsCompleted()) {
            _s->continuations.push_back(std::move(continuation));
            return;
        }
        Task self = *this;
        auto queue = engine::MainThreadQueue::Current();
        if (!queue || !queue->Post([self, continuation] { continuation(self); })) continuation(self);
    }

    // For the client, on the main thread. A second settle is ignored.
    void Complete(T result) {
        if (IsCompleted()) return;
        _s->result = std::move(result);
        Settle(TaskStatus::RanToCompletion);
    }
    void Fail(const std::string& error) {
        if (IsCompleted()) return;
        _s->error = error;
        Settle(TaskStatus::Faulted);
    }

  private:
    struct State {
        TaskStatus status = TaskStatus::Running;
        std::optional<T> result;
        std::string error;
        std::vector<std::function<void(const Task&)>> continuations;
    };
    void Settle(TaskStatus status) {
        _s->status = status;
        auto continuations = std::move(_s->continuations);
        _s->continuations.clear();
        for (auto& c : continuations) c(*this);
    }
    std::shared_ptr<State> _s;
};

}  // namespace sdk::remoteconfig

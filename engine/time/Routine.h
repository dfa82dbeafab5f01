// Routines: C++20 coroutines owned by a component.
//
//   engine::Routine Fade() { co_await engine::WaitForSeconds{1.0f}; ... }
//   StartCoroutine(Fade());
//
// A routine runs at once up to its first wait. Waits: WaitForSeconds (scaled
// time), WaitForSecondsRealtime, NextFrame, WaitUntil(predicate), an
// AsyncResult<T>, or another Routine (the caller resumes when it ends).
// States: created -> running -> suspended -> ... -> done. An exception that
// escapes a routine is logged and ends it (and its callers).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include "engine/core/Coroutine.h"

namespace engine {

class Routine {
  public:
    enum class WaitKind { None, NextFrame, Scaled, Real, Predicate };
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double waitUntil = 0;
        std::function<bool()> predicate;
        Handle child;                     // routine this one awaits
        coro::coroutine_handle<> parent;  // routine awaiting this one
        std::exception_ptr exception;
        std::exception_ptr waitError;  // thrown by the wait condition, rethrown where it was awaited
        bool done = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            coro::coroutine_handle<> await_suspend(Handle h) noexcept {
                auto& p = h.promise();
                p.done = true;
                if (p.parent) return p.parent;
                return coro::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool Valid() const { return static_cast<bool>(_h); }
    bool Done() const { return !_h || _h.promise().done; }
    Handle handle() const { return _h; }
    Handle Release() { return std::exchange(_h, {}); }

    // Awaiting a routine runs it as a sub-step of the caller.
    bool await_ready() const noexcept { return !_h || _h.promise().done; }
    coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> caller) noexcept {
        caller.promise().child = _h;
        caller.promise().waitKind = WaitKind::None;
        _h.promise().parent = caller;
        _caller = caller;
        return _h;
    }
    void await_resume() {
        if (_caller) _caller.promise().child = {};
        if (_h && _h.promise().exception) std::rethrow_exception(_h.promise().exception);
    }

  private:
    void Destroy() {
        if (_h) _h.destroy();
        _h = {};
    }
    Handle _h;
    Handle _caller;
};

// Runs the current world's clocks into the waiting routine's promise.
double RoutineScaledNow();
double RoutineRealNow();

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitKind = Routine::WaitKind::Scaled;
        h.promise().waitUntil = RoutineScaledNow() + seconds;
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitKind = Routine::WaitKind::Real;
        h.promise().waitUntil = RoutineRealNow() + seconds;
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitKind = Routine::WaitKind::NextFrame;
    }
    void await_resume() const noexcept {}
};

// A condition that throws ends the wait with that exception, at the co_await.
struct WaitUntil {
    std::function<bool()> predicate;
    Routine::Handle waiter{};
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) {
        waiter = h;
        h.promise().waitKind = Routine::WaitKind::Predicate;
        h.promise().predicate = std::move(predicate);
    }
    void await_resume() {
        if (waiter && waiter.promise().waitError)
            std::rethrow_exception(std::exchange(waiter.promise().waitError, {}));
    }
};

// A value that arrives later on the main thread (set it from a posted
// continuation). Routines co_await it; other code may poll or use Then.
template <class T>
class AsyncResult {
  public:
    AsyncResult() : _s(std::make_shared<State>()) {}
    void Set(T value) {
        _s->value = std::move(value);
        auto callbacks = std::move(_s->callbacks);
        for (auto& cb : callbacks) cb(*_s->value);
    }
    bool Ready() const { return _s->value.has_value(); }
    const T& Value() const { return *_s->value; }
    void Then(std::function<void(const T&)> cb) {
        if (Ready())
            cb(*_s->value);
        else
            _s->callbacks.push_back(std::move(cb));
    }

    bool await_ready() const noexcept { return Ready(); }
    void await_suspend(Routine::Handle h) const {
        h.promise().waitKind = Routine::WaitKind::Predicate;
        auto s = _s;
        h.promise().predicate = [s] { return s->value.has_value(); };
    }
    const T& await_resume() const { return *_s->value; }

  private:
    struct State {
        std::optional<T> value;
        std::vector<std::function<void(const T&)>> callbacks;
    };
    std::shared_ptr<State> _s;
};

}  // namespace engine

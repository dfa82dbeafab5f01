// How an ad stand-in raises its events: posted to the main thread's queue
// (the SDKs' raise-on-main-thread setting) or called where they arise. With
// main-thread delivery an event raised on a worker still runs on the main
// thread, in the order raised.
#pragma once

#include <functional>
#include <memory>

namespace engine {
class MainThreadQueue;
}

namespace sdk::adsim {

class EventRelay {
  public:
    explicit EventRelay(std::shared_ptr<engine::MainThreadQueue> queue) : _queue(std::move(queue)) {}
    void SetMainThread(bool onMainThread) { _mainThread = onMainThread; }
    bool mainThread() const { return _mainThread; }
    // Runs fn (guarded: a failing handler ends only itself).
    void Raise(std::function<void()> fn);

  private:
    std::shared_ptr<engine::MainThreadQueue> _queue;
    bool _mainThread = true;
};

}  // namespace sdk::adsim

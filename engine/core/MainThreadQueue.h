// Work posted from any thread, run on the main thread during the frame's
// async-results phase. Work posted while the queue drains waits for the next
// drain. Owned through shared_ptr so a worker that outlives its world posts
// into a closed queue harmlessly.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
  public:
    // Returns false (and drops the work) once the queue is closed.
    bool Post(std::function<void()> work);
    // Runs what was posted before the call; returns how many ran. Exceptions
    // escaping one item are logged and the rest still run.
    int Drain();
    // Blocks until something is posted or the timeout passes (for tests and
    // headless runs waiting on real I/O, not on game time).
    bool WaitForWork(std::chrono::milliseconds timeout);
    bool Empty() const;
    void Close();

    // The queue of the running world; workers capture it when work starts.
    static std::shared_ptr<MainThreadQueue> Current();
    static void SetCurrent(std::shared_ptr<MainThreadQueue> queue);

  private:
    mutable std::mutex _mutex;
    std::condition_variable _cv;
    std::vector<std::function<void()>> _items;
    std::vector<std::function<void()>> _draining;
    bool _closed = false;
};

}  // namespace engine

/*
 * Carries work from other threads to the one that calls Drain. Post appends under the lock and
 * wakes waiters, Drain takes the whole batch and runs it unlocked, and Close refuses further work.
 * A separate mutex guards the shared pointer to the current queue.
 */
#include "engine/core/MainThreadQueue.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine {

bool MainThreadQueue::Post(std::function<void()> work) {
    {
        std::lock_guard lock(_mutex);
        if (_closed) return false;
        _items.push_back(std::move(work));
    }
    _cv.notify_all();
    return true;
}

int MainThreadQueue::Drain() {
    {
        std::lock_guard lock(_mutex);
        // Items run without the lock, so they may post. They must not call Drain, which would swap
        // the batch being walked.
        _draining.swap(_items);
    }
    int ran = 0;
    for (auto& item : _draining) {
        try {
            if (item) item();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in posted continuation: ") + e.what());
        } catch (...) {
            Log::Error("Exception in posted continuation: unknown");
        }
        ++ran;
    }
    _draining.clear();
    return ran;
}

bool MainThreadQueue::WaitForWork(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_mutex);
    // Close also ends the wait, but the result is then false because it emptied the queue.
    return _cv.wait_for(lock, timeout, [this] { return !_items.empty() || _closed; }) && !_items.empty();
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(_mutex);
    return _items.empty();
}

namespace {
std::mutex g_currentMutex;
std::shared_ptr<MainThreadQueue> g_current;
}  // namespace

std::shared_ptr<MainThreadQueue> MainThreadQueue::Current() {
    std::lock_guard lock(g_currentMutex);
    // Made on demand, so callers get a queue even before any world sets one.
    if (!g_current) g_current = std::make_shared<MainThreadQueue>();
    return g_current;
}

void MainThreadQueue::SetCurrent(std::shared_ptr<MainThreadQueue> queue) {
    std::lock_guard lock(g_currentMutex);
    g_current = std::move(queue);
}

void MainThreadQueue::Close() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(_mutex);
        _closed = true;
        dropped.swap(_items);
    }
    _cv.notify_all();
    // Outside the lock: a capture's destructor may post (refused now) or log.
}

}  // namespace engine

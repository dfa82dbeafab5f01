/*
 * Runs queued jobs on a fixed set of threads, or on the calling thread for an inline pool. Run
 * appends to a queue guarded by _mutex; WorkerLoop or RunQueued takes jobs from its front and
 * passes them to RunOne, which contains exceptions and signals waiters. Shutdown refuses new work,
 * lets the queue drain and joins the threads. The process-wide pools are function statics, made on
 * first use.
 */
#include "engine/async/WorkerPool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {
// The pool whose job the current thread is running, null on other threads; Stopping() relies on
// it.
thread_local WorkerPool* t_pool = nullptr;
}

// Threads start in the body, once all members are initialised, because WorkerLoop uses the mutex
// and queue at once.
WorkerPool::WorkerPool(int threads) {
    const int count = std::max(1, threads);
    _threads.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) _threads.emplace_back([this] { WorkerLoop(); });
}

WorkerPool::WorkerPool(Inline) : _inline(true) {}

WorkerPool::~WorkerPool() {
    Shutdown();
}

namespace {
std::atomic<bool> g_sharedInline{false};
std::atomic<bool> g_sharedMade{false};
}  // namespace

bool WorkerPool::SetSharedInline() {
    if (g_sharedMade) return false;
    g_sharedInline = true;
    return true;
}

WorkerPool& WorkerPool::Shared() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    static WorkerPool pool{Inline{}};
#else
    static const std::unique_ptr<WorkerPool> shared = [] {
        // Set as the pool is made, so SetSharedInline returns false from then on.
        g_sharedMade = true;
        return g_sharedInline ? std::make_unique<WorkerPool>(Inline{})
                              : std::make_unique<WorkerPool>(static_cast<int>(
                                    std::clamp(std::thread::hardware_concurrency(), 2u, 4u)));
    }();
    WorkerPool& pool = *shared;
#endif
    return pool;
}

WorkerPool& WorkerPool::Loading() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    static WorkerPool pool{Inline{}};
#else
    static WorkerPool pool([] {
        cpu_set_t cpus;
        const int usable = sched_getaffinity(0, sizeof cpus, &cpus) == 0
                               ? CPU_COUNT(&cpus)
                               : static_cast<int>(std::thread::hardware_concurrency());
        return std::clamp(usable, 2, 4);
    }());
#endif
    return pool;
}

WorkerPool& WorkerPool::Transfers() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    static WorkerPool pool{Inline{}};
#else
    // Transfers mostly wait: more than the CPUs, so that one stalled server
    // does not queue the others behind it.
    static WorkerPool pool(4);
#endif
    return pool;
}

// On an inline pool the work only waits in the queue until RunQueued, WaitIdle or Shutdown runs
// it.
void WorkerPool::Run(std::function<void()> work) {
    {
        std::lock_guard lock(_mutex);
        if (!_stopping) {
            _queue.push_back(std::move(work));
            _cv.notify_one();
            return;
        }
    }
    Log::Error("WorkerPool: work refused after shutdown");
}

void WorkerPool::Shutdown() {
    // Serialises callers, so two threads never join the same worker; a later call finds _threads
    // empty.
    std::lock_guard joining(_joinMutex);
    {
        std::lock_guard lock(_mutex);
        // Set under _mutex so that a worker about to sleep in WorkerLoop cannot miss the change
        // and the wake-up.
        _stopping = true;
    }
    if (_inline) {
        // What is queued still runs, as on a pool that joins its threads.
        while (RunQueued(1) > 0) {
        }
        return;
    }
    _cv.notify_all();
    for (auto& thread : _threads) {
        // Work that shuts its own pool down cannot join itself; the pool
        // must then outlive that work.
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else if (thread.joinable()) {
            thread.join();
        }
    }
    _threads.clear();
}

bool WorkerPool::Stopping() {
    WorkerPool* pool = t_pool;
    if (!pool) return false;
    std::lock_guard lock(pool->_mutex);
    return pool->_stopping;
}

void WorkerPool::WorkerLoop() {
    t_pool = this;
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(_mutex);
            _cv.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_queue.empty()) return;  // stopping, and everything queued has run
            work = std::move(_queue.front());
            _queue.pop_front();
            // Raised under the same lock as the removal, so WaitIdle never sees an empty queue and
            // no running job while one is in hand.
            ++_running;
        }
        // Runs without the lock, so a job may itself call Run or Stopping.
        RunOne(work);
    }
}

void WorkerPool::RunOne(std::function<void()>& work) {
    // An exception leaving a thread's function would end the process.
    try {
        if (work) work();
    } catch (const std::exception& e) {
        Log::Error(std::string("WorkerPool: exception in work: ") + e.what());
    } catch (...) {
        Log::Error("WorkerPool: exception in work: unknown");
    }
    work = nullptr;  // what it held goes before anyone hears it is done
    {
        std::lock_guard lock(_mutex);
        --_running;
    }
    _idle.notify_all();
}

int WorkerPool::RunQueued(int maxJobs) {
    if (!_inline) return 0;
    size_t available = 0;
    {
        std::lock_guard lock(_mutex);
        // Fixes the limit before anything runs: with 3 jobs queued and maxJobs 64, 3 run even if
        // one of them queues a fourth.
        available = _queue.size();
    }
    // Saved and restored so that, after a nested call from another pool's job, Stopping() answers
    // for that outer pool again.
    WorkerPool* outer = t_pool;
    t_pool = this;
    int ran = 0;
    for (; ran < maxJobs && static_cast<size_t>(ran) < available; ++ran) {
        std::function<void()> work;
        {
            std::lock_guard lock(_mutex);
            if (_queue.empty()) break;
            work = std::move(_queue.front());
            _queue.pop_front();
            ++_running;
        }
        RunOne(work);
    }
    t_pool = outer;
    return ran;
}

// On a pool with threads, do not call it from the pool's own work: that job counts as running, so
// the wait would not end.
void WorkerPool::WaitIdle() {
    if (_inline) {
        // Nobody else would run it: everything queued runs here, also work
        // that the work itself queues.
        while (RunQueued(64) > 0) {
        }
        return;
    }
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _queue.empty() && _running == 0; });
}

}  // namespace engine

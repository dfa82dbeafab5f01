// A few threads for slow work (HTTP, file reads, decoding) off the main
// thread. Work runs in the order given across the pool; its results go back
// through a MainThreadQueue, never by touching engine state here.
// Shutdown stops taking work, lets what is queued finish, and joins; work
// that can take long (a download) polls Stopping() to end early.
//
// An inline pool has no threads (a browser page without shared memory): work
// waits in the queue until the owner's loop calls RunQueued, which runs it on
// the calling thread, a few jobs per frame, or WaitIdle, which runs it all.
// The shared pool is inline in builds without threads and in simulated-time
// runs (SetSharedInline); network transfers have a pool of their own that
// always has threads (Transfers).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
  public:
    // threads is clamped to at least 1.
    explicit WorkerPool(int threads);
    struct Inline {};
    explicit WorkerPool(Inline);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // 2 to 4 threads, by the machine; joined at exit.
    static WorkerPool& Shared();
    // Before the shared pool's first use: it gets no threads, and its work
    // runs, in the order given, on the thread that calls WaitIdle. A run
    // that simulates time (scrubbly --fast) needs that: with a thread of its
    // own, work given during a frame may finish before that frame drains its
    // posted results, or only after, as the machine's load has it. False
    // (and nothing changes) once the shared pool is made.
    static bool SetSharedInline();
    // For loading content whose result is waited for where it is used (a
    // scene's pictures and sounds), not posted back: it keeps its threads
    // (as many as the CPUs this process may run on, 2 to 4) when the shared
    // pool is inline, since the order it finishes in changes nothing.
    static WorkerPool& Loading();
    // For network transfers, which wait on another machine for as long as
    // their timeout: a few threads in every mode, also when the shared pool
    // is inline, so a server that stalls never holds the frame loop (or
    // the WaitIdle of a simulated-time run). What they post lands on the
    // frame the answer arrives before, which no run can fix in advance.
    static WorkerPool& Transfers();

    // Exceptions escaping the work are logged. After Shutdown the work is
    // dropped with an error line.
    void Run(std::function<void()> work);
    void Shutdown();
    // Returns once nothing is queued or running; an inline pool runs it all
    // here, also the work that the work queues. A run that simulates time
    // (scrubbly --fast) calls it on the inline shared pool before each
    // frame: work given during a frame runs only then, so its result lands
    // on the next frame, however fast or loaded the machine is, and runs
    // play out the same from one to the next.
    void WaitIdle();
    int ThreadCount() const { return static_cast<int>(_threads.size()); }
    bool inlineMode() const { return _inline; }
    // Inline pools: runs up to maxJobs of the work queued before the call on
    // this thread and returns how many ran (work they queue waits for the
    // next call). A pool with threads runs nothing here and returns 0.
    int RunQueued(int maxJobs);

    // True once the pool running the calling thread began shutting down;
    // false on threads that are not the pool's.
    static bool Stopping();

  private:
    void WorkerLoop();
    // Runs one piece of work as a pool thread would, logging what escapes it.
    void RunOne(std::function<void()>& work);

    std::mutex _mutex;
    std::mutex _joinMutex;
    std::condition_variable _cv;
    std::condition_variable _idle;
    int _running = 0;
    std::deque<std::function<void()>> _queue;
    std::vector<std::thread> _threads;
    bool _stopping = false;
    bool _inline = false;
};

}  // namespace engine

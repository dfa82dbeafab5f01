/*
 * Checks a worker pool in two forms: one runs work on threads of its own, the other keeps it
 * queued until the caller asks for it through RunQueued, WaitIdle or Shutdown. In both, Run hands
 * work in, Shutdown finishes what is queued, and work given later is refused with a logged error.
 * The threaded tests check their results after Shutdown, because its join makes the workers'
 * writes visible to the test. Tests that provoke errors silence the console and read the messages
 * from a log capture instead.
 */
#include "engine/async/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

TEST(WorkerPoolTest, ShutdownRunsEverythingQueuedThenJoins) {
    std::atomic<int> done{0};
    WorkerPool pool(2);
    for (int i = 0; i < 200; ++i) pool.Run([&] { done.fetch_add(1); });
    pool.Shutdown();
    EXPECT_EQ(done.load(), 200);
    pool.Shutdown();  // a second shutdown is harmless
}

TEST(WorkerPoolTest, WorkRunsOnSeveralThreadsAtOnce) {
    WorkerPool pool(3);
    std::mutex mutex;
    std::condition_variable cv;
    int started = 0;
    bool allMet = true;
    // Each job keeps its thread until all three have started; waiting releases the mutex, so the
    // others can still count themselves. With only two threads the third job could not start, and
    // the first wait would time out and clear allMet.
    for (int i = 0; i < 3; ++i) {
        pool.Run([&] {
            std::unique_lock lock(mutex);
            ++started;
            cv.notify_all();
            // Only finishes when all three run at the same time.
            if (!cv.wait_for(lock, 10s, [&] { return started == 3; })) allMet = false;
        });
    }
    pool.Shutdown();
    EXPECT_EQ(started, 3);
    EXPECT_TRUE(allMet);
}

TEST(WorkerPoolTest, ThrowingWorkIsLoggedAndThePoolGoesOn) {
    Log::SetConsoleEnabled(false);
    ScopedLogCapture log;
    std::atomic<int> done{0};
    WorkerPool pool(1);
    pool.Run([] { throw std::runtime_error("disk on fire"); });
    // The only thread has to survive the exception before it for this job to run at all.
    pool.Run([&] { done = 1; });
    pool.Shutdown();
    EXPECT_EQ(done.load(), 1);
    EXPECT_TRUE(log->ContainsError("WorkerPool: exception in work: disk on fire"));

    pool.Run([&] { done = 2; });
    EXPECT_TRUE(log->ContainsError("WorkerPool: work refused after shutdown"));
    EXPECT_EQ(done.load(), 1);
    Log::SetConsoleEnabled(true);
}

TEST(WorkerPoolTest, LongWorkSeesTheShutdownAndEndsEarly) {
    WorkerPool pool(1);
    std::atomic<bool> running{false}, sawStop{false};
    EXPECT_FALSE(WorkerPool::Stopping()) << "not a pool thread";
    pool.Run([&] {
        running = true;
        running.notify_all();
        // Bounds the loop: were the stop never visible, the job would end after 20 seconds with
        // sawStop false instead of blocking Shutdown for good.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!WorkerPool::Stopping() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        sawStop = WorkerPool::Stopping();
    });
    // Returns once the job has set the flag, so the shutdown reaches work already under way and
    // not work still queued.
    running.wait(false);
    pool.Shutdown();
    EXPECT_TRUE(sawStop.load());
}

TEST(WorkerPoolTest, SharedPoolHasTwoToFourThreads) {
    const int n = WorkerPool::Shared().ThreadCount();
    EXPECT_GE(n, 2);
    EXPECT_LE(n, 4);
}

// The web build's pool: no threads, the frame loop runs a few jobs per frame.
TEST(InlineWorkerPoolTest, WorkWaitsForRunQueuedAndRunsThereInOrder) {
    WorkerPool pool{WorkerPool::Inline{}};
    EXPECT_TRUE(pool.inlineMode());
    EXPECT_EQ(pool.ThreadCount(), 0);
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 5; ++i)
        pool.Run([&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            if (i == 0) pool.Run([&] { order.push_back(99); });
            if (i == 3) pool.Run([&] { order.push_back(77); });  // queued from inside: next call
        });
    EXPECT_TRUE(order.empty()) << "nothing runs before the loop asks";

    EXPECT_EQ(pool.RunQueued(3), 3);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    // Job 0 put 99 behind jobs 3 and 4, so this call finds three jobs waiting. Job 3 adds 77 while
    // it runs, and although the limit of 10 leaves room, 77 is not taken.
    EXPECT_EQ(pool.RunQueued(10), 3);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 99}))
        << "the job queued by job 3 waits for the next call";
    EXPECT_EQ(pool.RunQueued(10), 1);
    EXPECT_EQ(order.back(), 77);
    EXPECT_EQ(pool.RunQueued(10), 0);
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(InlineWorkerPoolTest, WaitIdleAndShutdownRunWhatIsQueuedAndWorkSeesTheShutdown) {
    Log::SetConsoleEnabled(false);
    ScopedLogCapture log;
    WorkerPool pool{WorkerPool::Inline{}};
    int done = 0;
    pool.Run([&] {
        ++done;
        pool.Run([&] { ++done; });
    });
    pool.Run([] { throw std::runtime_error("disk on fire"); });
    pool.WaitIdle();
    EXPECT_EQ(done, 2) << "WaitIdle also runs the work queued by work";
    EXPECT_TRUE(log->ContainsError("WorkerPool: exception in work: disk on fire"));

    bool sawStop = false;
    // Run only queues here, so the flag is written inside Shutdown, on this same thread.
    pool.Run([&] { sawStop = WorkerPool::Stopping(); });
    EXPECT_FALSE(WorkerPool::Stopping());
    pool.Shutdown();
    EXPECT_TRUE(sawStop) << "queued work runs at shutdown and can tell";
    EXPECT_FALSE(WorkerPool::Stopping()) << "the caller is no pool thread afterwards";
    pool.Run([&] { done = 100; });
    EXPECT_TRUE(log->ContainsError("WorkerPool: work refused after shutdown"));
    EXPECT_EQ(pool.RunQueued(10), 0);
    EXPECT_EQ(done, 2);
    Log::SetConsoleEnabled(true);
}

TEST(InlineWorkerPoolTest, APoolWithThreadsRunsNothingOnTheCaller) {
    WorkerPool pool(1);
    EXPECT_FALSE(pool.inlineMode());
    EXPECT_EQ(pool.RunQueued(10), 0);
}

}  // namespace
}  // namespace engine

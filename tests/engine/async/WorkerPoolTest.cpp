#include "engine/async/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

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
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!WorkerPool::Stopping() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        sawStop = WorkerPool::Stopping();
    });
    running.wait(false);
    pool.Shutdown();
    EXPECT_TRUE(sawStop.load());
}

TEST(WorkerPoolTest, SharedPoolHasTwoToFourThreads) {
    const int n = WorkerPool::Shared().ThreadCount();
    EXPECT_GE(n, 2);
    EXPECT_LE(n, 4);
}

}  // namespace
}  // namespace engine

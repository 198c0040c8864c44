#include "platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace amorelle {
namespace {

TEST(WorkerPool, EveryJobGivenFromSeveralThreadsRunsOnce) {
    constexpr int givers = 3, jobsEach = 200;
    std::vector<std::atomic<int>> runs(givers * jobsEach);
    std::latch done(givers * jobsEach);
    {
        WorkerPool pool(3);
        std::vector<std::thread> threads;
        for (int giver = 0; giver < givers; ++giver)
            threads.emplace_back([&, giver] {
                for (int i = 0; i < jobsEach; ++i)
                    pool.run([&, slot = giver * jobsEach + i] {
                        ++runs[slot];
                        done.count_down();
                    });
            });
        for (std::thread& thread : threads) thread.join();
        done.wait();
    }
    for (const std::atomic<int>& count : runs) EXPECT_EQ(count.load(), 1);
}

TEST(WorkerPool, StopsWhileItsThreadsWaitForWork) {
    auto pool = std::make_unique<WorkerPool>(4);
    std::latch ran(1);
    pool->run([&] { ran.count_down(); });
    ran.wait();
    // Every thread is waiting for a job now; each must be woken to stop.
    pool.reset();
    SUCCEED();
}

TEST(WorkerPool, JobsWaitingWhenItStopsLeaveNothingHeld) {
    auto pool = std::make_unique<WorkerPool>(1);
    std::latch started(1), release(1);
    pool->run([&] {
        started.count_down();
        release.wait();
    });
    started.wait();
    auto held = std::make_shared<int>(0);
    for (int i = 0; i < 5; ++i) pool->run([held] {});
    // The one thread is busy while the pool begins to stop: the waiting jobs may be dropped or run,
    // and either way nothing of theirs is kept.
    std::thread stopper([&] { pool.reset(); });
    release.count_down();
    stopper.join();
    EXPECT_EQ(held.use_count(), 1);
}

} // namespace
} // namespace amorelle

/*
 * Worker threads sleep on a semaphore and take jobs from a queue guarded by a mutex. A job is
 * queued before its count is given, so a woken worker finds either a job or the stop flag.
 */
#include "platform/WorkerPool.h"

#include <SDL_thread.h>

#include <algorithm>
#include <cstddef>

namespace amorelle {

WorkerPool::WorkerPool(unsigned threads) {
    for (unsigned i = 0; i < std::max(1u, threads); ++i)
        threads_.emplace_back([this] {
            work();
            // SDL keeps a thread's error text (a picture that failed to decode) until told it is gone.
            SDL_TLSCleanup();
        });
}

WorkerPool::~WorkerPool() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Swapped out so that the captures are released outside the lock, after the threads have
        // joined.
        dropped.swap(jobs_);
    }
    ready_.release(static_cast<std::ptrdiff_t>(threads_.size()));
    for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::run(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    ready_.release();
}

unsigned WorkerPool::defaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    // An unknown core count reads as 0 and gives 2 threads; 4 cores give 3 and 8 give 4.
    return std::clamp(cores > 1 ? cores - 1 : 1u, 2u, 4u);
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> job;
        ready_.acquire();
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

} // namespace amorelle

#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace amorelle {

// A few threads that run jobs in parallel, for work the main thread must never wait on (decoding
// pictures). Jobs start in the order given; answers go back through the main-thread queue.
class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    // Waits for the jobs running; jobs not started are dropped (their captures released).
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Any thread.
    void run(std::function<void()> job);

    // One thread per core beyond the main thread's, at least two and at most four.
    static unsigned defaultThreads();

private:
    void work();

    std::mutex mutex_;
    // One count a job (and one a thread when stopping). Giving a count never blocks, where signalling a
    // condition variable may wait for woken threads that have not yet run: the main thread hands jobs
    // over while the workers are busy.
    std::counting_semaphore<> ready_{0};
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace amorelle

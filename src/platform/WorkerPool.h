#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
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
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace amorelle

#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace amorelle {

// Worker threads hand their answers to the main thread here; the frame loop drains it first thing.
//
// A worker that has something out (a download, a request, a load) holds a Ticket while it works and
// posts its answer before letting the ticket go. Headless runs wait for outstanding tickets before a
// frame starts, so a scripted run reaches the state a played one would, whatever the network's speed.
class MainThreadQueue {
public:
    class Ticket {
    public:
        Ticket() = default;
        explicit Ticket(MainThreadQueue& queue);
        ~Ticket();
        Ticket(Ticket&& other) noexcept;
        Ticket& operator=(Ticket&& other) noexcept;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        void release();

    private:
        MainThreadQueue* queue_ = nullptr;
    };

    // Any thread.
    void post(std::function<void()> work);
    Ticket beginWork() { return Ticket(*this); }

    // Main thread: runs everything posted so far, in order; work posted meanwhile waits for the next drain.
    void drain();
    // Main thread: blocks until no ticket is outstanding or the time-out passes. False on time-out.
    bool waitForOutstandingWork(std::chrono::milliseconds timeout);
    int outstandingWork() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::function<void()>> pending_;
    int outstanding_ = 0;
};

} // namespace amorelle

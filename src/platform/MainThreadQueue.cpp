/*
 * Moves work from other threads to the one that drains, and counts the tickets still held. One
 * mutex guards both the list and the count, and changed_ wakes a waiter after either changes. An
 * answer must be posted before its ticket is released, or a finished wait could find nothing to
 * drain.
 */
#include "platform/MainThreadQueue.h"

#include <utility>

namespace amorelle {

MainThreadQueue::Ticket::Ticket(MainThreadQueue& queue) : queue_(&queue) {
    std::lock_guard lock(queue.mutex_);
    ++queue.outstanding_;
}

MainThreadQueue::Ticket::~Ticket() {
    release();
}

MainThreadQueue::Ticket::Ticket(Ticket&& other) noexcept : queue_(std::exchange(other.queue_, nullptr)) {}

MainThreadQueue::Ticket& MainThreadQueue::Ticket::operator=(Ticket&& other) noexcept {
    if (this != &other) {
        release();
        queue_ = std::exchange(other.queue_, nullptr);
    }
    return *this;
}

void MainThreadQueue::Ticket::release() {
    if (!queue_) return;
    {
        std::lock_guard lock(queue_->mutex_);
        --queue_->outstanding_;
    }
    queue_->changed_.notify_all();
    queue_ = nullptr;
}

void MainThreadQueue::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
    }
    changed_.notify_all();
}

void MainThreadQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        // The batch is taken under the lock but run without it, so work may itself call post.
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
    }
    for (auto& work : batch) work();
}

bool MainThreadQueue::waitForOutstandingWork(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Only the count ends the wait; posted work still needs a drain.
    return changed_.wait_for(lock, timeout, [this] { return outstanding_ == 0; });
}

int MainThreadQueue::outstandingWork() const {
    std::lock_guard lock(mutex_);
    return outstanding_;
}

} // namespace amorelle

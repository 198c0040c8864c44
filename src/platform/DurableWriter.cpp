#include "platform/DurableWriter.h"

#include "platform/FileIO.h"
#include "platform/Log.h"

#include <pthread.h>

namespace amorelle {
namespace {

std::unique_ptr<DurableWriter>& sharedSlot() {
    static std::unique_ptr<DurableWriter> writer;
    return writer;
}

std::mutex& sharedSlotMutex() {
    static std::mutex mutex;
    return mutex;
}

// A forked child has no writer thread: the parent's writer is left behind in it unjoined (its thread
// does not exist there) and the child makes its own on first use. The slot's lock is held across the
// fork so the child never inherits it locked.
void beforeFork() {
    sharedSlotMutex().lock();
}
void afterForkInParent() {
    sharedSlotMutex().unlock();
}
void afterForkInChild() {
    [[maybe_unused]] DurableWriter* abandoned = sharedSlot().release();
    sharedSlotMutex().unlock();
}

} // namespace

DurableWriter& DurableWriter::shared() {
    static const bool forkHandled = [] {
        ::pthread_atfork(beforeFork, afterForkInParent, afterForkInChild);
        return true;
    }();
    (void)forkHandled;
    std::lock_guard lock(sharedSlotMutex());
    std::unique_ptr<DurableWriter>& writer = sharedSlot();
    if (!writer) writer = std::make_unique<DurableWriter>();
    return *writer;
}

DurableWriter* DurableWriter::sharedIfStarted() {
    std::lock_guard lock(sharedSlotMutex());
    return sharedSlot().get();
}

DurableWriter::DurableWriter(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {
    if (!onFailure_)
        onFailure_ = [](const std::filesystem::path& path, const std::string& why) {
            Log::error("record " + path.filename().string() + " was not saved: " + why);
        };
    thread_ = std::thread([this] { run(); });
}

DurableWriter::~DurableWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_one();
    thread_.join();
}

void DurableWriter::write(const std::filesystem::path& path, std::string bytes) {
    {
        std::lock_guard lock(mutex_);
        Entry& entry = entries_[path.string()];
        entry.bytes = std::move(bytes);
        entry.version = ++nextVersion_;
        if (!entry.queued) {
            entry.queued = true;
            order_.push_back(path.string());
        }
    }
    work_.notify_one();
}

std::optional<std::string> DurableWriter::pending(const std::filesystem::path& path) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(path.string());
    if (found == entries_.end()) return std::nullopt;
    return found->second.bytes;
}

void DurableWriter::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return order_.empty() && !writing_; });
}

size_t DurableWriter::waiting() const {
    std::lock_guard lock(mutex_);
    return order_.size() + (writing_ ? 1 : 0);
}

void DurableWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Stopping still writes everything queued: the process's end flushes.
        work_.wait(lock, [&] { return stopping_ || !order_.empty(); });
        if (order_.empty()) return;
        const std::string path = std::move(order_.front());
        order_.pop_front();
        Entry& entry = entries_.at(path);
        entry.queued = false;
        const std::string bytes = entry.bytes;
        const uint64_t version = entry.version;
        writing_ = true;
        lock.unlock();

        const Result<void> written = writeFileAtomically(path, bytes);
        if (!written) onFailure_(path, written.error());

        lock.lock();
        writing_ = false;
        // A newer value asked for meanwhile is queued again and stays readable until it lands.
        if (const auto found = entries_.find(path);
            found != entries_.end() && found->second.version == version)
            entries_.erase(found);
        if (order_.empty()) idle_.notify_all();
    }
}

} // namespace amorelle

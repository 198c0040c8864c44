#include "platform/DurableWriter.h"

#include "platform/DataDirectory.h"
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
            DataDirectory::noteWriteFailure();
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
        std::string name = path.string();
        latest_[name].bytes = bytes;
        // Asked for again with nothing asked in between: one write of the latest bytes says the same.
        // Otherwise the earlier bytes keep their place: a file written in a later place would land
        // ahead of files asked for before it, and written in its first place its new bytes would
        // land ahead of files asked for before them.
        if (!queue_.empty() && queue_.back().path == name) {
            queue_.back().bytes = std::move(bytes);
        } else {
            ++latest_[name].waiting;
            queue_.push_back({std::move(name), std::move(bytes)});
        }
    }
    work_.notify_one();
}

std::optional<std::string> DurableWriter::pending(const std::filesystem::path& path) const {
    std::lock_guard lock(mutex_);
    const auto found = latest_.find(path.string());
    if (found == latest_.end()) return std::nullopt;
    return found->second.bytes;
}

void DurableWriter::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return queue_.empty() && !writing_; });
}

size_t DurableWriter::waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + (writing_ ? 1 : 0);
}

void DurableWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Stopping still writes everything queued: the process's end flushes.
        work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        const Write next = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();

        const Result<void> written = writeFileAtomically(next.path, next.bytes);
        if (!written) onFailure_(next.path, written.error());

        lock.lock();
        writing_ = false;
        // Its latest bytes stay readable until the last of its writes has landed.
        if (const auto found = latest_.find(next.path);
            found != latest_.end() && --found->second.waiting == 0)
            latest_.erase(found);
        if (queue_.empty()) idle_.notify_all();
    }
}

} // namespace amorelle

#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace amorelle {

// Small files the game keeps (its records) are written by one thread of their own, so a tap never
// waits for the disc. Each write replaces its file whole and durably (write, flush, rename, flush of
// the folder), in the order the writes were asked for; a file asked for again with nothing asked in
// between is written once, with its latest bytes. What is on disc after a kill is therefore what it
// was at some moment of the asking: the writes still waiting are lost, never a file's whole content
// nor the order.
class DurableWriter {
public:
    using FailureHandler = std::function<void(const std::filesystem::path&, const std::string& why)>;

    // The one writer of the process; made on first use and flushed when the process ends.
    static DurableWriter& shared();
    // The shared writer when something has been written this run, else none: reading and waiting start
    // no thread (a process that forks stays single-threaded until it writes).
    static DurableWriter* sharedIfStarted();

    explicit DurableWriter(FailureHandler onFailure = {});
    ~DurableWriter();
    DurableWriter(const DurableWriter&) = delete;
    DurableWriter& operator=(const DurableWriter&) = delete;

    // Any thread: queues the file's new bytes and returns at once.
    void write(const std::filesystem::path& path, std::string bytes);
    // The bytes last asked for while they are not yet on disc, so a reader sees its latest value at once.
    std::optional<std::string> pending(const std::filesystem::path& path) const;
    // Blocks until everything asked for so far is on disc (or has failed and been reported).
    void flush();
    // Files asked for that are not yet on disc.
    size_t waiting() const;

private:
    struct Write {
        std::string path;
        std::string bytes;
    };
    struct Latest {
        std::string bytes;
        // Writes of the file queued or under way.
        int waiting = 0;
    };
    void run();

    FailureHandler onFailure_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::deque<Write> queue_;
    std::unordered_map<std::string, Latest> latest_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace amorelle

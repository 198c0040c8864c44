#pragma once

#include "platform/MainThreadQueue.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace amorelle {

// Tells the main thread when a built content folder has been built again: a thread of its own looks
// at the folder's catalog.json (the build writes it last, whole) every so often, so the main thread
// never waits on the disc for it. The change is posted once per new catalogue.
class ContentWatch {
public:
    ContentWatch(MainThreadQueue& queue, std::filesystem::path folder, std::function<void()> changed,
                 std::chrono::milliseconds every = std::chrono::milliseconds(500));
    ~ContentWatch();
    ContentWatch(const ContentWatch&) = delete;
    ContentWatch& operator=(const ContentWatch&) = delete;

    // When catalog.json was written and how big it is: a new build changes one or the other.
    struct Stamp {
        std::filesystem::file_time_type written;
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };

private:
    void watch(std::optional<Stamp> seen);

    MainThreadQueue& queue_;
    std::filesystem::path catalog_;
    std::function<void()> changed_;
    std::chrono::milliseconds every_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace amorelle

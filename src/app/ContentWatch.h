#pragma once

#include "platform/Component.h"
#include "platform/MainThreadQueue.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace amorelle {

// Tells the game when a built content folder has been built again. Every so often of game time it asks
// a thread of its own to look at the folder's catalog.json (the build writes it last, whole), so the
// main thread never waits on the disc. The look is work out with a worker: a headless run's next frame
// waits for its answer, so a run on the virtual clock meets a new build at the same frame every time.
// The change is told once per new catalogue.
class ContentWatch : public Component {
public:
    ContentWatch(const std::filesystem::path& folder, std::function<void()> changed,
                 double everySeconds = 0.5);
    ~ContentWatch() override;
    ContentWatch(const ContentWatch&) = delete;
    ContentWatch& operator=(const ContentWatch&) = delete;

    // When catalog.json was written and how big it is: a new build changes one or the other.
    struct Stamp {
        std::filesystem::file_time_type written;
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };

protected:
    void update(float deltaSeconds) override;

private:
    // What the main thread hands the watch's thread for one look.
    struct Look {
        MainThreadQueue* queue = nullptr;
        MainThreadQueue::Ticket ticket;
        std::function<void(bool)> answer;
    };
    void watch(std::optional<Stamp> seen);

    std::filesystem::path catalog_;
    std::function<void()> changed_;
    double every_;
    double nextLook_ = 0;
    // Main thread: a look has been asked for and not answered yet.
    bool looking_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Look> look_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace amorelle

#pragma once

#include "platform/Lifetime.h"
#include "platform/Routine.h"

#include <cstdint>
#include <vector>

namespace amorelle {

class Component;

// Runs the routines of every component, once a frame, after the components' updates.
class RoutineScheduler {
public:
    RoutineScheduler(const double& gameTime, const std::uint64_t& frame) : time_(gameTime), frame_(frame) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineId start(Component& host, Routine routine);
    void stop(RoutineId id);
    void stopAll(const Component& host);
    // Resumes every routine whose wait is over, and drops those whose host has gone.
    void step();

    bool isRunning(RoutineId id) const;
    size_t runningCount() const;
    double now() const { return time_; }
    std::uint64_t frame() const { return frame_; }

private:
    struct Entry {
        RoutineId id;
        const Component* host;
        Lifetime::Watch hostLife;
        Routine::Handle handle;
        bool stopped = false;
    };

    // A routine that stops itself is only freed once it has returned to the scheduler.
    void resume(Entry& entry);
    void finish(Entry& entry);
    void compact();

    const double& time_;
    const std::uint64_t& frame_;
    std::vector<Entry> entries_;
    RoutineId lastId_ = 0;
    Routine::Handle running_ = nullptr;
    int stepping_ = 0;
};

} // namespace amorelle

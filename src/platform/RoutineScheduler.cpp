/*
 * Owns started coroutines and resumes each when its frame, time and condition allow. A routine
 * runs its first steps inside start, and its waits write into its promise what step later checks.
 * Stopping marks an entry first; freeing the coroutine and erasing the entry can come later,
 * because either may be in use further up the call stack.
 */
#include "platform/RoutineScheduler.h"

#include "platform/Component.h"

#include <algorithm>
#include <cmath>

namespace amorelle {

void routine_detail::waitUntilTime(Routine::Handle handle, double seconds) {
    auto& promise = handle.promise();
    // Waits are written as floats (0.3f is 0.300000012); rounded to microseconds they land on the frame
    // a reader expects instead of one later.
    promise.wakeAt = promise.scheduler->now() + std::round(static_cast<double>(seconds) * 1e6) / 1e6;
    // A wait of 0 seconds is already due by time, so this frame bound alone holds it back.
    promise.notBeforeFrame = promise.scheduler->frame() + 1;
}

RoutineScheduler::~RoutineScheduler() {
    for (Entry& entry : entries_)
        if (entry.handle) entry.handle.destroy();
}

// Ids begin at 1, so 0 means the routine was empty. A routine without waits has already finished
// when its id is returned.
RoutineId RoutineScheduler::start(Component& host, Routine routine) {
    Routine::Handle handle = routine.release();
    if (!handle) return 0;
    // Must be set before the first resume, since the waits read the clock through it.
    handle.promise().scheduler = this;
    const RoutineId id = ++lastId_;
    entries_.push_back(Entry{id, &host, host.lifetime(), handle});
    // Resume by id: the routine's first steps may start more routines and move the vector.
    const size_t index = entries_.size() - 1;
    resume(entries_[index]);
    return id;
}

void RoutineScheduler::resume(Entry& entry) {
    Routine::Handle handle = entry.handle;
    const RoutineId id = entry.id;
    Routine::Handle outer = std::exchange(running_, handle);
    // Clears the last condition, or a later timed wait would still be tested against it.
    handle.promise().until = nullptr;
    handle.resume();
    running_ = outer;
    // The entry may have moved while the routine ran; find it again.
    for (Entry& current : entries_)
        if (current.id == id) {
            if (current.stopped || handle.done()) finish(current);
            return;
        }
}

void RoutineScheduler::finish(Entry& entry) {
    entry.stopped = true;
    // A coroutine cannot be destroyed while it is executing, so one that stops itself keeps its
    // handle until resume regains control and calls here again.
    if (entry.handle && entry.handle != running_) {
        entry.handle.destroy();
        entry.handle = nullptr;
    }
    if (stepping_ == 0 && running_ == nullptr) compact();
}

void RoutineScheduler::stop(RoutineId id) {
    for (Entry& entry : entries_)
        if (entry.id == id && !entry.stopped) {
            finish(entry);
            return;
        }
}

void RoutineScheduler::stopAll(const Component& host) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].host == &host && !entries_[i].stopped) finish(entries_[i]);
}

void RoutineScheduler::step() {
    ++stepping_;
    // Routines started during this step wait for the next one.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& entry = entries_[i];
        if (entry.stopped) continue;
        // The watch is asked first because the host pointer may dangle. A host that is merely
        // inactive also ends its routines; they are not paused.
        if (!entry.hostLife.alive() || !entry.host->isActiveAndEnabled()) {
            finish(entries_[i]);
            continue;
        }
        auto& promise = entry.handle.promise();
        // The small slack lets a wait end on its frame when summed frame times fall a hair short,
        // such as 1.2999999999 for 1.3.
        if (frame_ < promise.notBeforeFrame || time_ + 1e-9 < promise.wakeAt) continue;
        if (promise.until && !promise.until()) continue;
        resume(entries_[i]);
    }
    --stepping_;
    compact();
}

void RoutineScheduler::compact() {
    // A stopped entry that still has a handle stays, as its coroutine has yet to be destroyed.
    std::erase_if(entries_, [](const Entry& entry) { return entry.stopped && !entry.handle; });
}

bool RoutineScheduler::isRunning(RoutineId id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const Entry& entry) { return entry.id == id && !entry.stopped; });
}

size_t RoutineScheduler::runningCount() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& entry) { return !entry.stopped; }));
}

} // namespace amorelle

#pragma once

#include <thread>

namespace amorelle {

// The frame loop reads the scene tree, the scene loads and the tweens without locks, so only the
// thread that made the engine may change them; a worker hands its answer over through the
// main-thread queue instead. Debug builds stop the program at a change from any other thread, where
// the fault shows, rather than at the corrupted frame it would cause later.
class MainThreadCheck {
public:
    MainThreadCheck() : thread_(std::this_thread::get_id()) {}

    // `change` says what was changed, for the line logged before the program stops.
    void require([[maybe_unused]] const char* change) const {
#ifndef NDEBUG
        if (std::this_thread::get_id() != thread_) fail(change);
#endif
    }

private:
    [[noreturn]] static void fail(const char* change);

    std::thread::id thread_;
};

} // namespace amorelle

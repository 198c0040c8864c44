#pragma once

#include "platform/Coroutine.h"
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace amorelle {

class RoutineScheduler;
using RoutineId = std::uint64_t;

// A timed step sequence written as a C++20 coroutine:
//   Routine show() { co_await WaitSeconds{0.3f}; bubble.open(); co_await NextFrame{}; ... }
// It does nothing until a component starts it (Component::startRoutine), which then owns it.
class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        // What the routine waits for before it goes on.
        // Every wait lasts into a later frame at least, so a routine never runs twice in one frame.
        std::uint64_t notBeforeFrame = 0;
        double wakeAt = 0;
        std::function<bool()> until;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, nullptr); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

namespace routine_detail {
// Marks the routine as waiting until the given game time, and at least until the next frame.
void waitUntilTime(Routine::Handle handle, double seconds);
} // namespace routine_detail

// Goes on in the first frame at least this many seconds of game time later.
struct WaitSeconds {
    float seconds;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const { routine_detail::waitUntilTime(handle, seconds); }
    void await_resume() const noexcept {}
};

// Goes on in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const { routine_detail::waitUntilTime(handle, 0); }
    void await_resume() const noexcept {}
};

// Goes on in the first later frame in which the condition holds.
struct WaitUntil {
    std::function<bool()> condition;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const {
        routine_detail::waitUntilTime(handle, 0);
        handle.promise().until = condition;
    }
    void await_resume() const noexcept {}
};

} // namespace amorelle

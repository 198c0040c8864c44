#pragma once

#include <memory>
#include <utility>

namespace amorelle {

// Held by anything that late callbacks may try to reach (objects, components, managers).
// It ends when its holder is destroyed; a Watch taken from it then reads as gone.
class Lifetime {
public:
    class Watch {
    public:
        Watch() = default;
        bool alive() const { return !token_.expired(); }

    private:
        friend class Lifetime;
        explicit Watch(std::weak_ptr<const int> token) : token_(std::move(token)) {}
        std::weak_ptr<const int> token_;
    };

    Lifetime() : token_(std::make_shared<const int>(0)) {}
    ~Lifetime() = default;
    // A copy or a move never shares the original's life.
    Lifetime(const Lifetime&) : Lifetime() {}
    // Assigning keeps this holder's own life, so there is nothing to copy and no self-assignment to fear.
    Lifetime& operator=(const Lifetime&) { return *this; } // NOLINT(bugprone-unhandled-self-assignment)

    Watch watch() const { return Watch(token_); }
    // Ends the life early, before the holder is freed (deferred destroys end it at once).
    void end() { token_.reset(); }
    bool ended() const { return !token_; }

private:
    std::shared_ptr<const int> token_;
};

// Wraps a callback so that it is dropped instead of called once the receiver's life has ended.
template <typename Callback> auto guarded(Lifetime::Watch receiver, Callback callback) {
    return [receiver = std::move(receiver), callback = std::move(callback)](auto&&... args) mutable {
        if (receiver.alive()) callback(std::forward<decltype(args)>(args)...);
    };
}

} // namespace amorelle

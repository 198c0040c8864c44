#pragma once

#include "platform/Ease.h"
#include "platform/Lifetime.h"
#include "platform/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace amorelle {

class TweenSystem;

// One animated value: after its delay it moves from the start to the end value over its duration,
// calling the setter each frame. It belongs to an object and ends silently with it. Once complete it
// is removed, unless kept alive, in which case it can be restarted as often as needed; the
// on-complete callback fires once at the end of every run.
class Tween {
public:
    virtual ~Tween() = default;

    const std::string& id() const { return id_; }
    bool isPlaying() const { return alive() && playing_ && !complete_; }
    bool isComplete() const { return complete_; }
    bool alive() const { return !killed_ && owner_.alive(); }

    void play() { playing_ = true; }
    void pause() { playing_ = false; }
    // Back to the start value and playing again, delay included.
    void restart();
    void kill() { killed_ = true; }
    // Debug builds stop the program when a tween is changed on a thread other than the engine's.
    void requireMainThread() const;

protected:
    Tween(Lifetime::Watch owner, float duration) : owner_(std::move(owner)), duration_(duration) {}
    // Puts the value at the given eased fraction of the way.
    virtual void apply(float fraction) = 0;

private:
    friend class TweenSystem;
    template <typename T> friend class TweenRef;

    // Moves the tween on by one frame; false once it is to be removed.
    bool advance(float deltaSeconds, std::uint64_t frame);

    Lifetime::Watch owner_;
    std::string id_;
    float duration_;
    float delay_ = 0;
    float elapsed_ = 0;
    Ease ease_ = Ease::Linear;
    bool keepAlive_ = false;
    bool playing_ = true;
    bool complete_ = false;
    bool killed_ = false;
    // A tween made or restarted during a frame first moves in the next one.
    std::uint64_t heldUntilFrame_ = 0;
    std::function<void()> onComplete_;
    TweenSystem* system_ = nullptr;
};

template <typename T> class ValueTween final : public Tween {
public:
    using Setter = std::function<void(const T&)>;

    ValueTween(Lifetime::Watch owner, T from, T to, float duration, Setter setter)
        : Tween(std::move(owner), duration), from_(from), to_(to), setter_(std::move(setter)) {}

    T startValue() const { return from_; }
    T endValue() const { return to_; }
    // Only the value changes; the run goes on where it is (restart to play the new way from the start).
    void changeStartValue(T from) { from_ = from; }
    void changeEndValue(T to) { to_ = to; }

private:
    void apply(float fraction) override { setter_(lerp(from_, to_, fraction)); }

    T from_;
    T to_;
    Setter setter_;
};

// The caller's handle on a tween; every call is a no-op once the tween is gone.
template <typename T> class TweenRef {
public:
    TweenRef() = default;
    explicit TweenRef(std::weak_ptr<ValueTween<T>> tween) : tween_(std::move(tween)) {}

    bool alive() const {
        auto tween = tween_.lock();
        return tween && tween->alive();
    }
    bool isPlaying() const {
        return with([](auto& t) { return t.isPlaying(); });
    }
    bool isComplete() const {
        return with([](auto& t) { return t.isComplete(); });
    }

    TweenRef& id(std::string id) {
        return set([&](auto& t) { t.id_ = std::move(id); });
    }
    TweenRef& delay(float seconds) {
        return set([&](auto& t) { t.delay_ = seconds; });
    }
    // Takes effect from the next start or restart.
    TweenRef& duration(float seconds) {
        return set([&](auto& t) { t.duration_ = seconds; });
    }
    TweenRef& ease(Ease ease) {
        return set([&](auto& t) { t.ease_ = ease; });
    }
    TweenRef& keepAlive(bool keep = true) {
        return set([&](auto& t) { t.keepAlive_ = keep; });
    }
    TweenRef& onComplete(std::function<void()> callback) {
        return set([&](auto& t) { t.onComplete_ = std::move(callback); });
    }
    // Made paused; play or restart starts it.
    TweenRef& paused() {
        return set([](auto& t) { t.pause(); });
    }

    TweenRef& play() {
        return set([](auto& t) { t.play(); });
    }
    TweenRef& pause() {
        return set([](auto& t) { t.pause(); });
    }
    TweenRef& restart() {
        return set([](auto& t) { t.restart(); });
    }
    TweenRef& kill() {
        return set([](auto& t) { t.kill(); });
    }
    TweenRef& changeStartValue(T from) {
        return set([&](auto& t) { t.changeStartValue(from); });
    }
    TweenRef& changeEndValue(T to) {
        return set([&](auto& t) { t.changeEndValue(to); });
    }

private:
    template <typename F> TweenRef& set(F&& change) {
        if (auto tween = tween_.lock(); tween && tween->alive()) {
            tween->requireMainThread();
            change(*tween);
        }
        return *this;
    }
    template <typename F> bool with(F&& query) const {
        auto tween = tween_.lock();
        return tween && tween->alive() && query(*tween);
    }

    std::weak_ptr<ValueTween<T>> tween_;
};

} // namespace amorelle

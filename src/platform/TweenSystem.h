#pragma once

#include "platform/MainThreadCheck.h"
#include "platform/Tween.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace amorelle {

// Holds every live tween and moves them all once a frame, after the routines.
class TweenSystem {
public:
    TweenSystem(const std::uint64_t& frame, const MainThreadCheck& mainThread)
        : frame_(frame), mainThread_(mainThread) {}

    // A tween of the owner's (an object's or a component's lifetime), playing at once.
    template <typename T>
    TweenRef<T> to(Lifetime::Watch owner, T from, T to, float duration,
                   typename ValueTween<T>::Setter setter) {
        mainThread_.require("a tween was made");
        auto tween = std::make_shared<ValueTween<T>>(std::move(owner), from, to, duration, std::move(setter));
        adopt(tween);
        return TweenRef<T>(tween);
    }

    // Every live tween with the id, and no other.
    void playById(std::string_view id);
    void pauseById(std::string_view id);
    void restartById(std::string_view id);
    void killById(std::string_view id);
    size_t liveCount() const;
    size_t liveCount(std::string_view id) const;

    void step(float deltaSeconds);
    std::uint64_t frame() const { return frame_; }
    const MainThreadCheck& mainThread() const { return mainThread_; }

private:
    void adopt(std::shared_ptr<Tween> tween);
    template <typename F> void forEachLive(std::string_view id, F&& action);

    const std::uint64_t& frame_;
    const MainThreadCheck& mainThread_;
    std::vector<std::shared_ptr<Tween>> tweens_;
};

} // namespace amorelle

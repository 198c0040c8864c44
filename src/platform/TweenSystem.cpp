/*
 * Keeps the list of tweens, steps them and changes them by id. Killing only marks a tween; the end
 * of the next step takes it off the list, so until then counts and lookups must check that it is
 * alive.
 */
#include "platform/TweenSystem.h"

#include <algorithm>
#include <utility>

namespace amorelle {

void TweenSystem::adopt(std::shared_ptr<Tween> tween) {
    tween->system_ = this;
    // A tween made in frame 7 stays put while the frame is 7 and first moves in a step at frame 8.
    tween->heldUntilFrame_ = frame_;
    tweens_.push_back(std::move(tween));
}

template <typename F> void TweenSystem::forEachLive(std::string_view id, F&& action) {
    mainThread_.require("tweens were changed by id");
    // Callbacks that make tweens may grow the list; those made now are not touched.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        // Held by its own pointer, since a callback that adds a tween may reallocate the list.
        std::shared_ptr<Tween> tween = tweens_[i];
        if (tween->alive() && tween->id() == id) action(*tween);
    }
}

void TweenSystem::playById(std::string_view id) {
    forEachLive(id, [](Tween& tween) { tween.play(); });
}
void TweenSystem::pauseById(std::string_view id) {
    forEachLive(id, [](Tween& tween) { tween.pause(); });
}
void TweenSystem::restartById(std::string_view id) {
    forEachLive(id, [](Tween& tween) { tween.restart(); });
}
void TweenSystem::killById(std::string_view id) {
    forEachLive(id, [](Tween& tween) { tween.kill(); });
}

size_t TweenSystem::liveCount() const {
    return static_cast<size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->alive(); }));
}

size_t TweenSystem::liveCount(std::string_view id) const {
    return static_cast<size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [id](auto& t) { return t->alive() && t->id() == id; }));
}

void TweenSystem::step(float deltaSeconds) {
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<Tween> tween = tweens_[i];
        // A finished tween may still count as alive, so it is marked here for the sweep below,
        // which waits until the indices are no longer in use.
        if (!tween->advance(deltaSeconds, frame_)) tween->kill();
    }
    std::erase_if(tweens_, [](const std::shared_ptr<Tween>& tween) { return !tween->alive(); });
}

} // namespace amorelle

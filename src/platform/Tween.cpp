#include "platform/Tween.h"

#include "platform/TweenSystem.h"

#include <algorithm>

namespace amorelle {

void Tween::restart() {
    if (!alive()) return;
    elapsed_ = 0;
    complete_ = false;
    playing_ = true;
    heldUntilFrame_ = system_ ? system_->frame() : 0;
    apply(applyEase(ease_, 0));
}

void Tween::requireMainThread() const {
    if (system_) system_->mainThread().require("a tween was changed");
}

bool Tween::advance(float deltaSeconds, std::uint64_t frame) {
    if (!alive()) return false;
    if (!playing_ || complete_ || frame <= heldUntilFrame_) return true;
    elapsed_ += deltaSeconds;
    if (elapsed_ < delay_) return true;
    const float run = elapsed_ - delay_;
    const float progress = duration_ <= 0 ? 1 : std::min(1.0f, run / duration_);
    apply(applyEase(ease_, progress));
    if (progress < 1) return true;
    complete_ = true;
    if (onComplete_) {
        // A copy, so the callback may replace itself or restart this very tween.
        std::function<void()> callback = onComplete_;
        callback();
    }
    // Restarted from its own callback: it plays on.
    if (!complete_) return alive();
    return keepAlive_ && alive();
}

} // namespace amorelle

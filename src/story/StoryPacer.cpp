#include "story/StoryPacer.h"

#include "story/NovelSceneController.h"
#include "story/TextDisplay.h"

namespace amorelle {

float StoryPacer::autoDelay(int letters) {
    // Time to read it at an easy pace, and a moment before the next.
    return 1.0f + 0.05f * static_cast<float>(letters);
}

void StoryPacer::setSkip(bool on) {
    if (skip_ == on) return;
    skip_ = on;
    readable_ = 0;
    if (controller_.textDisplay) controller_.textDisplay->setHurried(on);
    changed.emit();
}

void StoryPacer::setAuto(bool on) {
    if (auto_ == on) return;
    auto_ = on;
    readable_ = 0;
    changed.emit();
}

void StoryPacer::update(float deltaSeconds) {
    if ((!skip_ && !auto_) || held_) return;
    TextDisplay* display = controller_.textDisplay;
    if (!display || !controller_.waitsForTapOnLine()) {
        readable_ = 0;
        return;
    }
    if (display->revealing()) {
        // Skip wants the line whole now; auto lets it be typed out first.
        if (!skip_) return;
        display->completeLine();
    }
    readable_ += deltaSeconds;
    if (readable_ < (skip_ ? skipHoldSeconds : autoDelay(display->lineLetters()))) return;
    readable_ = 0;
    controller_.screenTaped();
}

} // namespace amorelle

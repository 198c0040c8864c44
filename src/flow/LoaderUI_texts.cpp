/*
 * Rotates the tips through one fading tween. start() draws a tip and starts the tween; when it
 * ends, animationEnd() draws the next and restarts the same tween by its id.
 */
#include "flow/LoaderUI_texts.h"

#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/Text.h"
#include "platform/TweenSystem.h"

#include <algorithm>

namespace amorelle {

namespace {
// A tip is on screen this long, fading in and out over its first and last tenth.
constexpr float tipSeconds = 5;
} // namespace

std::string LoaderUI_texts::getTextForNum(int n) {
    if (n < 0 || n >= tipCount) return "tips_5";
    return "tips_" + std::to_string(n + 1);
}

void LoaderUI_texts::start() {
    indexes.clear();
    chooseTip();
    engine()
        .tweens()
        .to<float>(lifetime(), 0, 1, tipSeconds,
                   [this](const float& t) {
                       // Opacity climbs to 1 over the first tenth and falls over the last: t of
                       // 0.05 or 0.95 gives 0.5, and the middle is clamped to 1.
                       if (text) text->color.a = std::clamp(std::min(t, 1 - t) * 10, 0.0f, 1.0f);
                   })
        .id(fadeId)
        .keepAlive()
        .onComplete([this] { animationEnd(); });
}

void LoaderUI_texts::chooseTip() {
    if (indexes.empty()) {
        // The first fill takes all ten tips, as lastIndex is -1; later fills hold nine, so the
        // draw's range is not empty.
        for (int32_t tip = 0; tip < tipCount; ++tip)
            if (tip != lastIndex) indexes.push_back(tip);
    }
    std::uniform_int_distribution<size_t> draw(0, indexes.size() - 1);
    const size_t position = draw(random_);
    lastIndex = indexes[position];
    indexes.erase(indexes.begin() + static_cast<std::ptrdiff_t>(position));
    if (text) text->setText(Localization::instance().getText(getTextForNum(lastIndex)));
}

void LoaderUI_texts::animationEnd() {
    chooseTip();
    engine().tweens().restartById(fadeId);
}

} // namespace amorelle

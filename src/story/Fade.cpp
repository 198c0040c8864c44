/*
 * Moves the black image's alpha with two paused tweens, one per direction, and reports back
 * through a single stored response. MakeAllBlack picks a tween by comparing the request with
 * fadeDirectionToBlack, and the tween's end goes through fadeEnded to answer.
 */
#include "story/Fade.h"

#include "platform/Engine.h"
#include "platform/Image.h"

namespace amorelle {

void fade::prepare() {
    if (prepared_) return;
    prepared_ = true;
    auto setAlpha = [this](float alpha) {
        if (!backImag) return;
        backImag->color.a = alpha;
        // OutQuad falls fast at first: clearing from 1, alpha is (1 - t) squared and passes 0.5
        // near t = 0.29, about 0.15 s into a 0.5 s fade.
        if (!fadeDirectionToBlack && alpha <= pressesPassAlpha) backImag->raycastTarget = false;
    };
    if (backImag) {
        backImag->color.a = 1;
        backImag->raycastTarget = true;
    }
    // Both run from wherever the alpha is, so a fade turned back halfway does not jump.
    fadeIN = engine()
                 .tweens()
                 .to<float>(lifetime(), 0.0f, 1.0f, durat, setAlpha)
                 .ease(Ease::OutQuad)
                 .keepAlive()
                 .paused()
                 .onComplete([this] { fadeEnded(); });
    fadeOUT = engine()
                  .tweens()
                  .to<float>(lifetime(), 1.0f, 0.0f, durat, setAlpha)
                  .ease(Ease::OutQuad)
                  .keepAlive()
                  .paused()
                  .onComplete([this] { fadeEnded(); });
}

bool fade::holdsPresses() const {
    return backImag ? backImag->raycastTarget : faded;
}

void fade::MakeAllBlack(bool allBlack, std::function<void()> response, float seconds) {
    prepare();
    currentResponse = std::move(response);
    // Without an image, alpha is taken as the end value of the last direction.
    const float alpha = backImag ? backImag->color.a : (fadeDirectionToBlack ? 1.0f : 0.0f);
    if (allBlack && !fadeDirectionToBlack) {
        fadeDirectionToBlack = true;
        faded = true;
        // Black keeps presses from reaching the scene behind.
        if (backImag) backImag->raycastTarget = true;
        fadeOUT.pause();
        fadeIN.changeStartValue(alpha).duration(seconds).restart();
    } else if (!allBlack && fadeDirectionToBlack) {
        fadeDirectionToBlack = false;
        fadeIN.pause();
        fadeOUT.changeStartValue(alpha).duration(seconds).restart();
    } else {
        // No tween to start: the response runs inside this call.
        answer();
    }
}

void fade::fadeEnded() {
    if (!fadeDirectionToBlack) {
        // Set before the response runs, so a response that asks Faded() sees a clear screen.
        faded = false;
        if (backImag) backImag->raycastTarget = false;
    }
    answer();
}

void fade::answer() {
    // Moved out first: the response may itself call MakeAllBlack and store a new one, which must
    // not be wiped afterwards.
    std::function<void()> response = std::move(currentResponse);
    currentResponse = nullptr;
    if (response) response();
}

} // namespace amorelle

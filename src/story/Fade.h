#pragma once

#include "platform/Component.h"
#include "platform/Tween.h"

#include <functional>
#include <utility>

namespace amorelle {

class Image;

// The full-screen fade to black that every scene switch and background change goes through. It
// starts black, so the first request to clear fades the game in.
class fade : public Component {
public:
    // Set in the scene: the full-screen black image.
    Image* backImag = nullptr;
    float durat = 0.5f;

    TweenRef<float> fadeOUT;
    TweenRef<float> fadeIN;

    // To black (true) or clear (false); the response runs once when the screen is there. A newer
    // request replaces a response still waiting.
    void MakeAllBlack(bool allBlack, std::function<void()> response) {
        MakeAllBlack(allBlack, std::move(response), durat);
    }
    // The same in the given time instead of durat (the first scene's quick turns around the logo).
    void MakeAllBlack(bool allBlack, std::function<void()> response, float seconds);
    // Black, or fading either way.
    bool Faded() const { return faded; }
    // On the way from black to clear: what is behind is already in place.
    bool clearing() const { return faded && !fadeDirectionToBlack; }
    // The veil keeps presses off the scene: black, going black, or clearing but still more dark than
    // not. Once the scene shows through that much, the rest of the fade is only its look, and a player
    // who sees a button taps it.
    bool holdsPresses() const;
    static constexpr float pressesPassAlpha = 0.5f;

protected:
    void start() override { prepare(); }

private:
    void prepare();
    void fadeEnded();
    void answer();

    bool prepared_ = false;
    bool fadeDirectionToBlack = true;
    bool faded = true;
    std::function<void()> currentResponse;
};

} // namespace amorelle

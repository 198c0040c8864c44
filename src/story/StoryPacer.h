#pragma once

#include "platform/Component.h"
#include "platform/Signal.h"

namespace amorelle {

class NovelSceneController;

// Skip and auto: taps the story for the player once a line is whole and has been up long enough, and
// only when the player could tap (nothing moving, fading, panning, no overlay: the component sits on
// the object that overlays hide). Skip runs over lines already read and ends at the first unread line,
// at a choice and at anything that needs the player; auto waits at a choice for the player's answer.
class StoryPacer : public Component {
public:
    // A skipped line stays up this long, so it is still seen.
    static constexpr float skipHoldSeconds = 0.05f;

    explicit StoryPacer(NovelSceneController& controller) : controller_(controller) {}

    bool skipping() const { return skip_; }
    bool autoReading() const { return auto_; }
    void setSkip(bool on);
    void setAuto(bool on);
    // The story met something skip must not pass.
    void stopSkip() { setSkip(false); }
    // Held (the history is open), neither mode taps; each goes on when let go.
    void setHeld(bool held) {
        held_ = held;
        readable_ = 0;
    }
    // Raised when either mode turns on or off.
    Signal<> changed;

    // How long auto leaves a whole line of this many letters up.
    static float autoDelay(int letters);

protected:
    void update(float deltaSeconds) override;
    void onDisable() override { readable_ = 0; }

private:
    NovelSceneController& controller_;
    bool skip_ = false;
    bool auto_ = false;
    bool held_ = false;
    // How long the line on screen has been whole with the story free to take a tap.
    float readable_ = 0;
};

} // namespace amorelle

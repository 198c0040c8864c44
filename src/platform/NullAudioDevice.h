#pragma once

#include "platform/AudioDevice.h"

#include <functional>
#include <map>

namespace amorelle {

// Plays nothing, yet a clip that is not looped ends after its length on the given clock (the engine's
// game time), so a headless run and a test see isPlaying as a played game would.
class NullAudioDevice : public AudioDevice {
public:
    explicit NullAudioDevice(std::function<double()> now);

    Voice play(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) override;
    void pause(Voice voice) override;
    void resume(Voice voice) override;
    void stop(Voice voice) override;
    void setVolume(Voice voice, float volume) override;
    bool isPlaying(Voice voice) const override;

    // What the voice was last told to play at; negative for an unknown voice.
    float volume(Voice voice) const;
    // Seconds of the clip heard so far.
    double position(Voice voice) const;

private:
    struct State {
        double length = 0;
        bool loop = false;
        float volume = 1;
        bool paused = false;
        bool stopped = false;
        double startedAt = 0;
        double heardBefore = 0;
    };
    const State* find(Voice voice) const;

    std::function<double()> now_;
    std::map<Voice, State> voices_;
    Voice lastVoice_ = 0;
};

} // namespace amorelle

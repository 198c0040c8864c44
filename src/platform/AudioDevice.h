#pragma once

#include <cstdint>
#include <memory>

namespace amorelle {

class AudioClip;

// Where audio sources play: SDL2_mixer channels in a played game, or the null device in headless runs
// and tests, which plays nothing but keeps every voice's state.
class AudioDevice {
public:
    // One playing of a clip; 0 is no voice.
    using Voice = std::uint32_t;

    virtual ~AudioDevice() = default;

    // Starts the clip from its beginning at a linear volume from 0 to 1; 0 when it cannot be played.
    virtual Voice play(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) = 0;
    virtual void pause(Voice voice) = 0;
    virtual void resume(Voice voice) = 0;
    virtual void stop(Voice voice) = 0;
    virtual void setVolume(Voice voice, float volume) = 0;
    // Sounding now: started, not paused or stopped, and not run to its end.
    virtual bool isPlaying(Voice voice) const = 0;
};

} // namespace amorelle

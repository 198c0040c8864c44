#pragma once

#include "platform/AudioDevice.h"
#include "server/wire/Result.h"

#include <map>
#include <memory>
#include <vector>

struct Mix_Chunk;
using Mix_Music = struct _Mix_Music;

namespace amorelle {

// Voices on SDL2_mixer channels. A clip is decoded the first time it is played and kept while the clip
// lives or a channel still plays it. A looped clip (music, half a minute of it decoded is five
// megabytes) streams through the mixer's one music stream instead while that stream is free.
class SdlMixerDevice : public AudioDevice {
public:
    static constexpr int channelCount = 32;

    // Opens the sound card (SDL_AUDIODRIVER chooses the driver; "dummy" plays into nothing).
    static Result<std::unique_ptr<SdlMixerDevice>> open();
    ~SdlMixerDevice() override;
    SdlMixerDevice(const SdlMixerDevice&) = delete;
    SdlMixerDevice& operator=(const SdlMixerDevice&) = delete;

    Voice play(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) override;
    void pause(Voice voice) override;
    void resume(Voice voice) override;
    void stop(Voice voice) override;
    void setVolume(Voice voice, float volume) override;
    bool isPlaying(Voice voice) const override;

private:
    struct Decoded {
        std::weak_ptr<AudioClip> clip;
        Mix_Chunk* chunk;
    };
    SdlMixerDevice();
    // The channel still playing this voice, or -1 once another voice has taken it.
    int channelOf(Voice voice) const;
    Mix_Chunk* decode(const std::shared_ptr<AudioClip>& clip);
    void forgetUnusedChunks();
    // The voice on the music stream, or 0 when the stream cannot take one now.
    Voice stream(const std::shared_ptr<AudioClip>& clip, float volume);
    void endStream();

    std::vector<Voice> channelVoice_;
    std::map<const AudioClip*, Decoded> decoded_;
    Voice lastVoice_ = 0;
    // The stream reads the clip's bytes as it plays, so the clip is held until the stream ends.
    Mix_Music* music_ = nullptr;
    std::shared_ptr<AudioClip> musicClip_;
    Voice musicVoice_ = 0;
};

} // namespace amorelle

/*
 * Plays clips as numbered voices through SDL_mixer. A looped clip tries the single music stream
 * first; if that is taken or fails, and for sounds played once, the clip is decoded to a chunk and
 * put on a channel. Voice numbers count up from 1, and 0 means no voice. The other calls turn a
 * voice back into the stream or a channel, and a voice that has lost its place is quietly ignored.
 */
#include "platform/SdlMixerDevice.h"

#include "platform/AudioClip.h"
#include "platform/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace amorelle {
namespace {

// Maps 0 to 1 onto the mixer's 0 to 128, so 0.5 gives 64; values outside are clamped.
int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

} // namespace

Result<std::unique_ptr<SdlMixerDevice>> SdlMixerDevice::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return Error{std::string("cannot start SDL audio: ") + SDL_GetError()};
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // The reason is copied before the shutdown calls, which could change SDL's error text.
        const std::string reason = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Error{"cannot open the sound device: " + reason};
    }
    Mix_AllocateChannels(channelCount);
    return std::unique_ptr<SdlMixerDevice>(new SdlMixerDevice());
}

SdlMixerDevice::SdlMixerDevice() : channelVoice_(channelCount, 0) {}

// Playback stops before the chunks are freed, and they are freed before the mixer closes, so no
// channel is left reading released samples.
SdlMixerDevice::~SdlMixerDevice() {
    endStream();
    Mix_HaltChannel(-1);
    for (auto& [key, decoded] : decoded_) Mix_FreeChunk(decoded.chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Chunks are keyed by the clip's address, which a later clip can reuse; the expired weak pointer
// tells an old entry from a current one.
Mix_Chunk* SdlMixerDevice::decode(const std::shared_ptr<AudioClip>& clip) {
    if (auto found = decoded_.find(clip.get()); found != decoded_.end() && !found->second.clip.expired())
        return found->second.chunk;
    forgetUnusedChunks();
    const std::string& bytes = clip->encodedBytes();
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes the mixer close the stream itself, also when loading fails.
    Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
    if (!chunk) {
        Log::warning("cannot decode sound " + clip->name() + ": " + Mix_GetError());
        return nullptr;
    }
    // A new clip at the address of a freed one that is still sounding: the old sound ends here.
    if (auto stale = decoded_.find(clip.get()); stale != decoded_.end()) {
        for (int channel = 0; channel < channelCount; ++channel)
            if (Mix_GetChunk(channel) == stale->second.chunk) Mix_HaltChannel(channel);
        Mix_FreeChunk(stale->second.chunk);
    }
    decoded_[clip.get()] = {clip, chunk};
    return chunk;
}

void SdlMixerDevice::forgetUnusedChunks() {
    for (auto it = decoded_.begin(); it != decoded_.end();) {
        bool inUse = false;
        for (int channel = 0; channel < channelCount; ++channel)
            inUse = inUse || (Mix_Playing(channel) && Mix_GetChunk(channel) == it->second.chunk);
        // Both conditions are needed: a living clip may be played again, and a sounding chunk must
        // not be freed. A paused channel still counts as playing to Mix_Playing, so its chunk
        // stays.
        if (it->second.clip.expired() && !inUse) {
            Mix_FreeChunk(it->second.chunk);
            it = decoded_.erase(it);
        } else {
            ++it;
        }
    }
}

// Returning 0 is no error for the caller: play then decodes the clip and loops it on a channel.
AudioDevice::Voice SdlMixerDevice::stream(const std::shared_ptr<AudioClip>& clip, float volume) {
    // A voice on the stream, even paused, keeps it; one that was stopped or has ended gives it up.
    if (musicVoice_ != 0 && Mix_PlayingMusic()) return 0;
    endStream();
    const std::string& bytes = clip->encodedBytes();
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Music* music = source ? Mix_LoadMUS_RW(source, 1) : nullptr;
    if (!music) return 0;
    Mix_VolumeMusic(mixerVolume(volume));
    if (Mix_PlayMusic(music, -1) != 0) {
        Mix_FreeMusic(music);
        return 0;
    }
    music_ = music;
    musicClip_ = clip;
    musicVoice_ = ++lastVoice_;
    return musicVoice_;
}

// The music is freed before the clip is released, because it reads the clip's bytes. Calling this
// with no stream open is harmless.
void SdlMixerDevice::endStream() {
    if (music_) {
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
    }
    music_ = nullptr;
    musicClip_ = nullptr;
    musicVoice_ = 0;
}

AudioDevice::Voice SdlMixerDevice::play(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) {
    if (!clip) return 0;
    if (loop)
        if (const Voice voice = stream(clip, volume); voice != 0) return voice;
    Mix_Chunk* chunk = decode(clip);
    if (!chunk) return 0;
    // The first -1 takes any free channel; the last argument is the number of repeats, where -1
    // loops without end and 0 plays once.
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        Log::warning("no free sound channel for " + clip->name());
        return 0;
    }
    // A channel keeps the volume of its previous sound, so it is set for each new one.
    Mix_Volume(channel, mixerVolume(volume));
    // Overwriting the slot retires the earlier voice: if channel 3 held voice 7 and now gets 12,
    // channelOf(7) returns -1 and a late stop(7) cannot cut off the new sound.
    channelVoice_[static_cast<size_t>(channel)] = ++lastVoice_;
    return lastVoice_;
}

int SdlMixerDevice::channelOf(Voice voice) const {
    // Slots without a voice hold 0, so a search for 0 would find one of them.
    if (voice == 0) return -1;
    const auto found = std::find(channelVoice_.begin(), channelVoice_.end(), voice);
    return found == channelVoice_.end() ? -1 : static_cast<int>(found - channelVoice_.begin());
}

void SdlMixerDevice::pause(Voice voice) {
    if (voice != 0 && voice == musicVoice_)
        Mix_PauseMusic();
    else if (const int channel = channelOf(voice); channel >= 0)
        Mix_Pause(channel);
}

void SdlMixerDevice::resume(Voice voice) {
    if (voice != 0 && voice == musicVoice_)
        Mix_ResumeMusic();
    else if (const int channel = channelOf(voice); channel >= 0)
        Mix_Resume(channel);
}

void SdlMixerDevice::stop(Voice voice) {
    if (voice != 0 && voice == musicVoice_) {
        endStream();
    } else if (const int channel = channelOf(voice); channel >= 0) {
        Mix_HaltChannel(channel);
        channelVoice_[static_cast<size_t>(channel)] = 0;
    }
}

void SdlMixerDevice::setVolume(Voice voice, float volume) {
    if (voice != 0 && voice == musicVoice_)
        Mix_VolumeMusic(mixerVolume(volume));
    else if (const int channel = channelOf(voice); channel >= 0)
        Mix_Volume(channel, mixerVolume(volume));
}

// A paused voice reads as not playing. A finished sound keeps its slot until the channel is
// reused, so the mixer is asked as well.
bool SdlMixerDevice::isPlaying(Voice voice) const {
    if (voice != 0 && voice == musicVoice_) return Mix_PlayingMusic() && !Mix_PausedMusic();
    const int channel = channelOf(voice);
    return channel >= 0 && Mix_Playing(channel) && !Mix_Paused(channel);
}

} // namespace amorelle

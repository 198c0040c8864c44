/*
 * Simulates playback by arithmetic on the injected clock, without timers or sound. play records a
 * State with its start time under a new number; position and isPlaying work out from it, on
 * demand, how far the voice has got. Calls with an unknown voice change nothing.
 */
#include "platform/NullAudioDevice.h"

#include "platform/AudioClip.h"

namespace amorelle {

NullAudioDevice::NullAudioDevice(std::function<double()> now) : now_(std::move(now)) {}

const NullAudioDevice::State* NullAudioDevice::find(Voice voice) const {
    auto found = voices_.find(voice);
    return found == voices_.end() ? nullptr : &found->second;
}

AudioDevice::Voice NullAudioDevice::play(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) {
    if (!clip) return 0;
    // Finished voices are forgotten as new ones start, so a long run does not pile them up.
    std::erase_if(voices_, [this](const auto& entry) {
        // Paused voices are kept because resume may still need them.
        return entry.second.stopped || (!entry.second.paused && !isPlaying(entry.first));
    });
    State state;
    state.length = clip->duration();
    state.loop = loop;
    state.volume = volume;
    state.startedAt = now_();
    // Numbers start at 1, so the 0 returned for a null clip names no voice.
    voices_[++lastVoice_] = state;
    return lastVoice_;
}

void NullAudioDevice::pause(Voice voice) {
    auto found = voices_.find(voice);
    if (found == voices_.end() || found->second.paused || !isPlaying(voice)) return;
    // Read before paused is set, since position ignores the clock for a paused voice.
    found->second.heardBefore = position(voice);
    found->second.paused = true;
}

void NullAudioDevice::resume(Voice voice) {
    auto found = voices_.find(voice);
    if (found == voices_.end() || !found->second.paused || found->second.stopped) return;
    found->second.paused = false;
    found->second.startedAt = now_();
}

void NullAudioDevice::stop(Voice voice) {
    if (auto found = voices_.find(voice); found != voices_.end()) found->second.stopped = true;
}

void NullAudioDevice::setVolume(Voice voice, float volume) {
    if (auto found = voices_.find(voice); found != voices_.end()) found->second.volume = volume;
}

double NullAudioDevice::position(Voice voice) const {
    const State* state = find(voice);
    if (!state) return 0;
    // Started at 10, paused at 13 and resumed at 20, a voice is at 3 + (22 - 20) = 5 at time 22.
    return state->paused || state->stopped ? state->heardBefore
                                           : state->heardBefore + (now_() - state->startedAt);
}

bool NullAudioDevice::isPlaying(Voice voice) const {
    const State* state = find(voice);
    if (!state || state->paused || state->stopped) return false;
    // The position of a looped voice is not wrapped and keeps growing past the length.
    return state->loop || position(voice) < state->length;
}

float NullAudioDevice::volume(Voice voice) const {
    const State* state = find(voice);
    return state ? state->volume : -1;
}

} // namespace amorelle

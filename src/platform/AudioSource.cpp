/*
 * Turns play, pause and stop into commands on the mixer's device, addressed by a voice handle in
 * which 0 means nothing was started. The commands need the mixer that awake looks up. Volume and
 * group changes are stored at once and also sent to the voice if there is one, so they hold for
 * the next play too.
 */
#include "platform/AudioSource.h"

#include "platform/AudioClip.h"
#include "platform/AudioMixer.h"
#include "platform/Log.h"

#include <algorithm>

namespace amorelle {

void AudioSource::awake() {
    if (!AudioMixer::exists()) return;
    mixer_ = &AudioMixer::current();
    mixer_->attach(*this);
    // A group chosen before awake is kept.
    if (!group_) group_ = &mixer_->masterGroup();
}

void AudioSource::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    refreshVolume();
}

void AudioSource::setOutputGroup(AudioMixerGroup* group) {
    group_ = group;
    refreshVolume();
}

float AudioSource::effectiveVolume() const {
    return volume_ * (mixer_ ? mixer_->groupVolume(group_) : 1.0f);
}

void AudioSource::play() {
    if (!mixer_) {
        Log::warning("no sound device: " + (clip ? clip->name() : std::string("a source")) + " stays silent");
        return;
    }
    // Stopping comes before the clip check, so playing with no clip still silences the old voice.
    stop();
    if (!clip || !isActiveAndEnabled()) return;
    voice_ = mixer_->device().play(clip, loop, effectiveVolume());
}

void AudioSource::pause() {
    // A voice that has already ended is not marked paused.
    if (!mixer_ || !voice_ || paused_ || !mixer_->device().isPlaying(voice_)) return;
    mixer_->device().pause(voice_);
    paused_ = true;
}

void AudioSource::unPause() {
    if (!mixer_ || !voice_ || !paused_) return;
    mixer_->device().resume(voice_);
    paused_ = false;
}

void AudioSource::stop() {
    if (mixer_ && voice_) mixer_->device().stop(voice_);
    voice_ = 0;
    paused_ = false;
}

bool AudioSource::isPlaying() const {
    return mixer_ && voice_ && mixer_->device().isPlaying(voice_);
}

void AudioSource::refreshVolume() {
    if (mixer_ && voice_) mixer_->device().setVolume(voice_, effectiveVolume());
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    stop();
    if (mixer_) mixer_->detach(*this);
    mixer_ = nullptr;
}

} // namespace amorelle

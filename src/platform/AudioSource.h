#pragma once

#include "platform/AudioDevice.h"
#include "platform/Component.h"

#include <memory>
#include <string>

namespace amorelle {

class AudioClip;
class AudioMixer;
class AudioMixerGroup;

// Plays one clip at a time through the mixer: from the start, paused and resumed where it was, stopped.
// It is heard at its own volume times its group's levels, and follows every change of them while it plays.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;

    float volume() const { return volume_; }
    // Linear, 0 to 1.
    void setVolume(float volume);
    AudioMixerGroup* outputGroup() const { return group_; }
    void setOutputGroup(AudioMixerGroup* group);

    void play();
    void pause();
    void unPause();
    void stop();
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // The linear volume the device plays it at now.
    float effectiveVolume() const;

protected:
    void awake() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioMixer;
    void refreshVolume();
    void mixerGone() {
        mixer_ = nullptr;
        voice_ = 0;
    }

    AudioMixer* mixer_ = nullptr;
    AudioMixerGroup* group_ = nullptr;
    AudioDevice::Voice voice_ = 0;
    float volume_ = 1;
    bool paused_ = false;
};

} // namespace amorelle

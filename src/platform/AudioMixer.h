#pragma once

#include "platform/AudioDevice.h"
#include "platform/Lifetime.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace amorelle {

class AudioSource;

// A group of the mixer: sources routed to it are heard at the product of its level and every level above.
class AudioMixerGroup {
public:
    AudioMixerGroup(std::string name, AudioMixerGroup* parent, std::string parameter)
        : name_(std::move(name)), parent_(parent), parameter_(std::move(parameter)) {}

    const std::string& name() const { return name_; }
    AudioMixerGroup* parent() const { return parent_; }
    // The exposed parameter that sets its level in decibels.
    const std::string& parameter() const { return parameter_; }

private:
    std::string name_;
    AudioMixerGroup* parent_;
    std::string parameter_;
};

// The one mixer of the game: groups in a tree, each with an exposed level in decibels (0 full, -80 and
// below silent), and snapshots that move several levels at once. Every source plays on its device at its
// own volume times the linear levels of its group and all the groups above.
class AudioMixer {
public:
    struct GroupDefinition {
        std::string name;
        std::string parent;
        std::string parameter;
    };
    static constexpr float silentDecibels = -80;

    // Master, then Music and Effects, then the menu and episode music, with the game's parameter names.
    static std::vector<GroupDefinition> standardGroups();
    static float decibelsToLinear(float decibels);

    explicit AudioMixer(std::unique_ptr<AudioDevice> device,
                        const std::vector<GroupDefinition>& groups = standardGroups());
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    static AudioMixer& current();
    static bool exists();

    AudioDevice& device() { return *device_; }
    AudioMixerGroup* findGroup(std::string_view name) const;
    AudioMixerGroup& masterGroup() const { return *groups_.front(); }

    // False, logged, for a parameter no group exposes.
    bool setFloat(std::string_view parameter, float decibels);
    std::optional<float> getFloat(std::string_view parameter) const;
    // The linear level a source in this group is heard at (1 for none).
    float groupVolume(const AudioMixerGroup* group) const;

    // A snapshot holds levels for some parameters; moving to it slides them there over the given time on
    // the engine's tweens (at once with no time or no engine).
    void addSnapshot(std::string name, std::map<std::string, float> decibels);
    bool transitionToSnapshot(std::string_view name, float seconds);

private:
    friend class AudioSource;
    void attach(AudioSource& source);
    void detach(AudioSource& source);
    void refreshVolumes();

    std::unique_ptr<AudioDevice> device_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::map<std::string, float, std::less<>> parameters_;
    std::map<std::string, std::map<std::string, float>, std::less<>> snapshots_;
    std::vector<AudioSource*> sources_;
    // A new snapshot transition ends the one before.
    std::unique_ptr<Lifetime> transition_;
};

} // namespace amorelle

/*
 * Keeps the group tree, the level of each exposed parameter and the list of attached sources.
 * After construction levels change only through setFloat, which has each attached source refresh
 * its volume; snapshots go through it too, at once or step by step from tweens. The mixer
 * registers itself as the current one when built and, when destroyed, first tells its sources that
 * it is going.
 */
#include "platform/AudioMixer.h"

#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Global.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace amorelle {
namespace {

constexpr Global<AudioMixer> currentMixer{};

} // namespace

std::vector<AudioMixer::GroupDefinition> AudioMixer::standardGroups() {
    return {{"Master", "", "master"},
            {"Music", "Master", "musicVol"},
            {"Effects", "Master", "FXVol"},
            {"Menu", "Music", "menuVol"},
            {"Episode", "Music", "episodVol"}};
}

float AudioMixer::decibelsToLinear(float decibels) {
    // -20 decibels give 0.1. At -80 the result is exactly 0 instead of 0.0001, and levels above 0
    // are held at 1.
    if (decibels <= silentDecibels) return 0;
    return std::min(1.0f, std::pow(10.0f, decibels / 20));
}

AudioMixer::AudioMixer(std::unique_ptr<AudioDevice> device, const std::vector<GroupDefinition>& groups)
    : device_(std::move(device)) {
    if (currentMixer) throw std::logic_error("only one audio mixer may run at a time");
    if (groups.empty()) throw std::logic_error("a mixer needs a master group");
    for (const GroupDefinition& group : groups) {
        // Only groups already made are searched, so a parent must be listed before its children.
        // The parent pointers survive the growth of groups_ because each group has its own
        // allocation.
        AudioMixerGroup* parent = group.parent.empty() ? nullptr : findGroup(group.parent);
        if (!group.parent.empty() && !parent)
            throw std::logic_error("mixer group " + group.name + " names an unknown parent " + group.parent);
        groups_.push_back(std::make_unique<AudioMixerGroup>(group.name, parent, group.parameter));
        if (!group.parameter.empty()) parameters_[group.parameter] = 0;
    }
    // The newest mixer is the one sources route through.
    currentMixer.reset();
    // Registering comes last, so a constructor that throws over a bad group leaves no half-built
    // mixer as the current one.
    currentMixer.attach(*this);
}

AudioMixer::~AudioMixer() {
    // The device still exists here, since members are destroyed after this body.
    for (AudioSource* source : sources_) source->mixerGone();
    currentMixer.detach(*this);
}

AudioMixer& AudioMixer::current() {
    return currentMixer.require("no audio mixer is running");
}

bool AudioMixer::exists() {
    return currentMixer.get() != nullptr;
}

AudioMixerGroup* AudioMixer::findGroup(std::string_view name) const {
    for (const auto& group : groups_)
        if (group->name() == name) return group.get();
    return nullptr;
}

bool AudioMixer::setFloat(std::string_view parameter, float decibels) {
    auto found = parameters_.find(parameter);
    if (found == parameters_.end()) {
        Log::warning("the mixer has no parameter " + std::string(parameter));
        return false;
    }
    if (found->second != decibels) {
        found->second = decibels;
        refreshVolumes();
    }
    return true;
}

std::optional<float> AudioMixer::getFloat(std::string_view parameter) const {
    auto found = parameters_.find(parameter);
    return found == parameters_.end() ? std::nullopt : std::optional<float>(found->second);
}

float AudioMixer::groupVolume(const AudioMixerGroup* group) const {
    float volume = 1;
    // With menuVol and musicVol at -20 and master at 0, a source in Menu is heard at 0.1 * 0.1 * 1
    // = 0.01. A group without a known parameter counts as full.
    for (const AudioMixerGroup* at = group; at; at = at->parent())
        if (auto level = getFloat(at->parameter())) volume *= decibelsToLinear(*level);
    return volume;
}

void AudioMixer::addSnapshot(std::string name, std::map<std::string, float> decibels) {
    snapshots_[std::move(name)] = std::move(decibels);
}

bool AudioMixer::transitionToSnapshot(std::string_view name, float seconds) {
    auto found = snapshots_.find(name);
    if (found == snapshots_.end()) {
        Log::warning("the mixer has no snapshot " + std::string(name));
        return false;
    }
    // Replaced before either branch, so an older slide cannot write over levels that are set at
    // once.
    transition_ = std::make_unique<Lifetime>();
    if (seconds <= 0 || !Engine::exists()) {
        for (const auto& [parameter, level] : found->second) setFloat(parameter, level);
        return true;
    }
    for (const auto& [parameter, level] : found->second) {
        // Sliding starts from the present level, so interrupting another slide makes no jump. An
        // unknown parameter is skipped silently here, while the branch above logs it through
        // setFloat.
        const std::optional<float> from = getFloat(parameter);
        if (!from) continue;
        // The callback holds its own copy of the name, because addSnapshot may replace the
        // snapshot while the slide runs.
        Engine::current().tweens().to<float>(
            transition_->watch(), *from, level, seconds,
            [this, name = parameter](const float& value) { setFloat(name, value); });
    }
    return true;
}

void AudioMixer::attach(AudioSource& source) {
    sources_.push_back(&source);
}

void AudioMixer::detach(AudioSource& source) {
    std::erase(sources_, &source);
}

void AudioMixer::refreshVolumes() {
    for (AudioSource* source : sources_) source->refreshVolume();
}

} // namespace amorelle

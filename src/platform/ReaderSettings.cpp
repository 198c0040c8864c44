/*
 * Moves the reader's choices between the settings store and plain fields, bringing volumes into 0
 * to 100 both ways, and turns them into what the interface and mixer use. Text speeds are kept as
 * letters per second, and their place in the list is worked out anew when asked for.
 */
#include "platform/ReaderSettings.h"

#include "platform/AudioMixer.h"
#include "platform/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace amorelle {

namespace {
int percent(int value) {
    return std::clamp(value, 0, 100);
}
} // namespace

ReaderSettings ReaderSettings::load(const SettingsStore& settings) {
    ReaderSettings read;
    read.lettersPerSecond = std::max(0, settings.getInt(std::string(textSpeedKey), 0));
    read.skip = settings.getInt(std::string(skipKey), 0) == 1;
    read.autoAdvance = settings.getInt(std::string(autoKey), 0) == 1;
    read.musicVolume = percent(settings.getInt(std::string(musicVolumeKey), 100));
    read.effectsVolume = percent(settings.getInt(std::string(effectsVolumeKey), 100));
    return read;
}

void ReaderSettings::store(SettingsStore& settings) const {
    settings.setInt(std::string(textSpeedKey), lettersPerSecond);
    settings.setInt(std::string(skipKey), skip ? 1 : 0);
    settings.setInt(std::string(autoKey), autoAdvance ? 1 : 0);
    settings.setInt(std::string(musicVolumeKey), percent(musicVolume));
    settings.setInt(std::string(effectsVolumeKey), percent(effectsVolume));
}

int ReaderSettings::textSpeedIndex() const {
    if (lettersPerSecond <= 0) return 0;
    // Speeds fall from index 1 on, so the first one not above the stored value wins: 60 gives
    // index 2 (45), while 10 is below them all and gets the last index.
    for (size_t i = 1; i < textSpeeds.size(); ++i)
        if (lettersPerSecond >= textSpeeds[i]) return static_cast<int>(i);
    return static_cast<int>(textSpeeds.size()) - 1;
}

void ReaderSettings::nextTextSpeed() {
    const size_t next = (static_cast<size_t>(textSpeedIndex()) + 1) % textSpeeds.size();
    lettersPerSecond = textSpeeds[next];
}

float ReaderSettings::decibelsFor(int value) {
    const int clamped = percent(value);
    if (clamped == 0) return AudioMixer::silentDecibels;
    // 50 gives about -6 dB and 10 gives -20; zero has returned already, as its logarithm is not
    // finite.
    return std::max(AudioMixer::silentDecibels, 20 * std::log10(static_cast<float>(clamped) / 100));
}

} // namespace amorelle

#pragma once

#include <array>
#include <string_view>

namespace amorelle {

class SettingsStore;

// The reader's comforts as the settings store keeps them. A player who never touches them reads as
// before: lines appear whole, nothing skips or advances alone, both volumes are full.
struct ReaderSettings {
    static constexpr std::string_view textSpeedKey = "textSpeed";
    static constexpr std::string_view skipKey = "skip";
    static constexpr std::string_view autoKey = "auto";
    static constexpr std::string_view musicVolumeKey = "musicLevel";
    static constexpr std::string_view effectsVolumeKey = "FXLevel";

    // Letters a second of each text speed the settings offer, in the order a tap steps through them;
    // 0 shows the line whole.
    static constexpr std::array<int, 4> textSpeeds{0, 90, 45, 20};
    // The names of those speeds in the interface's text table.
    static constexpr std::array<std::string_view, 4> textSpeedNames{"speed_instant", "speed_fast",
                                                                    "speed_normal", "speed_slow"};

    int lettersPerSecond = 0;
    bool skip = false;
    bool autoAdvance = false;
    // Percent, 0 to 100.
    int musicVolume = 100;
    int effectsVolume = 100;

    static ReaderSettings load(const SettingsStore& settings);
    // Writes every key; the caller saves the store.
    void store(SettingsStore& settings) const;

    // The index in textSpeeds of the stored speed (an unknown one counts as the nearest slower one).
    int textSpeedIndex() const;
    void nextTextSpeed();

    // A percent as the mixer's level: 100 is 0 dB, every halving about 6 dB less, 0 silent.
    static float decibelsFor(int percent);
};

} // namespace amorelle

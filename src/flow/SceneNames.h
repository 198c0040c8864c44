#pragma once

// Every scene and overlay by the one name the scene registry, the game manager's switches and the
// tests know it by.
namespace amorelle::sceneNames {

// Scenes: loading one replaces the one before.
inline constexpr const char* preload = "Preload";
// The novel menu.
inline constexpr const char* loadEpisode = "LoadEpisode";
inline constexpr const char* novel = "Novel";
// An episode opened by --preview, without the menu around it.
inline constexpr const char* preview = "Preview";
inline constexpr const char* skinEditor = "SkinEditorScene";
// Built-in checks of the engine, opened only by --scene.
inline constexpr const char* engineCheck = "EngineCheck";
inline constexpr const char* testPanorama = "Test_panoramaTO";

// Overlays: added over whatever is on screen and closed by name.
inline constexpr const char* settings = "settings";
inline constexpr const char* simpleLoader = "simpleLoader";
inline constexpr const char* report = "Popap_report";
inline constexpr const char* loginAlert = "loginAlert";
inline constexpr const char* showItem = "ShowItem";
inline constexpr const char* episodeEnded = "EpisodeEnded";
inline constexpr const char* dailyBonus = "DaylyBonus";
inline constexpr const char* bonus = "Bonus";
inline constexpr const char* bonusEnglish = "Bonus_en";
inline constexpr const char* referral = "referal";
inline constexpr const char* redemptions = "redemptions";
inline constexpr const char* contest = "konkursPop";
inline constexpr const char* houseAd = "houseAd";

// The bonus screen has one overlay a language: the Russian one carries the contest strip.
constexpr const char* bonusFor(int languageIndex) {
    return languageIndex == 0 ? bonus : bonusEnglish;
}

} // namespace amorelle::sceneNames

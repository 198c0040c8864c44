#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Tween.h"
#include "story/StoryServices.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace amorelle {

class AudioClip;
class AudioMixer;
class AudioSource;

// The story's music and sound effects, and every volume level: the exposed parameters of the one mixer,
// in decibels (0 full, -80 silent). One lives for the whole run, on the game manager's object: another
// one added anywhere goes at once.
class AudioManager : public Component, public StorySound {
public:
    ~AudioManager() override;

    // Set in the scene; the running mixer when left empty.
    AudioMixer* mixer = nullptr;
    // Plays the music, looped.
    AudioSource* episodeSource = nullptr;
    // The pool for sound effects.
    std::vector<AudioSource*> sources;
    std::shared_ptr<AudioClip> episodMusic;

    std::string ep_path;
    std::string currentBGMusicName;
    TweenRef<float> masterToLow;
    TweenRef<float> masterToHight;
    bool soundOn = false;
    bool FXOn = false;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> dictClips;

    bool masterIsLow() const { return masterIsLow_; }

    // Re-reads the music and effects switches from the settings and steps their levels there.
    void updateStatus() { updateStatus(true); }
    void updateStatus(bool animated);
    void masterVolumeAnimate(bool toLow) override;
    // The callback runs once, when the next master fade ends; a newer one replaces it.
    void masterVolumeAnimate(bool toLow, std::function<void(bool)> callback);
    void PlayMenu();
    void playEpisodeMusic() override;
    void returnToMain();
    // Around full-screen advertisements.
    void cwitchMasterSound(bool turnOn);
    void pauseAll();
    void playBGMusic(std::string_view name) override;
    void playSoundWithName(std::string_view name) override;
    void playAudioClip(const std::shared_ptr<AudioClip>& clip);
    // The first clip of a name stays.
    void addClipForName(const std::string& name, std::shared_ptr<AudioClip> clip);
    void clearAll() { dictClips.clear(); }
    // The built-in clip "Audio/" + name becomes the episode music, loaded in the background; the first
    // episode also brings its built-in effects when effects are on.
    void prepareForEpispde(std::string_view name);
    void prepareForEpispde(std::string_view name, std::shared_ptr<AudioClip> clip);

    // The mixer's snapshots are not used for the story's levels.
    void SnapshotStarting() {}
    void SnapshotMusic() {}
    void SnapshotMusic2() {}
    void SnapshotMusic3() {}

protected:
    void awake() override;
    void start() override;

private:
    void prepare();
    AudioMixer* activeMixer();
    void setLevel(std::string_view parameter, float decibels);
    float level(std::string_view parameter);
    // Five equal steps 0.2 s apart, then one more frame.
    Routine changeLevelVol(std::string key, float level);
    void startMasterFade(bool toLow);
    void afterAnimation();
    void chngeEpisodeSourceMusic(std::shared_ptr<AudioClip> clip);
    static std::shared_ptr<AudioClip> loadBuiltInClip(std::string_view name);

    bool prepared_ = false;
    bool masterIsLow_ = true;
    std::function<void(bool)> currentCallback;
    // When each pool source last started, so a full pool gives up its longest-playing effect.
    std::map<const AudioSource*, double> effectStartedAt_;

    struct BuiltInClips {
        std::shared_ptr<AudioClip> music;
        std::vector<std::pair<std::string, std::shared_ptr<AudioClip>>> effects;
    };
    std::uint64_t builtInLoads_ = 0;
    // Last, so that it is joined before anything it reports to goes.
    // Joined before the next load starts and when the manager goes.
    std::thread builtInLoader_;
};

} // namespace amorelle

/*
 * Drives the story's sound through mixer levels in decibels: stepped routines for the group levels
 * and two reusable tweens for the master. prepare() builds the tweens and applies the stored
 * switches once, and the calls that change levels run it first, so they may come before start(). A
 * music change hangs on the master fade: its end reaches afterAnimation(), which runs the one
 * waiting callback, which swaps the clip and starts the fade up. Built-in clips are decoded on a
 * worker thread, and the result is posted to the main thread before episodMusic or dictClips is
 * touched.
 */
#include "story/AudioManager.h"

#include "platform/AudioClip.h"
#include "platform/AudioMixer.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Lifetime.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "platform/Log.h"
#include "platform/ReaderSettings.h"
#include "platform/SettingsStore.h"

namespace amorelle {
namespace {

constexpr float silent = AudioMixer::silentDecibels;
constexpr float full = 0;
constexpr int levelSteps = 5;
constexpr float levelStepSeconds = 0.2f;
constexpr float masterDownSeconds = 0.4f;
constexpr float masterUpSeconds = 2.0f;

// Searches the object and everything below it. A manager whose object is already due to be
// destroyed does not count, so of two newcomers that see each other only the first to awake goes.
bool holdsAnother(const GameObject& object, const AudioManager& self) {
    for (const AudioManager* found : object.getComponents<AudioManager>())
        if (found != &self && !object.destroyRequested()) return true;
    for (const auto& child : object.children())
        if (holdsAnother(*child, self)) return true;
    return false;
}

} // namespace

void AudioManager::awake() {
    for (const Scene* scene : engine().scenes().scenesInOrder())
        for (const auto& root : scene->roots())
            if (holdsAnother(*root, *this)) {
                // The whole game object goes, with whatever else sits on it.
                gameObject().destroy();
                return;
            }
}

void AudioManager::start() {
    // The newcomer that goes prepares nothing: the levels stay the living one's.
    if (!gameObject().destroyRequested()) prepare();
}

AudioManager::~AudioManager() {
    // Destroying a std::thread that is still joinable ends the program.
    if (builtInLoader_.joinable()) builtInLoader_.join();
}

// Looked up at each use until found, so a manager that awakes before the mixer exists still picks
// it up later.
AudioMixer* AudioManager::activeMixer() {
    if (!mixer && AudioMixer::exists()) mixer = &AudioMixer::current();
    return mixer;
}

void AudioManager::setLevel(std::string_view parameter, float decibels) {
    if (AudioMixer* target = activeMixer()) target->setFloat(parameter, decibels);
}

// Without a mixer, or without a value for the parameter, the level counts as full.
float AudioManager::level(std::string_view parameter) {
    AudioMixer* source = activeMixer();
    return source ? source->getFloat(parameter).value_or(full) : full;
}

void AudioManager::prepare() {
    if (prepared_) return;
    // Set before the work below, because updateStatus() calls prepare() again and the two would
    // otherwise recurse without end.
    prepared_ = true;
    auto setMaster = [this](float decibels) { setLevel("master", decibels); };
    // Both tweens are built once, paused and kept alive for reuse. startMasterFade() replaces the
    // start values given here with the actual level at every fade.
    masterToLow = engine()
                      .tweens()
                      .to<float>(lifetime(), full, silent, masterDownSeconds, setMaster)
                      .ease(Ease::OutSine)
                      .keepAlive()
                      .paused()
                      .onComplete([this] { afterAnimation(); });
    masterToHight = engine()
                        .tweens()
                        .to<float>(lifetime(), silent, full, masterUpSeconds, setMaster)
                        .ease(Ease::OutQuad)
                        .keepAlive()
                        .paused()
                        .onComplete([this] { afterAnimation(); });
    // The manager starts counting the master as down; the level says so too, so the first fade up
    // comes out of silence instead of jumping there.
    setLevel("master", silent);
    soundOn = SettingsStore::shared().getInt("sound") == 1;
    updateStatus(false);
}

void AudioManager::updateStatus(bool /*animated*/) {
    prepare();
    // A stored 1 means on; any other value means off.
    soundOn = SettingsStore::shared().getInt("sound") == 1;
    FXOn = SettingsStore::shared().getInt("FX") == 1;
    // A switch that is on plays its group at the level of its slider.
    const ReaderSettings levels = ReaderSettings::load(SettingsStore::shared());
    startRoutine(
        changeLevelVol("musicVol", soundOn ? ReaderSettings::decibelsFor(levels.musicVolume) : silent));
    startRoutine(changeLevelVol("FXVol", FXOn ? ReaderSettings::decibelsFor(levels.effectsVolume) : silent));
}

// Steps from the level found at the start: from -80 to 0 the step is 16, giving -64, -48, -32, -16
// and 0. The first step comes before any wait, so the target is set after about 0.8 s. The key is
// taken by value because the routine outlives the call that started it.
Routine AudioManager::changeLevelVol(std::string key, float target) {
    const float from = level(key);
    const float step = (target - from) / levelSteps;
    for (int i = 1; i <= levelSteps; ++i) {
        setLevel(key, from + step * static_cast<float>(i));
        co_await WaitSeconds{levelStepSeconds};
    }
    co_await NextFrame{};
}

void AudioManager::masterVolumeAnimate(bool toLow) {
    prepare();
    // Already there or on the way: nothing to do.
    if (toLow == masterIsLow_) return;
    startMasterFade(toLow);
}

// masterIsLow_ turns when a fade starts, not when it ends, so it tells where the master is
// heading. The opposite tween is paused first, or both would write the same level.
void AudioManager::startMasterFade(bool toLow) {
    masterIsLow_ = toLow;
    // From wherever the level is, so a fade turned back halfway does not jump.
    const float from = level("master");
    if (toLow) {
        masterToHight.pause();
        masterToLow.changeStartValue(from).restart();
    } else {
        masterToLow.pause();
        masterToHight.changeStartValue(from).restart();
    }
}

void AudioManager::masterVolumeAnimate(bool toLow, std::function<void(bool)> callback) {
    // Stored before the fade is asked for. If the master already stands on that side, no fade
    // starts and the callback waits for the next one that ends.
    currentCallback = std::move(callback);
    masterVolumeAnimate(toLow);
}

void AudioManager::afterAnimation() {
    // Taken out and cleared before it runs, so a callback that stores a new one does not have it
    // wiped afterwards.
    std::function<void(bool)> callback = std::move(currentCallback);
    currentCallback = nullptr;
    if (callback) callback(true);
}

void AudioManager::PlayMenu() {
    prepare();
    startRoutine(changeLevelVol("menuVol", full));
    startRoutine(changeLevelVol("episodVol", silent));
}

// With music switched off nothing starts. Without a clip or a source the levels still go over to
// the episode's side; with the right clip already playing, neither the clip nor the levels are
// touched.
void AudioManager::playEpisodeMusic() {
    prepare();
    if (!soundOn) return;
    if (!episodMusic) {
        Log::warning("episodMusic == null");
    } else if (episodeSource) {
        if (episodeSource->clip != episodMusic) {
            episodeSource->clip = episodMusic;
            episodeSource->loop = true;
            episodeSource->play();
        } else if (!episodeSource->isPlaying()) {
            episodeSource->play();
        } else {
            return;
        }
    }
    startRoutine(changeLevelVol("menuVol", silent));
    startRoutine(changeLevelVol("episodVol", full));
}

void AudioManager::returnToMain() {
    if (episodeSource) episodeSource->stop();
}

// Steps the master instead of fading it: masterIsLow_ keeps its value and no waiting callback
// runs.
void AudioManager::cwitchMasterSound(bool turnOn) {
    prepare();
    startRoutine(changeLevelVol("master", turnOn ? full : silent));
}

void AudioManager::pauseAll() {
    if (episodeSource) episodeSource->pause();
    for (AudioSource* source : sources)
        if (source) source->pause();
}

// A name missing from dictClips leaves the current music as it is.
void AudioManager::playBGMusic(std::string_view name) {
    prepare();
    auto found = dictClips.find(name);
    if (found == dictClips.end()) return;
    if (!episodeSource) return;
    if (name == currentBGMusicName) {
        episodeSource->play();
        return;
    }
    // Recorded when the change is ordered, before the clip is swapped, so asking for the same name
    // during the fade does not order a second change.
    currentBGMusicName = std::string(name);
    // The copy keeps the clip alive through the fade even if dictClips is cleared meanwhile.
    std::shared_ptr<AudioClip> clip = found->second;
    // With nothing playing there is nothing to duck, so the clip is swapped at once.
    if (!episodeSource->isPlaying()) {
        chngeEpisodeSourceMusic(std::move(clip));
        return;
    }
    // Duck everything, swap the clip in the silence, and bring the sound back.
    currentCallback = [this, clip](bool) { chngeEpisodeSourceMusic(clip); };
    // On a fade already going down, its end runs the callback just stored; of two changes ordered
    // during one fade, the later one plays.
    if (!masterIsLow_) {
        startMasterFade(true);
    }
}

// Needs episodeSource to be set; playBGMusic() checks it before coming here.
void AudioManager::chngeEpisodeSourceMusic(std::shared_ptr<AudioClip> clip) {
    episodeSource->clip = std::move(clip);
    episodeSource->loop = true;
    episodeSource->play();
    if (masterIsLow_) {
        startMasterFade(false);
    }
}

// The effects switch is checked here and not in playAudioClip(), which plays whatever it is given.
void AudioManager::playSoundWithName(std::string_view name) {
    if (!FXOn) return;
    if (auto found = dictClips.find(name); found != dictClips.end()) playAudioClip(found->second);
}

void AudioManager::playAudioClip(const std::shared_ptr<AudioClip>& clip) {
    AudioSource* chosen = nullptr;
    // The first idle source in pool order is taken.
    for (AudioSource* source : sources)
        if (source && !source->isPlaying()) {
            chosen = source;
            break;
        }
    // Every source busy: the effect heard longest gives way, so the newest one is always heard.
    if (!chosen)
        for (AudioSource* source : sources)
            if (source && (!chosen || effectStartedAt_[source] < effectStartedAt_[chosen])) chosen = source;
    // An empty pool drops the effect.
    if (!chosen) return;
    chosen->clip = clip;
    chosen->loop = false;
    chosen->play();
    effectStartedAt_[chosen] = engine().time();
}

void AudioManager::addClipForName(const std::string& name, std::shared_ptr<AudioClip> clip) {
    dictClips.try_emplace(name, std::move(clip));
}

void AudioManager::prepareForEpispde(std::string_view name, std::shared_ptr<AudioClip> clip) {
    // ep_path is shared with the built-in overload: the same name again keeps the present music
    // and drops the clip passed in.
    if (name == ep_path) return;
    ep_path = std::string(name);
    episodMusic = std::move(clip);
}

// Runs on the worker thread, so it is static and touches no member. A failed load gives null.
std::shared_ptr<AudioClip> AudioManager::loadBuiltInClip(std::string_view name) {
    auto clip = AudioClip::loadBuiltIn("Audio/" + std::string(name) + ".ogg");
    if (!clip) {
        Log::warning("AudioManager: no built-in clip Audio/" + std::string(name) + ": " + clip.error());
        return nullptr;
    }
    return clip.value();
}

void AudioManager::prepareForEpispde(std::string_view name) {
    prepare();
    if (name == ep_path) return;
    ep_path = std::string(name);
    // FXOn is read here and carried along as a copy, so the worker does not read a member the main
    // thread may change.
    const bool withEffects = name == "ep1" && FXOn;
    const std::uint64_t load = ++builtInLoads_;
    // Assigning to a thread that is still joinable would end the program, so an earlier load is
    // waited for here.
    if (builtInLoader_.joinable()) builtInLoader_.join();
    // Decoding the files is left to a worker so that the frame goes on; the answer comes back on the
    // main thread, and only the latest episode's answer is taken.
    MainThreadQueue& mainThread = engine().mainThread();
    builtInLoader_ = std::thread([&mainThread, ticket = mainThread.beginWork(), name = ep_path, withEffects,
                                  load, receiver = lifetime(), this]() mutable {
        BuiltInClips clips{loadBuiltInClip(name), {}};
        if (withEffects)
            for (const char* effect : {"Door", "Taxi drive", "Click"})
                if (auto clip = loadBuiltInClip(effect)) clips.effects.emplace_back(effect, std::move(clip));
        mainThread.post(guarded(receiver, [this, load, withEffects, clips = std::move(clips)]() mutable {
            // An earlier load may have posted its answer before the next was ordered: answer 1
            // arriving when the counter stands at 2 is dropped.
            if (load != builtInLoads_) return;
            episodMusic = std::move(clips.music);
            if (!withEffects) return;
            // The built-in effects replace the whole dictionary, names added by addClipForName()
            // included.
            dictClips.clear();
            for (auto& [effect, clip] : clips.effects) dictClips.emplace(effect, std::move(clip));
        }));
        ticket.release();
    });
}

} // namespace amorelle

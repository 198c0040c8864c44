/*
 * Checks the audio manager's music, effects and volume levels against a mixer on a silent device
 * whose clock is the engine's. Time moves only when a test runs the engine, so fades are sampled
 * at exact moments with no real waiting. Tests write the shared settings, start the manager,
 * trigger a change, then read the mixer's decibels, the sources' clips or the device's voices.
 * Here -80 dB counts as silence and 0 dB as full. Settings changed after the start take effect
 * through updateStatus.
 */
#include "story/AudioManager.h"

#include "StageTestSupport.h"
#include "platform/AudioMixer.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/NullAudioDevice.h"
#include "platform/ReaderSettings.h"
#include "platform/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

using testing::silentClip;

class AudioManagerTest : public ::testing::Test {
protected:
    testing::TempDataDir dataDir;
    // The clock captures this and reads engine only when called, which is why it may name a member
    // declared further down. Members are destroyed in reverse order, so the engine and its sources
    // go while the mixer still stands.
    AudioMixer mixer{std::make_unique<NullAudioDevice>([this] { return engine.time(); })};
    NullAudioDevice& device = static_cast<NullAudioDevice&>(mixer.device());
    Engine engine;
    GameObject& object = engine.createObject("audio");
    AudioManager* manager = nullptr;
    AudioSource* music = nullptr;
    std::vector<AudioSource*> pool;
    std::shared_ptr<AudioClip> songA = silentClip("songA", 30);
    std::shared_ptr<AudioClip> songB = silentClip("songB", 30);

    // The settings store is shared, so both switches are put on before each test. A test that
    // wants one off overwrites it before startManager or calls updateStatus afterwards.
    void SetUp() override {
        SettingsStore::shared().setInt("sound", 1);
        SettingsStore::shared().setInt("FX", 1);
    }
    // Kept apart from SetUp so that a test can change settings first. The mixer, sources and clips
    // are all in place before the frame at the end runs; a test that adds clips does so after this
    // call.
    void startManager() {
        manager = &object.addComponent<AudioManager>();
        music = &object.createChild("music").addComponent<AudioSource>();
        manager->mixer = &mixer;
        manager->episodeSource = music;
        for (int i = 0; i < 3; ++i)
            pool.push_back(&object.createChild("fx" + std::to_string(i)).addComponent<AudioSource>());
        manager->sources = pool;
        manager->addClipForName("songA", songA);
        manager->addClipForName("songB", songB);
        engine.runFrame();
    }
    float level(const char* parameter) const { return mixer.getFloat(parameter).value(); }
    // The master up and settled.
    void masterUp() {
        // The rise takes 2 s; the extra 0.1 s makes sure it has ended. An assertion failing here
        // leaves only this helper, not the test that called it.
        manager->masterVolumeAnimate(false);
        engine.runFor(2.1);
        ASSERT_FLOAT_EQ(level("master"), 0);
    }
    // The null device numbers its voices from 1 up, so the newest playing one is the highest.
    double heardOfNewestVoice() const {
        for (AudioDevice::Voice voice = 64; voice > 0; --voice)
            if (device.isPlaying(voice)) return device.position(voice);
        // A position is not negative, so -1 cannot be mistaken for a voice at its beginning.
        return -1;
    }
    // Counts music and effects alike, among the first 64 voices.
    int playingVoices() const {
        int count = 0;
        for (AudioDevice::Voice voice = 1; voice <= 64; ++voice) count += device.isPlaying(voice);
        return count;
    }
    // Null while the music is stopped or paused, even if the source still holds a clip.
    const AudioClip* playingClip() const { return music->isPlaying() ? music->clip.get() : nullptr; }
};

TEST_F(AudioManagerTest, SteppedChangeGoesInFiveEqualStepsTwoTenthsApart) {
    SettingsStore::shared().setInt("sound", 0);
    startManager();
    // Lets the steps down at the start finish, so the change under test begins from a settled -80.
    engine.runFor(1);
    ASSERT_FLOAT_EQ(level("musicVol"), -80);

    SettingsStore::shared().setInt("sound", 1);
    manager->updateStatus();
    EXPECT_FLOAT_EQ(level("musicVol"), -64) << "the first step at once";
    // From -80 to 0 makes five steps of 16 dB, at 0, 0.2, 0.4, 0.6 and 0.8 s. The first wait of
    // 0.1 s puts the samples at 0.1, 0.3, 0.5, 0.7 and 0.9 s, midway between steps, so a small
    // timing error cannot change what is read.
    for (float expected : {-64.0f, -48.0f, -32.0f, -16.0f, 0.0f}) {
        engine.runFor(expected == -64.0f ? 0.1 : 0.2);
        EXPECT_FLOAT_EQ(level("musicVol"), expected);
    }
    EXPECT_TRUE(manager->soundOn);
}

TEST_F(AudioManagerTest, SwitchesFollowTheSettings) {
    SettingsStore::shared().setInt("FX", 0);
    startManager();
    engine.runFor(1);
    EXPECT_FLOAT_EQ(level("musicVol"), 0);
    EXPECT_FLOAT_EQ(level("FXVol"), -80);
    EXPECT_FALSE(manager->FXOn);
}

// The sliders' percents reach the groups' levels in decibels; a switch that is off still silences its group.
TEST_F(AudioManagerTest, VolumeSlidersSetTheGroupsDecibels) {
    // The decibels are 20 x log10(percent / 100): 50 gives -6.02, 25 gives -12.04 and 10 gives
    // -20. Zero percent has no logarithm and is expected at the -80 floor. In the last row the
    // music is at 80 percent but its switch is off, and the switch wins.
    const struct {
        int music, effects;
        int musicSwitch;
        float musicDb, effectsDb;
    } cases[] = {
        {100, 100, 1, 0, 0}, {50, 25, 1, -6.0206f, -12.0412f}, {10, 0, 1, -20, -80}, {80, 100, 0, -80, 0}};
    startManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.music) + " / " + std::to_string(c.effects));
        // Loading first keeps the other reader settings as they were when the two volumes are
        // stored. The cases share one manager, so each starts from the levels the one before it
        // left.
        ReaderSettings levels = ReaderSettings::load(SettingsStore::shared());
        levels.musicVolume = c.music;
        levels.effectsVolume = c.effects;
        levels.store(SettingsStore::shared());
        SettingsStore::shared().setInt("sound", c.musicSwitch);
        manager->updateStatus();
        // Longer than the 0.8 s the five steps take.
        engine.runFor(1.2);
        EXPECT_NEAR(level("musicVol"), c.musicDb, 1e-3);
        EXPECT_NEAR(level("FXVol"), c.effectsDb, 1e-3);
    }
}

TEST_F(AudioManagerTest, MasterStartsDownAndTheFirstRaiseFadesInOverTwoSeconds) {
    startManager();
    EXPECT_TRUE(manager->masterIsLow());
    EXPECT_FLOAT_EQ(level("master"), -80);
    manager->masterVolumeAnimate(false);
    engine.runFor(1);
    EXPECT_GT(level("master"), -80);
    EXPECT_LT(level("master"), 0);
    engine.runFor(1.1);
    EXPECT_FLOAT_EQ(level("master"), 0);
}

TEST_F(AudioManagerTest, MasterTurnedBackHalfwayGoesOnFromWhereItIs) {
    startManager();
    manager->masterVolumeAnimate(false);
    // A quarter of the 2 s rise, which leaves the master somewhere between silent and full.
    engine.runFor(0.5);
    const float halfway = level("master");
    ASSERT_GT(halfway, -80);
    ASSERT_LT(halfway, 0);
    manager->masterVolumeAnimate(true);
    // A single frame is enough to show a fade that wrongly began from 0 dB, because its level
    // would still be above the point reached. The way down takes 0.4 s, so the 0.5 s below
    // completes it.
    engine.runFrame();
    EXPECT_LE(level("master"), halfway) << "no jump up to full before going down";
    engine.runFor(0.5);
    EXPECT_FLOAT_EQ(level("master"), -80);
}

TEST_F(AudioManagerTest, SecondRequestDownDoesNothingAndItsCallbackWaitsForTheNextFade) {
    startManager();
    masterUp();
    int first = 0, second = 0;
    // Adding the flag counts only calls that report a completed fade.
    manager->masterVolumeAnimate(true, [&](bool done) { first += done; });
    engine.runFor(0.45);
    EXPECT_EQ(first, 1);
    EXPECT_FLOAT_EQ(level("master"), -80);

    manager->masterVolumeAnimate(true, [&](bool done) { second += done; });
    engine.runFor(1);
    EXPECT_EQ(second, 0) << "the master was already down: nothing faded";

    // The kept callback belongs to this 2 s rise: not yet called after 1 s, called once 2.1 s have
    // passed.
    manager->masterVolumeAnimate(false);
    engine.runFor(1);
    EXPECT_EQ(second, 0);
    engine.runFor(1.1);
    EXPECT_EQ(second, 1) << "called when the next fade, the way up, completed";
    EXPECT_EQ(first, 1);

    // A fade with no callback of its own shows that the earlier one was dropped after its call.
    manager->masterVolumeAnimate(true);
    engine.runFor(0.5);
    EXPECT_EQ(second, 1) << "a callback is called once";
}

TEST_F(AudioManagerTest, MusicChangeWhileMusicPlaysDucksSwapsAndComesBack) {
    startManager();
    masterUp();
    manager->playBGMusic("songA");
    ASSERT_EQ(playingClip(), songA.get());

    // The samples fall at 0.2, 0.45, 1.45 and 2.55 s after this call. The way down ends at 0.4 s,
    // where the clip is swapped, and the way up ends at 2.4 s. So they catch the old music fading,
    // the new one just started and nearly silent, the rise under way, and the master back at full.
    manager->playBGMusic("songB");
    engine.runFor(0.2);
    EXPECT_EQ(playingClip(), songA.get()) << "the old music goes on while it fades";
    EXPECT_LT(level("master"), 0);
    engine.runFor(0.25);
    EXPECT_EQ(playingClip(), songB.get()) << "swapped in the silence after 0.4 s";
    EXPECT_LT(level("master"), -40);
    engine.runFor(1);
    EXPECT_GT(level("master"), -80);
    EXPECT_LT(level("master"), 0);
    engine.runFor(1.1);
    EXPECT_FLOAT_EQ(level("master"), 0) << "back over 2 s";
    EXPECT_EQ(manager->currentBGMusicName, "songB");
}

TEST_F(AudioManagerTest, MusicChangeWhileNothingPlaysStartsAtOnceAndLeavesTheMaster) {
    startManager();
    masterUp();
    manager->playBGMusic("songA");
    EXPECT_EQ(playingClip(), songA.get());
    EXPECT_TRUE(music->loop);
    // Had the master been lowered for this change, it would still be close to silent after 0.5 s.
    engine.runFor(0.5);
    EXPECT_FLOAT_EQ(level("master"), 0);
    EXPECT_FALSE(manager->masterIsLow());
}

TEST_F(AudioManagerTest, SameMusicRestartsAndUnknownNameKeepsTheMusic) {
    startManager();
    masterUp();
    manager->playBGMusic("songA");
    engine.runFor(1);
    ASSERT_GT(heardOfNewestVoice(), 0.9);
    // The same name starts over without a fade: the position is back at 0 before another frame has
    // run.
    manager->playBGMusic("songA");
    EXPECT_EQ(playingClip(), songA.get());
    EXPECT_NEAR(heardOfNewestVoice(), 0, 1e-6) << "from the beginning of the clip";
    EXPECT_EQ(playingVoices(), 1) << "restarted, not layered";

    // An unknown name must not lower the master either; one second later a fade would still be on
    // its way back up.
    manager->playBGMusic("no such song");
    engine.runFor(1);
    EXPECT_EQ(playingClip(), songA.get());
    EXPECT_FLOAT_EQ(level("master"), 0);
}

TEST_F(AudioManagerTest, FirstClipOfANameStays) {
    startManager();
    // Adding a second clip under a name already taken is ignored, not treated as a replacement.
    manager->addClipForName("songA", songB);
    EXPECT_EQ(manager->dictClips.at("songA"), songA);
    manager->clearAll();
    EXPECT_TRUE(manager->dictClips.empty());
}

TEST_F(AudioManagerTest, EffectsTakeTheFirstFreeSourceAndAFullPoolGivesUpTheOldestEffect) {
    startManager();
    for (int i = 0; i < 3; ++i) {
        manager->addClipForName("fx" + std::to_string(i), silentClip("fx" + std::to_string(i), 5));
        manager->playSoundWithName("fx" + std::to_string(i));
        // The gap gives the effects different ages: fx0 is heard since 0 s, fx1 since 0.1 s and
        // fx2 since 0.2 s. At the fourth effect the pool of three is full, and fx0 on the first
        // source is the oldest.
        engine.runFor(0.1);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pool[static_cast<size_t>(i)]->isPlaying());
        EXPECT_EQ(pool[static_cast<size_t>(i)]->clip->name(), "fx" + std::to_string(i));
        EXPECT_FALSE(pool[static_cast<size_t>(i)]->loop);
    }
    manager->addClipForName("fx3", silentClip("fx3", 5));
    manager->playSoundWithName("fx3");
    EXPECT_EQ(pool[0]->clip->name(), "fx3") << "the effect heard longest gave way";
    EXPECT_TRUE(pool[0]->isPlaying());
    EXPECT_EQ(pool[1]->clip->name(), "fx1");

    engine.runFor(6);
    EXPECT_FALSE(pool[1]->isPlaying()) << "one-shot effects end";
    manager->playSoundWithName("fx2");
    EXPECT_EQ(pool[0]->clip->name(), "fx2") << "free again: the first source in list order";
}

TEST_F(AudioManagerTest, EffectsSwitchedOffAreNotPlayed) {
    SettingsStore::shared().setInt("FX", 0);
    startManager();
    manager->addClipForName("door", silentClip("door", 1));
    // With the switch off no source is started at all, so nothing is left running silently at -80
    // dB.
    manager->playSoundWithName("door");
    for (AudioSource* source : pool) EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioManagerTest, EpisodeMusicPlaysOnTheEpisodeLevelsUnlessTheMusicIsOff) {
    startManager();
    manager->prepareForEpispde("ep7", songA);
    // The second call carries another clip on purpose: if the episode were prepared again, songB
    // would take the place of songA.
    manager->prepareForEpispde("ep7", songB);
    EXPECT_EQ(manager->episodMusic, songA) << "the same episode is prepared once";
    manager->playEpisodeMusic();
    EXPECT_EQ(playingClip(), songA.get());
    engine.runFor(1);
    EXPECT_FLOAT_EQ(level("menuVol"), -80);
    EXPECT_FLOAT_EQ(level("episodVol"), 0);

    manager->PlayMenu();
    engine.runFor(1);
    EXPECT_FLOAT_EQ(level("menuVol"), 0);
    EXPECT_FLOAT_EQ(level("episodVol"), -80);

    manager->pauseAll();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(music->isPaused());
    // Returning from a pause stops the music and does not resume it, so the source ends neither
    // paused nor playing.
    manager->returnToMain();
    EXPECT_FALSE(music->isPaused());
    EXPECT_FALSE(music->isPlaying());

    SettingsStore::shared().setInt("sound", 0);
    manager->updateStatus();
    engine.runFor(1);
    manager->playEpisodeMusic();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FLOAT_EQ(level("musicVol"), -80);
}

TEST_F(AudioManagerTest, FirstEpisodeTakesTheBuiltInClips) {
    startManager();
    manager->prepareForEpispde("ep1");
    engine.runFrame();
    ASSERT_NE(manager->episodMusic, nullptr);
    // startManager had added songA and songB, so a count of 3 shows they were cleared and not
    // merely added to.
    EXPECT_EQ(manager->dictClips.size(), 3u) << "the episode's own clips replace what was there";
    for (const char* name : {"Door", "Taxi drive", "Click"})
        EXPECT_TRUE(manager->dictClips.contains(name)) << name;
    manager->playSoundWithName("Door");
    EXPECT_TRUE(pool[0]->isPlaying());
}

TEST_F(AudioManagerTest, MasterSwitchForAdvertisementsIsStepped) {
    startManager();
    masterUp();
    manager->cwitchMasterSound(false);
    // The same five steps of 16 dB as the music switch: the first, from 0 to -16, comes within the
    // call and the last at 0.8 s.
    EXPECT_FLOAT_EQ(level("master"), -16);
    engine.runFor(0.9);
    EXPECT_FLOAT_EQ(level("master"), -80);
    manager->cwitchMasterSound(true);
    engine.runFor(0.9);
    EXPECT_FLOAT_EQ(level("master"), 0);
}

TEST_F(AudioManagerTest, OnlyOneInstanceLives) {
    startManager();
    GameObject& second = engine.createObject("second");
    // Put on a nested object so that the lookup can tell whether that very object was removed.
    second.createChild("deeper").addComponent<AudioManager>();
    engine.runFrame();
    EXPECT_EQ(engine.scenes().activeScene().find("second/deeper"), nullptr) << "the newcomer is destroyed";
    EXPECT_EQ(object.getComponent<AudioManager>(), manager);
    // The first manager must still be able to move the master after the second one is gone.
    masterUp();
}

} // namespace
} // namespace amorelle

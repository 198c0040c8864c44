/*
 * Exercises the mixer, its sources and clip lengths without sound hardware. The fixture's
 * NullAudioDevice takes its time from the Engine, so runFor() moves playback forward and clips end
 * by arithmetic on that clock. Volumes are checked both on the AudioSource and on the device,
 * whose voices are numbered from 1 in the order the sources start. Clips are made in memory from
 * hand-written WAV and OGG headers, and the last tests read durations straight from such bytes.
 */
#include "platform/AudioClip.h"
#include "platform/AudioMixer.h"
#include "platform/AudioSource.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/NullAudioDevice.h"
#include "platform/FileIO.h"
#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>

namespace amorelle {
namespace {

// A silent 16-bit mono WAV of the given length.
std::string wavBytes(double seconds, std::uint32_t rate = 8000) {
    // Two bytes per sample: 0.5 seconds at 8000 samples per second gives 4000 samples and 8000
    // bytes. The product is cut to whole samples before it is doubled, so the size stays even.
    const std::uint32_t dataSize = static_cast<std::uint32_t>(seconds * rate) * 2;
    std::string bytes;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    bytes += "RIFF";
    // The RIFF size counts everything after itself: 4 bytes for "WAVE", 24 for the format chunk
    // with its header, 8 for the data chunk's header, then the samples.
    u32(36 + dataSize);
    bytes += "WAVEfmt ";
    // The format chunk is 16 bytes long: PCM, one channel, the sample rate, bytes per second,
    // bytes per frame and bits per sample. The rate * 2 and the 2 follow from 16-bit mono and must
    // change along with it.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    bytes += "data";
    u32(dataSize);
    bytes.append(dataSize, '\0');
    return bytes;
}

std::shared_ptr<AudioClip> clip(double seconds) {
    return AudioClip::fromEncoded(wavBytes(seconds), "clip").value();
}

class AudioMixerTest : public ::testing::Test {
protected:
    // The mixer outlives the engine, as in the game, so sources leave it before it goes.
    AudioMixer mixer{
        std::make_unique<NullAudioDevice>([] { return Engine::exists() ? Engine::current().time() : 0.0; })};
    // The device's clock has to ask whether an engine exists, because the mixer is built before
    // this member and destroyed after it. Outside the engine's lifetime the time reads as 0.
    Engine engine;

    // The cast holds because the fixture itself gave the mixer a NullAudioDevice.
    NullAudioDevice& device() { return static_cast<NullAudioDevice&>(mixer.device()); }
    // The group name doubles as the object's name. The source is returned unstarted, so a test
    // decides the order of play() calls and with it the device's voice numbers.
    AudioSource& source(const char* group, double seconds = 2, bool loop = false) {
        auto& added = engine.createObject(group).addComponent<AudioSource>();
        added.setOutputGroup(mixer.findGroup(group));
        added.clip = clip(seconds);
        added.loop = loop;
        return added;
    }
};

struct LevelCase {
    // Levels are in decibels, while the expected values below are linear amplitudes, related by
    // 10^(dB / 20).
    float master, music, episode, effects;
    float expectedEpisodeMusic, expectedEffect;
};

// Found by googletest through the argument's namespace, so a failing case prints its levels
// instead of raw bytes.
void PrintTo(const LevelCase& c, std::ostream* out) {
    *out << "master " << c.master << " music " << c.music << " episode " << c.episode << " effects "
         << c.effects;
}

class MixerLevels : public AudioMixerTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(MixerLevels, SourceIsHeardAtTheProductOfItsGroupsLevels) {
    AudioSource& music = source("Episode");
    AudioSource& effect = source("Effects");
    music.play();
    effect.play();
    // Set after the sources started: playing sources follow.
    mixer.setFloat("master", GetParam().master);
    mixer.setFloat("musicVol", GetParam().music);
    mixer.setFloat("episodVol", GetParam().episode);
    mixer.setFloat("FXVol", GetParam().effects);
    EXPECT_NEAR(music.effectiveVolume(), GetParam().expectedEpisodeMusic, 1e-3);
    EXPECT_NEAR(effect.effectiveVolume(), GetParam().expectedEffect, 1e-3);
    // Voice 1 is the music and voice 2 the effect, because music.play() was called first.
    EXPECT_NEAR(device().volume(1), GetParam().expectedEpisodeMusic, 1e-3);
    EXPECT_NEAR(device().volume(2), GetParam().expectedEffect, 1e-3);
}

// The third case lowers the music group and the episode group below it, so the episode music gets
// 0.5 * 0.5 = 0.25 while effects stay at 1. In the fourth, -20 dB gives 10^-1 = 0.1 for effects
// alone.
INSTANTIATE_TEST_SUITE_P(Decibels, MixerLevels,
                         ::testing::Values(LevelCase{0, 0, 0, 0, 1, 1},
                                           // -6.02 dB halves the amplitude; levels multiply down the tree.
                                           LevelCase{-6.0206f, 0, 0, 0, 0.5f, 0.5f},
                                           LevelCase{0, -6.0206f, -6.0206f, 0, 0.25f, 1},
                                           LevelCase{0, 0, 0, -20, 1, 0.1f},
                                           // -80 dB is silence, whatever else is up.
                                           LevelCase{-80, 0, 0, 0, 0, 0}, LevelCase{0, 0, -80, 0, 0, 1}));

TEST_F(AudioMixerTest, OwnVolumeMultipliesTheGroupLevels) {
    AudioSource& effect = source("Effects");
    effect.setVolume(0.5f);
    mixer.setFloat("master", -6.0206f);
    effect.play();
    // The source's own 0.5 times the master's 0.5 gives 0.25.
    EXPECT_NEAR(device().volume(1), 0.25f, 1e-3);
}

TEST_F(AudioMixerTest, UnknownParameterIsRefusedAndLogged) {
    testing::LogCapture log;
    EXPECT_FALSE(mixer.setFloat("volume", -10));
    EXPECT_FALSE(mixer.getFloat("volume").has_value());
    EXPECT_TRUE(log.contains("the mixer has no parameter volume"));
}

TEST_F(AudioMixerTest, ClipEndsAfterItsLengthUnlessLooped) {
    AudioSource& once = source("Effects", 0.5);
    AudioSource& looped = source("Music", 0.5, true);
    once.play();
    looped.play();
    EXPECT_TRUE(once.isPlaying());
    engine.runFor(0.4);
    EXPECT_TRUE(once.isPlaying());
    // The total is now 0.6 seconds, past the 0.5 of both clips, so only the loop keeps the second
    // one playing.
    engine.runFor(0.2);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(looped.isPlaying());
    looped.stop();
    EXPECT_FALSE(looped.isPlaying());
}

TEST_F(AudioMixerTest, PausedSourceResumesWhereItWas) {
    AudioSource& music = source("Menu", 1.0);
    music.play();
    engine.runFor(0.5);
    music.pause();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_TRUE(music.isPaused());
    // Time paused does not count toward the clip's end.
    engine.runFor(2);
    music.unPause();
    EXPECT_TRUE(music.isPlaying());
    // Half a second was played before the pause, so this makes 0.9 of the clip's 1.0 seconds. The
    // 0.2 that follows brings it to 1.1 and ends it.
    engine.runFor(0.4);
    EXPECT_TRUE(music.isPlaying());
    engine.runFor(0.2);
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(AudioMixerTest, PlayStartsTheClipAgainFromItsBeginning) {
    AudioSource& effect = source("Effects", 0.5);
    effect.play();
    engine.runFor(0.4);
    effect.play();
    engine.runFor(0.4);
    // At 0.8 seconds the first run would have ended long ago. The second began at 0.4 and has used
    // 0.4 of its 0.5 seconds.
    EXPECT_TRUE(effect.isPlaying());
}

TEST_F(AudioMixerTest, DisabledSourceFallsSilent) {
    AudioSource& music = source("Music", 5, true);
    music.play();
    music.gameObject().setActive(false);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_FALSE(device().isPlaying(1));
}

TEST_F(AudioMixerTest, SnapshotSlidesItsLevelsOverTheTransitionTime) {
    mixer.addSnapshot("quiet", {{"master", -40}, {"FXVol", -10}});
    ASSERT_TRUE(mixer.transitionToSnapshot("quiet", 1));
    engine.runFor(0.5);
    // Halfway from 0 to -40 dB. The tolerance of 1 dB leaves room for time moving in frames, while
    // after 1.1 seconds the level must sit on the target with no overshoot.
    EXPECT_NEAR(*mixer.getFloat("master"), -20, 1);
    engine.runFor(0.6);
    EXPECT_FLOAT_EQ(*mixer.getFloat("master"), -40);
    EXPECT_FLOAT_EQ(*mixer.getFloat("FXVol"), -10);
    EXPECT_FALSE(mixer.transitionToSnapshot("missing", 1));
}

TEST(AudioClipLength, ComesFromTheContainerHeaders) {
    EXPECT_NEAR(AudioClip::fromEncoded(wavBytes(1.25), "wav").value()->duration(), 1.25, 1e-3);
    // An OGG stream: the Vorbis identification header gives the rate, the last page's position the length.
    auto page = [](std::uint64_t granule, const std::string& packet) {
        std::string bytes = "OggS";
        bytes.push_back('\0');
        bytes.push_back('\0');
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((granule >> (8 * i)) & 0xFF));
        // Covers the stream serial number, page sequence number and checksum, left at zero. After
        // them come one segment and its size in a single byte, so a packet has to stay below 255
        // bytes.
        bytes.append(12, '\0');
        bytes.push_back(static_cast<char>(1));
        bytes.push_back(static_cast<char>(packet.size()));
        return bytes + packet;
    };
    std::string ident = "\x01vorbis";
    // The explicit lengths here and below are needed because a plain literal would end at its
    // first zero byte.
    ident += std::string("\0\0\0\0\x01", 5);
    ident += std::string("\x44\xAC\0\0", 4); // 44100
    ident.append(16, '\0');
    // The last page's position of 88200 samples at 44100 per second makes 2 seconds.
    const std::string ogg = page(0, ident) + page(88200, "audio");
    EXPECT_NEAR(AudioClip::fromEncoded(ogg, "ogg").value()->duration(), 2.0, 1e-6);
    // A stream cut short reads as no length instead of failing.
    EXPECT_EQ(AudioClip::fromEncoded("OggS", "cut").value()->duration(), 0);
}

TEST(AudioClipLength, BuiltInClipLoadsByItsPathBelowTheAssets) {
    testing::TempDataDir dir;
    const auto previous = Assets::root();
    Assets::setRoot(dir.path());
    std::filesystem::create_directories(dir.path() / "sounds");
    ASSERT_TRUE(writeFileAtomically(dir.path() / "sounds" / "tap.wav", wavBytes(0.25)).ok());
    auto loaded = AudioClip::loadBuiltIn("sounds/tap.wav");
    auto missing = AudioClip::loadBuiltIn("sounds/none.wav");
    // The assets root is shared by the whole program. It is put back ahead of the checks on the
    // results, since a failed ASSERT leaves the test at once.
    Assets::setRoot(previous);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ((*loaded)->name(), "sounds/tap.wav");
    EXPECT_NEAR((*loaded)->duration(), 0.25, 1e-3);
    EXPECT_FALSE(missing.ok());
}

} // namespace
} // namespace amorelle

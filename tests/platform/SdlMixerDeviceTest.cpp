#include "platform/AudioClip.h"
#include "platform/SdlMixerDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace amorelle {
namespace {

// One second of a 440 Hz square wave, 8-bit mono.
std::string toneWav() {
    const std::uint32_t rate = 8000;
    std::string samples;
    for (std::uint32_t i = 0; i < rate; ++i) samples.push_back(static_cast<char>((i / 9) % 2 ? 0xC0 : 0x40));
    std::string bytes = "RIFF";
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    u32(36 + static_cast<std::uint32_t>(samples.size()));
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    bytes += "data";
    u32(static_cast<std::uint32_t>(samples.size()));
    return bytes + samples;
}

// SDL_mixer on SDL's dummy sound driver: real channels, no sound card.
TEST(SdlMixerDevice, ChannelsPlayPauseResumeAndStop) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto device = SdlMixerDevice::open();
    ASSERT_TRUE(device.ok()) << device.error();
    auto clip = AudioClip::fromEncoded(toneWav(), "tone").value();
    const AudioDevice::Voice looped = (*device)->play(clip, true, 0.5f);
    ASSERT_NE(looped, 0u);
    EXPECT_TRUE((*device)->isPlaying(looped));
    (*device)->pause(looped);
    EXPECT_FALSE((*device)->isPlaying(looped));
    (*device)->resume(looped);
    EXPECT_TRUE((*device)->isPlaying(looped));
    const AudioDevice::Voice other = (*device)->play(clip, false, 1);
    EXPECT_NE(other, looped);
    (*device)->stop(looped);
    EXPECT_FALSE((*device)->isPlaying(looped));
    EXPECT_TRUE((*device)->isPlaying(other));
    // Bytes that only look like a sound are refused without a voice.
    auto broken = AudioClip::fromEncoded(std::string("RIFF\0\0\0\0WAVE", 12), "broken").value();
    EXPECT_EQ((*device)->play(broken, false, 1), 0u);
}

// Music is looped: it streams instead of lying decoded in memory, and the stream holds the clip's bytes
// for as long as it reads them.
TEST(SdlMixerDevice, LoopedClipStreamsWhileTheStreamIsFree) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto opened = SdlMixerDevice::open();
    ASSERT_TRUE(opened.ok()) << opened.error();
    SdlMixerDevice& device = **opened;
    auto theme = AudioClip::fromEncoded(toneWav(), "theme").value();
    const std::weak_ptr<AudioClip> themeAlive = theme;
    const AudioDevice::Voice music = device.play(theme, true, 0.5f);
    theme = nullptr;
    ASSERT_NE(music, 0u);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_FALSE(themeAlive.expired());
    // The sound thread reads the bytes as it goes; a bounded wait for it to get into them.
    const Uint64 deadline = SDL_GetTicks64() + 2000;
    while (Mix_GetMusicPosition(nullptr) < 0.1 && SDL_GetTicks64() < deadline) SDL_Delay(5);
    EXPECT_GE(Mix_GetMusicPosition(nullptr), 0.1);

    device.pause(music);
    EXPECT_FALSE(device.isPlaying(music));
    auto rain = AudioClip::fromEncoded(toneWav(), "rain").value();
    const AudioDevice::Voice ambience = device.play(rain, true, 1);
    ASSERT_NE(ambience, 0u) << "a second loop plays on a channel while the paused music keeps the stream";
    EXPECT_TRUE(device.isPlaying(ambience));
    device.resume(music);
    EXPECT_TRUE(device.isPlaying(music));
    device.setVolume(music, 0.25f);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4);

    device.stop(music);
    EXPECT_FALSE(device.isPlaying(music));
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_TRUE(themeAlive.expired()) << "the stopped stream lets its clip go";
    EXPECT_TRUE(device.isPlaying(ambience));
    const AudioDevice::Voice next = device.play(rain, true, 1);
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "the freed stream takes the next loop";
    EXPECT_TRUE(device.isPlaying(next));
}

} // namespace
} // namespace amorelle

#pragma once

#include <cstdint>

namespace amorelle {

// The kinds of reward the player earns without paying.
enum class RewardEnum : int32_t {
    TwoCrystalls = 0, // rewarded advertisement for crystals
    Intersitial = 1,  // interstitial advertisement
    EpisodeEnded = 2, // rewarded advertisement at the end of an episode
    KeysForAd = 3,    // rewarded advertisement for a key
    DailyReward = 4,  // daily bonus
};

} // namespace amorelle

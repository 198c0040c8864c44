#pragma once

#include "server/AdNetwork.h"
#include "server/RewardEnum.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace amorelle {

// Presents one advertisement at a time and answers its caller exactly once with a result code:
// above 0 the reward amount, 0 closed without a reward (always so for an interstitial), -1 failed
// to show, -2 none could be loaded. The daily bonus has no advertisement and is answered 1 at once.
class RewardManager {
public:
    static constexpr int32_t closedWithoutReward = 0;
    static constexpr int32_t failedToShow = -1;
    static constexpr int32_t notLoaded = -2;
    static constexpr int32_t grantedWithoutAdvertisement = 1;

    // userId names the player for the network's server-side verification.
    RewardManager(AdNetwork& network, AdUnits units, std::function<std::string()> userId);

    // The game's sound off while an advertisement plays and on again when it closes; empty when no
    // audio manager exists.
    std::function<void(bool)> cwitchMasterSound;

    std::unique_ptr<Advertisement> currenRewardedAd;
    std::unique_ptr<Advertisement> currenIntersitialAd;
    std::function<void(int32_t)> responseToLastReward;
    std::function<void(bool)> adLoadedSuccess;

    // A second call before the first has been answered takes its place; callers hold the busy
    // overlay open meanwhile so that this does not happen.
    void showReward(RewardEnum type, std::function<void(int32_t)> response);

private:
    void loadRewarded(const std::string& adUnit, std::function<void(int32_t)> response);
    void loadIntersitial(std::function<void(int32_t)> response);
    AdEvents events(bool rewarded);
    void answerLoad(bool loaded);
    void answerReward(int32_t code);

    AdNetwork& network_;
    AdUnits units_;
    std::function<std::string()> userId_;
};

} // namespace amorelle

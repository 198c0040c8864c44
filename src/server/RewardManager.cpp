/*
 * Maps a reward kind to one advertisement and reports the outcome to the caller as a single
 * number. A request waits in two one-shot slots in turn: adLoadedSuccess holds it until the load
 * result arrives, and a successful load then moves the caller's callback into
 * responseToLastReward, where the first show result takes it. Network events reach the slots
 * through answerLoad and answerReward, which empty a slot before calling what it held. The daily
 * bonus uses neither slot.
 */
#include "server/RewardManager.h"

#include "platform/Log.h"

#include <utility>

namespace amorelle {

RewardManager::RewardManager(AdNetwork& network, AdUnits units, std::function<std::string()> userId)
    : network_(network), units_(std::move(units)), userId_(std::move(userId)) {
    network_.setTestDevices(units_.testDevices);
}

void RewardManager::showReward(RewardEnum type, std::function<void(int32_t)> response) {
    currenRewardedAd.reset();
    switch (type) {
    case RewardEnum::TwoCrystalls:
        loadRewarded(units_.crystals, std::move(response));
        break;
    case RewardEnum::EpisodeEnded:
        loadRewarded(units_.episodeEnded, std::move(response));
        break;
    case RewardEnum::KeysForAd:
        loadRewarded(units_.freeKey, std::move(response));
        break;
    case RewardEnum::Intersitial:
        loadIntersitial(std::move(response));
        break;
    // The daily bonus shows no advertisement: it is granted on the server's word alone.
    case RewardEnum::DailyReward:
        if (response) response(grantedWithoutAdvertisement);
        break;
    }
}

void RewardManager::loadRewarded(const std::string& adUnit, std::function<void(int32_t)> response) {
    currenRewardedAd = network_.createRewarded(adUnit, userId_(), events(true));
    if (!currenRewardedAd) {
        adLoadedSuccess = nullptr;
        if (response) response(notLoaded);
        return;
    }
    adLoadedSuccess = [this, response = std::move(response)](bool loaded) mutable {
        if (!loaded || !currenRewardedAd) {
            if (response) response(notLoaded);
            return;
        }
        // show() may fire its events before it returns, so the callback has to be in place first.
        responseToLastReward = std::move(response);
        currenRewardedAd->show();
    };
    // Likewise load() may report at once, as ScriptedAdvertisement does, so adLoadedSuccess is
    // filled before this call.
    currenRewardedAd->load();
}

void RewardManager::loadIntersitial(std::function<void(int32_t)> response) {
    currenIntersitialAd = network_.createInterstitial(units_.interstitial, events(false));
    if (!currenIntersitialAd) {
        adLoadedSuccess = nullptr;
        if (response) response(notLoaded);
        return;
    }
    adLoadedSuccess = [this, response = std::move(response)](bool loaded) mutable {
        if (!loaded) {
            if (response) response(notLoaded);
            return;
        }
        responseToLastReward = std::move(response);
        currenIntersitialAd->show();
    };
    currenIntersitialAd->load();
}

AdEvents RewardManager::events(bool rewarded) {
    AdEvents events;
    events.loaded = [this] { answerLoad(true); };
    events.failedToLoad = [this] { answerLoad(false); };
    events.opening = [this] {
        if (cwitchMasterSound) cwitchMasterSound(false);
    };
    events.closed = [this] {
        if (cwitchMasterSound) cwitchMasterSound(true);
        // After a reward the slot is already empty and this does nothing: a reward of 2 followed
        // by the close answers 2 alone.
        answerReward(closedWithoutReward);
    };
    if (rewarded) {
        events.failedToShow = [this] { answerReward(failedToShow); };
        events.earnedReward = [this](std::optional<double> amount) {
            if (!responseToLastReward) {
                Log::info("responseToLastReward == null");
                return;
            }
            // The cast drops the fraction, so 2.9 is answered as 2; an absent amount is answered
            // as 0.
            answerReward(amount ? static_cast<int32_t>(*amount) : 0);
        };
    }
    return events;
}

void RewardManager::answerLoad(bool loaded) {
    if (!adLoadedSuccess) return;
    std::exchange(adLoadedSuccess, nullptr)(loaded);
}

void RewardManager::answerReward(int32_t code) {
    if (!responseToLastReward) return;
    std::exchange(responseToLastReward, nullptr)(code);
}

} // namespace amorelle

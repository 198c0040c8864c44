/*
 * Works out how long a reward must still wait, from stored server timestamps plus fixed gaps, and
 * decides whether it is due. A log-in replaces the whole state through applyUser;
 * advertisementWatched and dailyBonusTaken then move it on between log-ins. canGetReward is more
 * than a query, because it can reset an advertisement count.
 */
#include "server/RewardTimers.h"

namespace amorelle {

void RewardTimers::applyUser(const UserClass& user) {
    lastKey_ = user.lkey;
    crystals_ = {user.lad, user.dad, user.ac};
    keys_ = {user.lkad, user.dadk, user.akc};
    lastDaily_ = user.ldyGd;
    dailyDay_ = user.dyCnt;
}

int64_t RewardTimers::secondsToAdvertisement(const Advertisements& ads, int32_t limit, int64_t now) {
    // Below the limit, a last view at 1000 and now 1003 leave 1000 + 5 - 1003 = 2 seconds. At the
    // limit, a window opened at 1000 and now 80000 leave 1000 + 86400 - 80000 = 7400.
    return ads.count < limit ? ads.last + advertisementGapSeconds - now
                             : ads.windowStart + dayWindowSeconds - now;
}

int64_t RewardTimers::secondsToReward(RewardEnum type, const std::optional<ProtoConfig>& config,
                                      int64_t now) const {
    switch (type) {
    case RewardEnum::TwoCrystalls:
        return secondsToAdvertisement(crystals_, config ? config->adc : 0, now);
    case RewardEnum::KeysForAd:
        return secondsToAdvertisement(keys_, config ? config->adk : 0, now);
    case RewardEnum::DailyReward:
        return lastDaily_ + dayWindowSeconds - now;
    case RewardEnum::Intersitial:
    case RewardEnum::EpisodeEnded:
        break;
    }
    return 0;
}

bool RewardTimers::canWatch(Advertisements& ads, int32_t limit, int64_t seconds) {
    if (ads.count < limit) return seconds <= 0;
    // A window counts as over a little early; two advertisements keep their full gap.
    const bool windowOver = seconds < advertisementGapSeconds;
    // With the count back at 0, the next advertisementWatched opens a new window.
    if (windowOver) ads.count = 0;
    return windowOver;
}

bool RewardTimers::canGetReward(RewardEnum type, const std::optional<ProtoConfig>& config, int64_t now) {
    const int64_t seconds = secondsToReward(type, config, now);
    switch (type) {
    case RewardEnum::TwoCrystalls:
        // Without a configuration canWatch is not reached, so the count stays as it is.
        return config && canWatch(crystals_, config->adc, seconds);
    case RewardEnum::KeysForAd:
        return config && canWatch(keys_, config->adk, seconds);
    case RewardEnum::EpisodeEnded:
        return true;
    // An interstitial has 0 seconds to wait and so passes the check below.
    case RewardEnum::Intersitial:
    case RewardEnum::DailyReward:
        break;
    }
    // The daily bonus, like a window, counts as due a little early.
    return seconds < advertisementGapSeconds;
}

void RewardTimers::advertisementWatched(RewardEnum type, int64_t at) {
    Advertisements* ads = type == RewardEnum::TwoCrystalls ? &crystals_
                          : type == RewardEnum::KeysForAd  ? &keys_
                                                           : nullptr;
    if (!ads) return;
    ads->last = at;
    if (ads->count == 0) ads->windowStart = at;
    ++ads->count;
}

void RewardTimers::dailyBonusTaken(int64_t at) {
    ++dailyDay_;
    lastDaily_ = at;
}

} // namespace amorelle

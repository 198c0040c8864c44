#pragma once

#include "server/RewardEnum.h"
#include "server/wire/WireRecords.h"

#include <cstdint>
#include <optional>

namespace amorelle {

// The clocks of the timed rewards, in server Unix seconds: the free key timer, the two rewarded
// advertisements (a short gap between two, and a daily window once the configuration's limit is
// reached) and the daily bonus with its day of the week. Each log-in's user record replaces them; a
// reward taken moves them.
class RewardTimers {
public:
    // Two rewarded advertisements stand at least this far apart; a window lasts a day.
    static constexpr int64_t advertisementGapSeconds = 5;
    static constexpr int64_t dayWindowSeconds = 86400;

    int64_t lastKeyGetedTimestamp() const { return lastKey_; }
    int64_t lastDaylyTimestamp() const { return lastDaily_; }
    int64_t lastAdverDayTimestamp() const { return crystals_.windowStart; }
    int32_t ad_count() const { return crystals_.count; }
    int32_t adkey_count() const { return keys_.count; }
    int32_t DaylyDayCount() const { return dailyDay_; }

    void applyUser(const UserClass& user);

    // Seconds until the reward may be had again (0 or less: now). Without a configuration no
    // advertisement is allowed, so its limits read as 0.
    int64_t secondsToReward(RewardEnum type, const std::optional<ProtoConfig>& config, int64_t now) const;
    // Whether the reward may be had now; a daily window that is over starts counting again.
    bool canGetReward(RewardEnum type, const std::optional<ProtoConfig>& config, int64_t now);

    // The free key timer runs from this moment: a key was given or spent.
    void keyTimerRestarted(int64_t at) { lastKey_ = at; }
    // A rewarded advertisement was watched to its end; the first of a window opens the window.
    void advertisementWatched(RewardEnum type, int64_t at);
    // The server took the daily bonus: the next day of the week is due a day from now.
    void dailyBonusTaken(int64_t at);

private:
    struct Advertisements {
        int64_t last = 0;
        int64_t windowStart = 0;
        int32_t count = 0;
    };
    static int64_t secondsToAdvertisement(const Advertisements& ads, int32_t limit, int64_t now);
    static bool canWatch(Advertisements& ads, int32_t limit, int64_t seconds);

    int64_t lastKey_ = 0;
    Advertisements crystals_;
    Advertisements keys_;
    int64_t lastDaily_ = 0;
    int32_t dailyDay_ = 0;
};

} // namespace amorelle

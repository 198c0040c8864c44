// The account manager's timed rewards: free keys, rewarded advertisements, the daily bonus and the
// local notifications that call the player back.
#include "server/SocialManager.h"

#include "platform/Lifetime.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "server/FlowServices.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace amorelle {
namespace {

// Eight hours in seconds, counted from lastKeyGetedTimestamp(): once they have passed, chekFreeKey
// fills the keys up to freeKeyLimit.
constexpr int64_t keyTimerSeconds = 28800;
constexpr int64_t halfKeyTimerSeconds = 14400;
// Four hours less ten seconds of tolerance: the half-time key is given when at most this remains.
constexpr int64_t halfKeyGrantSeconds = 14410;
constexpr int32_t freeKeyLimit = 2;
constexpr int64_t longAbsenceSeconds = 72 * 3600;
constexpr int64_t crystalNotificationLeastSeconds = 20;
constexpr int64_t keyNotificationLeastSeconds = 10;
constexpr const char* pushIteratorKey = "_PIter";
constexpr std::array<const char*, 6> crystalPushTexts = {"not_text_5", "not_text_6", "not_text_7",
                                                         "not_text_8", "not_text_9", "not_text_10"};

std::string rewardText(const char* key) {
    return Localization::instance().getText(key);
}

} // namespace

int64_t SocialManager::now() const {
    return requestManager_ ? requestManager_->ServerTimeStamp() : 0;
}

// The index starts at zero: days 0 to 5 give 5, day 6 gives 60, and a day outside the table, such
// as -1 or 7, gives 0.
int32_t SocialManager::dailyRewardForDay(int32_t day) {
    constexpr std::array<int32_t, 7> table = {5, 5, 5, 5, 5, 5, 60};
    return day >= 0 && day < static_cast<int32_t>(table.size()) ? table[static_cast<size_t>(day)] : 0;
}

// Grants by the time left on the key timer. With the last key at 100000, a player without keys
// gets nothing at 114389 (14411 left), one key at 114390 (14410 left) and two from 128800 on. The
// timer restarts after a grant of either size.
void SocialManager::chekFreeKey() {
    if (!requestManager_ || !isServerLogined()) return;
    const int32_t need = freeKeyLimit - keysCount();
    if (need <= 0) return;
    const int64_t remaining = rewardTimers_.lastKeyGetedTimestamp() + keyTimerSeconds - now();
    int32_t granted = 0;
    if (remaining <= 0)
        granted = need;
    else if (remaining <= halfKeyGrantSeconds)
        granted = 1;
    if (granted == 0) return;
    // Granted whatever the server answers: its figures replace ours at the next log-in anyway.
    startRoutine(requestManager_->getFreeKey(*identity_.serverUID(), [this, granted](ServerAnswer) {
        setKeysCount(keysCount() + granted);
        rewardTimers_.keyTimerRestarted(now());
    }));
}

// The timer goes first, because CreateLocalNotification works out the key reminder from
// lastKeyGetedTimestamp().
void SocialManager::keyWasChanged() {
    rewardTimers_.keyTimerRestarted(now());
    CreateLocalNotification();
}

int64_t SocialManager::secondsToRewardWithType(RewardEnum type) const {
    return rewardTimers_.secondsToReward(type, configuration_.confaDic(), now());
}

bool SocialManager::canGetRewardWithType(RewardEnum type) {
    return rewardTimers_.canGetReward(type, configuration_.confaDic(), now());
}

void SocialManager::useAdvertisements(AdNetwork& network, AdUnits units) {
    adNetwork_ = &network;
    adUnits_ = std::move(units);
    // A presenter made before shows on the network it was made with: the next one is made anew.
    rewardManager_.reset();
}

// Creates the presenter at the first call and throws std::logic_error if no network has been set.
// The reference is good until useAdvertisements drops the presenter. The lambda looks the
// identifier up when it is called, not when the presenter is made.
RewardManager& SocialManager::rewards() {
    if (!rewardManager_) {
        if (!adNetwork_) throw std::logic_error("SocialManager needs an advertisement network");
        rewardManager_ =
            std::make_unique<RewardManager>(*adNetwork_, adUnits_, [this] { return uidForRequest(); });
    }
    return *rewardManager_;
}

bool SocialManager::getRewardWithType(RewardEnum type, std::function<void(bool)> response) {
    if (!canGetRewardWithType(type)) {
        if (response) response(false);
        return false;
    }
    // True means only that the showing was started; how it ended reaches the caller through
    // response.
    showRewardWithType(type, std::move(response));
    return true;
}

void SocialManager::showRewardWithType(RewardEnum type, std::function<void(bool)> response) {
    rewards().showReward(
        type, guarded(lifetime(), [this, type, response = std::move(response)](int32_t code) mutable {
            rewardShown(type, code, std::move(response));
        }));
}

void SocialManager::okAlert(const char* titleKey, const std::string& message) {
    if (alerts) alerts->showAlert(rewardText(titleKey), message, false, true, nullptr);
}

// A positive code counts as success, and for the two coin rewards it is also the amount: 5 adds 5
// coins. Zero or below earns nothing, and of those codes only the two named ones raise an alert.
void SocialManager::rewardShown(RewardEnum type, int32_t code, std::function<void(bool)> response) {
    // Emptying response before the call makes a second answer do nothing.
    auto answer = [&response](bool result) {
        if (response) std::exchange(response, nullptr)(result);
    };
    if (code <= 0) {
        if (code == RewardManager::failedToShow) okAlert("Внимание", rewardText("ads_err_1"));
        if (code == RewardManager::notLoaded) okAlert("Внимание", rewardText("ads_err_2"));
        answer(false);
        return;
    }
    switch (type) {
    case RewardEnum::TwoCrystalls:
        rewardTimers_.advertisementWatched(type, now());
        setCoinsCount(coinsCount() + code);
        break;
    case RewardEnum::KeysForAd:
        rewardTimers_.advertisementWatched(type, now());
        setKeysCount(keysCount() + 1);
        break;
    case RewardEnum::EpisodeEnded:
        // The server credited the panel's "crystals for a video" through the ad network; the balance
        // shows it at once, as for the other rewarded advertisements, not only at the next log-in.
        setCoinsCount(coinsCount() + code);
        break;
    case RewardEnum::Intersitial:
        break;
    case RewardEnum::DailyReward:
        // The bonus counts only once the server has taken it; the caller hears once, then.
        startRoutine(
            requests().dialy(uidForRequest(), [this, response = std::move(response)](ServerAnswer got) {
                if (!got) {
                    Log::warning("daily bonus: no answer from the server");
                    if (response) response(false);
                    return;
                }
                // The amount is taken from the day count before dailyBonusTaken is called: at
                // count 6 the player gets 60.
                setCoinsCount(coinsCount() + dailyRewardForDay(rewardTimers_.DaylyDayCount()));
                rewardTimers_.dailyBonusTaken(now());
                CreateLocalNotification();
                if (response) response(true);
            }));
        // Leaves before the common ending: response has been moved into the request, and the
        // reminders are rebuilt there after the bonus is recorded.
        return;
    }
    CreateLocalNotification();
    answer(true);
}

// Rebuilds the whole set of reminders from the current timers, so it has to run after they change.
// Clearing first keeps old reminders from piling up, and leaves none for a player who is not
// logged in.
void SocialManager::CreateLocalNotification() {
    if (!notificationManger) return;
    notificationManger->cancelAll();
    if (!isServerLogined()) return;

    const int64_t crystalDelay =
        rewardTimers_.lastAdverDayTimestamp() + RewardTimers::dayWindowSeconds - now();
    if (crystalDelay > crystalNotificationLeastSeconds) {
        int iterator = SettingsStore::shared().getInt(pushIteratorKey, 0);
        // After index 5 the stored value is 6, which this check turns back to 0, so the six texts
        // take turns.
        if (iterator < 0 || iterator >= static_cast<int>(crystalPushTexts.size())) iterator = 0;
        notificationManger->schedule(rewardText("not_title_2"),
                                     rewardText(crystalPushTexts[static_cast<size_t>(iterator)]),
                                     crystalDelay);
        SettingsStore::shared().setInt(pushIteratorKey, iterator + 1);
    }

    if (keysCount() < freeKeyLimit) {
        const int64_t toFull = rewardTimers_.lastKeyGetedTimestamp() + keyTimerSeconds - now();
        if (toFull > keyNotificationLeastSeconds) {
            int64_t delay = toFull;
            // With one key in hand the half-time key completes the pair: if 20000 seconds remain,
            // the reminder comes after 5600, when 14400 remain. If 14405 remain, the 5 seconds to
            // the half-time are too few and the full time is kept.
            if (keysCount() == 1 && toFull - halfKeyTimerSeconds >= keyNotificationLeastSeconds + 1)
                delay = toFull - halfKeyTimerSeconds;
            notificationManger->schedule(rewardText("not_title_2"), rewardText("not_text_freeKey"), delay);
        }
    }

    // Each rebuild pushes this one 72 hours ahead again, so it appears only after that long
    // without a rebuild.
    notificationManger->schedule(rewardText("not_title_1"), rewardText("not_text_1"), longAbsenceSeconds);
}

} // namespace amorelle

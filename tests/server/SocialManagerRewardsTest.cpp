/*
 * Checks what the account manager grants over time: free keys, rewarded advertisements, the daily
 * bonus, and the notifications that follow the same timers. The clock moves only when a test moves
 * it, and user records place their timers relative to it. Advertisement outcomes are scripted
 * before the call and their results arrive within it, while server answers arrive in settle.
 * Crystal and key advertisements also need a configuration with their daily limits.
 */
#include "server/SocialManager.h"

#include "platform/Localization.h"
#include "platform/SettingsStore.h"
#include "platform/WallClock.h"
#include "server/ScriptedAdNetwork.h"
#include "support/ClientSide.h"
#include "support/GameText.h"
#include "support/ScriptedHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace amorelle {
namespace {

using testing::ClientSide;
using testing::ScriptedHttpClient;
using Outcome = ScriptedAdNetwork::Outcome;
using testing::hour;
using testing::text;

// The account manager on a scripted network and an advertisement network that plays scripted
// outcomes, with the server clock moved by hand.
class RewardsTest : public ::testing::Test {
protected:
    RewardsTest() {
        auto manual = std::make_unique<ManualWallClock>();
        clock = manual.get();
        client.engine.setWallClock(std::move(manual));
        // The run has to exist before the advertisements and the notification recorder can be
        // attached to its account manager.
        social = &client.startRun(http, ServerSettings{"https://game.test/", "AB"});
        social->useAdvertisements(ads, {});
        social->notificationManger = &notifications;
    }

    // A user record as the log-in applies it; the timers are given relative to now.
    void applyUser(nlohmann::json fields = nlohmann::json::object()) {
        // The given fields replace or extend these defaults, so a test names only what matters to
        // it. Settling afterwards completes the requests the log-in caused, such as the one for a
        // free key.
        nlohmann::json user = {{"u_id", "u-1"}, {"c", 10}, {"k", 2}};
        user.update(fields);
        ASSERT_TRUE(social->loginCompletedWithUser(user.dump(), false));
        client.settle();
    }
    // adc limits the crystal advertisements of a day and adk the key advertisements; the two are
    // counted apart.
    void configure(int32_t adc, int32_t adk) {
        ProtoConfig config;
        config.adc = adc;
        config.adk = adk;
        social->configuration().fetched(config);
    }
    int64_t now() const { return clock->unixSeconds(); }

    // Answers are counted, so that a caller answered twice shows.
    struct Answers {
        std::vector<bool> got;
        // The callback keeps a pointer to this object, so the Answers must stay in place for as
        // long as an answer may still come.
        std::function<void(bool)> callback() {
            return [this](bool result) { got.push_back(result); };
        }
    };

    ClientSide client;
    ScriptedHttpClient http{client.engine.mainThread()};
    ScriptedAdNetwork ads;
    RecordingNotifications notifications;
    ManualWallClock* clock = nullptr;
    SocialManager* social = nullptr;
};

// sinceLastKey is in seconds before the present, and granted is the number of keys the log-in must
// add to keys.
struct KeyCase {
    const char* name;
    int keys;
    int64_t sinceLastKey;
    int granted;
};

class FreeKeyTest : public RewardsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(FreeKeyTest, GrantsByTheTimeSinceTheLastKeyEvent) {
    const KeyCase& c = GetParam();
    http.answerText(wire::Endpoint::freeKey, "ok");
    applyUser({{"k", c.keys}, {"lkey", now() - c.sinceLastKey}});
    EXPECT_EQ(social->keysCount(), c.keys + c.granted);
    // Two keys granted at once still make a single request, and no request goes out when nothing
    // is due.
    EXPECT_EQ(http.bodiesTo(wire::Endpoint::freeKey).size(), c.granted > 0 ? 1u : 0u);
    if (c.granted > 0) {
        // The timer restarts at the present, not at the moment the key fell due: in the five-hour
        // row the hour beyond the fourth is not carried over.
        EXPECT_EQ(social->rewardTimers().lastKeyGetedTimestamp(), now());
    }
}

// Each four hours bring one key, up to a total of two. From 0 keys, 5 hours give one and 9 hours
// give two; from 2 keys, 9 hours give none. The row five seconds short of four hours shows that
// the limit has a small tolerance.
INSTANTIATE_TEST_SUITE_P(Table, FreeKeyTest,
                         ::testing::Values(KeyCase{"NoKeyThreeHours", 0, 3 * hour, 0},
                                           KeyCase{"NoKeyFiveHours", 0, 5 * hour, 1},
                                           KeyCase{"NoKeyNineHours", 0, 9 * hour, 2},
                                           KeyCase{"OneKeyFourHoursLessFiveSeconds", 1, 4 * hour - 5, 1},
                                           KeyCase{"OneKeyThreeHours", 1, 3 * hour, 0},
                                           KeyCase{"TwoKeysNineHours", 2, 9 * hour, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// No answer is scripted for the request, yet both keys stay. A spent key is treated the other way
// round and comes back when the server fails.
TEST_F(RewardsTest, AFailedFreeKeyRequestGrantsAllTheSame) {
    applyUser({{"k", 0}, {"lkey", now() - 9 * hour}});
    EXPECT_EQ(social->keysCount(), 2);
}

TEST_F(RewardsTest, NoFreeKeyBeforeALogIn) {
    social->setKeysCount(0);
    // Zero keys and nine hours would bring two keys to a logged-in player, so the missing log-in
    // is the only thing that stops the grant.
    social->rewardTimers().keyTimerRestarted(now() - 9 * hour);
    social->chekFreeKey();
    client.settle();
    EXPECT_EQ(social->keysCount(), 0);
    EXPECT_TRUE(http.sent.empty());
}

TEST_F(RewardsTest, CrystalAdvertisementsKeepTheirGapAndTheirDayWindow) {
    applyUser({{"c", 0}});
    configure(3, 5);
    // One outcome for each of the four advertisements that play; the call refused in between uses
    // none.
    for (int i = 0; i < 4; ++i) ads.script(Outcome::Reward, 2.7);

    const int64_t windowStart = now();
    Answers answers;
    ASSERT_TRUE(social->getRewardWithType(RewardEnum::TwoCrystalls, answers.callback()));
    clock->advance(3);
    EXPECT_FALSE(social->canGetRewardWithType(RewardEnum::TwoCrystalls)) << "3 s after the first";
    // A refused call returns false and also answers its callback with false, which is the second
    // entry in the list checked below.
    EXPECT_FALSE(social->getRewardWithType(RewardEnum::TwoCrystalls, answers.callback()));
    clock->advance(3);
    ASSERT_TRUE(social->getRewardWithType(RewardEnum::TwoCrystalls, answers.callback()));
    clock->advance(10);
    ASSERT_TRUE(social->getRewardWithType(RewardEnum::TwoCrystalls, answers.callback()));
    EXPECT_EQ(answers.got, (std::vector<bool>{true, false, true, true}));
    // Three rewards pay two crystals each, although every outcome was scripted with 2.7.
    EXPECT_EQ(social->coinsCount(), 6);
    EXPECT_EQ(social->rewardTimers().ad_count(), 3);

    // Ten seconds are enough for the gap, as the third advertisement showed, so this refusal comes
    // from the daily limit of three. By now 26 seconds of the window have passed and 86374 remain.
    clock->advance(10);
    EXPECT_FALSE(social->canGetRewardWithType(RewardEnum::TwoCrystalls));
    EXPECT_EQ(social->secondsToRewardWithType(RewardEnum::TwoCrystalls), windowStart + 86400 - now());
    // The window already counts as over four seconds before its full day, and the count is back to
    // 0.
    clock->set(windowStart + 86400 - 4);
    EXPECT_TRUE(social->canGetRewardWithType(RewardEnum::TwoCrystalls));
    EXPECT_EQ(social->rewardTimers().ad_count(), 0);
    ASSERT_TRUE(social->getRewardWithType(RewardEnum::TwoCrystalls, answers.callback()));
    // The new window begins at this advertisement, 86396 seconds after the first one, and not at
    // the full day.
    EXPECT_EQ(social->rewardTimers().lastAdverDayTimestamp(), now())
        << "a new window starts with the first of it";
}

TEST_F(RewardsTest, AnAdvertisementAfterTheNetworkIsReplacedShowsOnTheNewOne) {
    applyUser({{"k", 2}});
    configure(3, 3);
    // Uses the rewards while the first network is still in place, so that anything they keep from
    // it would show after the replacement.
    social->rewards();
    const size_t shownOnTheFirst = ads.created.size();
    ScriptedAdNetwork replacement;
    AdUnits units;
    units.freeKey = "keys-2";
    social->useAdvertisements(replacement, units);
    replacement.script(Outcome::Reward, 1);
    Answers answers;
    ASSERT_TRUE(social->getRewardWithType(RewardEnum::KeysForAd, answers.callback()));
    EXPECT_EQ(ads.created.size(), shownOnTheFirst);
    ASSERT_FALSE(replacement.created.empty());
    EXPECT_EQ(replacement.created.back().adUnit, "keys-2");
    EXPECT_EQ(social->keysCount(), 3);
    // The replacement goes before the account manager does.
    social->useAdvertisements(ads, {});
}

TEST_F(RewardsTest, AKeyAdvertisementGivesAKey) {
    applyUser({{"k", 2}});
    configure(3, 1);
    ads.script(Outcome::Reward, 1);
    Answers answers;
    ASSERT_TRUE(social->getRewardWithType(RewardEnum::KeysForAd, answers.callback()));
    EXPECT_EQ(social->keysCount(), 3);
    EXPECT_EQ(social->rewardTimers().adkey_count(), 1);
    EXPECT_EQ(ads.created.back().adUnit, social->adUnits().freeKey);
    EXPECT_EQ(ads.created.back().userId, "u-1");
    // adk is 1 here while adc is 3, so it is the limit for keys that refuses the second one.
    clock->advance(60);
    EXPECT_FALSE(social->canGetRewardWithType(RewardEnum::KeysForAd)) << "one a day";
}

// The limits come from the configuration, so without one neither kind is offered. Interstitials
// and the episode-end advertisement do play without it in the tests below.
TEST_F(RewardsTest, WithoutAConfigurationNoAdvertisementIsAllowed) {
    applyUser();
    EXPECT_FALSE(social->canGetRewardWithType(RewardEnum::TwoCrystalls));
    EXPECT_FALSE(social->canGetRewardWithType(RewardEnum::KeysForAd));
    EXPECT_TRUE(ads.created.empty());
}

// alertKey names the text the player must see for this outcome.
struct AdCase {
    const char* name;
    Outcome outcome;
    const char* alertKey; // nullptr: no alert
};

class AdOutcomeTest : public RewardsTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(AdOutcomeTest, ACallerIsAnsweredFalseOnceAndNothingChanges) {
    const AdCase& c = GetParam();
    applyUser({{"c", 10}});
    configure(3, 3);
    ads.script(c.outcome, 2);
    Answers answers;
    // True only means that the advertisement was started; how it ended comes through the callback.
    EXPECT_TRUE(social->getRewardWithType(RewardEnum::TwoCrystalls, answers.callback()));
    EXPECT_EQ(answers.got, std::vector<bool>{false});
    EXPECT_EQ(social->coinsCount(), 10);
    // An advertisement without a reward does not use up one of the day's three.
    EXPECT_EQ(social->rewardTimers().ad_count(), 0);
    if (c.alertKey) {
        ASSERT_EQ(client.alerts.shown.size(), 1u);
        EXPECT_EQ(client.alerts.shown[0].title, text("Внимание"));
        EXPECT_EQ(client.alerts.shown[0].text, text(c.alertKey));
    } else {
        EXPECT_TRUE(client.alerts.shown.empty());
    }
}

// A failed load and an empty network share one text, and a failed show has its own. Closing early
// brings no alert, and a reward that arrives after the close is too late: the caller already has
// its false and no crystals are added.
INSTANTIATE_TEST_SUITE_P(Outcomes, AdOutcomeTest,
                         ::testing::Values(AdCase{"LoadFailure", Outcome::LoadFailure, "ads_err_2"},
                                           AdCase{"NoAdvertisement", Outcome::NoAdvertisement, "ads_err_2"},
                                           AdCase{"ShowFailure", Outcome::ShowFailure, "ads_err_1"},
                                           AdCase{"ClosedEarly", Outcome::ClosedEarly, nullptr},
                                           AdCase{"RewardAfterTheClose", Outcome::RewardAfterClose, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RewardsTest, AnInterstitialAnswersFalseWithoutAnAlert) {
    applyUser();
    // Even with a rewarding outcome scripted, an interstitial answers false, because it is created
    // as an unrewarded advertisement.
    ads.script(Outcome::Reward, 5);
    Answers answers;
    EXPECT_TRUE(social->getRewardWithType(RewardEnum::Intersitial, answers.callback()));
    EXPECT_EQ(answers.got, std::vector<bool>{false});
    EXPECT_TRUE(client.alerts.shown.empty());
    ASSERT_EQ(ads.created.size(), 1u);
    EXPECT_FALSE(ads.created[0].rewarded);

    // Nothing is scripted for this second one, and its caller is still answered exactly once.
    social->showVideoIntersitial(answers.callback());
    EXPECT_EQ(answers.got, (std::vector<bool>{false, false}));
}

TEST_F(RewardsTest, TheSoundIsOffWhileAnAdvertisementPlays) {
    applyUser();
    std::vector<bool> sound;
    social->rewards().cwitchMasterSound = [&](bool on) { sound.push_back(on); };
    ads.script(Outcome::Reward, 1);
    Answers answers;
    social->getRewardWithType(RewardEnum::EpisodeEnded, answers.callback());
    // Sound goes off and comes back on before the call returns; leaving out the second switch
    // would keep the game silent.
    EXPECT_EQ(sound, (std::vector<bool>{false, true}));
    EXPECT_EQ(answers.got, std::vector<bool>{true});
}

struct DailyCase {
    const char* name;
    int day;
    int crystals;
};

// day is the count of days stored in the user record before the grant, and crystals is what that
// day pays.
class DailyTest : public RewardsTest, public ::testing::WithParamInterface<DailyCase> {};

TEST_P(DailyTest, GrantsTheDaysCrystalsOnceTheServerHasIt) {
    const DailyCase& c = GetParam();
    // The last bonus lies 25 hours back, so the next one is due.
    applyUser({{"c", 0}, {"dyCnt", c.day}, {"ldyGd", now() - 25 * hour}});
    http.answerText(wire::Endpoint::daily, "ok");
    Answers answers;
    ASSERT_TRUE(social->getRewardWithType(RewardEnum::DailyReward, answers.callback()));
    EXPECT_TRUE(answers.got.empty()) << "answered when the server has answered";
    client.settle();
    EXPECT_EQ(answers.got, std::vector<bool>{true});
    EXPECT_EQ(social->coinsCount(), c.crystals);
    EXPECT_EQ(social->DaylyDayCount(), c.day + 1);
    EXPECT_TRUE(ads.created.empty()) << "no advertisement for the daily bonus";
    // The grant has just restarted the daily timer, so a second bonus has to wait.
    EXPECT_FALSE(social->canGetRewardWithType(RewardEnum::DailyReward));
}

// A count of 7 pays no crystals, yet the bonus is still confirmed and the count moves on to 8.
INSTANTIATE_TEST_SUITE_P(Table, DailyTest,
                         ::testing::Values(DailyCase{"FirstDay", 0, 5}, DailyCase{"SixthDay", 6, 60},
                                           DailyCase{"SeventhDay", 7, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no scripted answer the request fails. The day stays at 2 and the timer stays 25 hours back,
// so nothing of the bonus is used up.
TEST_F(RewardsTest, AFailedDailyBonusChangesNothing) {
    const int64_t last = now() - 25 * hour;
    applyUser({{"c", 0}, {"dyCnt", 2}, {"ldyGd", last}});
    Answers answers;
    ASSERT_TRUE(social->getRewardWithType(RewardEnum::DailyReward, answers.callback()));
    client.settle();
    EXPECT_EQ(answers.got, std::vector<bool>{false});
    EXPECT_EQ(social->coinsCount(), 0);
    EXPECT_EQ(social->DaylyDayCount(), 2);
    EXPECT_EQ(social->rewardTimers().lastDaylyTimestamp(), last);
}

TEST_F(RewardsTest, CrystalNotificationTextsCycle) {
    // With dad at the present the crystals are a day away, so their notification is scheduled
    // first and front() finds it.
    applyUser({{"dad", now()}});
    std::vector<std::string> texts;
    for (int i = 0; i < 7; ++i) {
        social->CreateLocalNotification();
        texts.push_back(notifications.scheduled.front().text);
    }
    // Six texts, 5 to 10, take turns. The log-in used text 5, so seven more calls give 6 to 10,
    // then 5 and 6 again.
    const std::vector<std::string> expected = {text("not_text_6"), text("not_text_7"),  text("not_text_8"),
                                               text("not_text_9"), text("not_text_10"), text("not_text_5"),
                                               text("not_text_6")};
    EXPECT_EQ(texts, expected) << "the log-in itself scheduled the first text";

    // A stored position beyond the six texts falls back to the first one, and the position saved
    // for the next call is then 1.
    SettingsStore::shared().setInt("_PIter", 9);
    social->CreateLocalNotification();
    EXPECT_EQ(notifications.scheduled.front().text, text("not_text_5"));
    EXPECT_EQ(SettingsStore::shared().getInt("_PIter"), 1);
}

TEST_F(RewardsTest, NotificationsFollowTheTimers) {
    applyUser({{"k", 1}, {"lkey", now() - hour}, {"dad", now() - 2 * hour}});
    ASSERT_EQ(notifications.scheduled.size(), 3u);
    // Each delay is what remains of its timer: 24 hours less the 2 since dad, and below it 4 hours
    // less the 1 since lkey. The last notification is always 72 hours away in these checks.
    EXPECT_EQ(notifications.scheduled[0].delaySeconds, 22 * hour);
    EXPECT_EQ(notifications.scheduled[0].title, text("not_title_2"));
    EXPECT_EQ(notifications.scheduled[1].text, text("not_text_freeKey"));
    EXPECT_EQ(notifications.scheduled[1].delaySeconds, 3 * hour) << "one key: the half-time key";
    EXPECT_EQ(notifications.scheduled[2].delaySeconds, 72 * hour);
    EXPECT_EQ(notifications.scheduled[2].text, text("not_text_1"));

    social->setKeysCount(2);
    // Sets the clock 15 seconds before the crystals' day is over. With two keys there is no key to
    // announce, so both timed notifications drop out.
    clock->set(now() - 2 * hour + 86400 - 15);
    social->CreateLocalNotification();
    ASSERT_EQ(notifications.scheduled.size(), 1u) << "two keys, and the crystals due within 20 s";
    EXPECT_EQ(notifications.scheduled[0].text, text("not_text_1"));
}

TEST_F(RewardsTest, NoNotificationBeforeALogIn) {
    social->CreateLocalNotification();
    // Pending notifications are cancelled before the log-in is checked, so the cancel is counted
    // although nothing is scheduled.
    EXPECT_EQ(notifications.cancels, 1);
    EXPECT_TRUE(notifications.scheduled.empty());
}

TEST_F(RewardsTest, ASpentKeyRestartsTheKeyTimer) {
    applyUser({{"k", 2}, {"lkey", now() - 5 * hour}, {"dad", now()}});
    clock->advance(100);
    social->spendKey();
    EXPECT_EQ(social->rewardTimers().lastKeyGetedTimestamp(), now());
    // With two keys the log-in scheduled no key notification. Three entries therefore show that
    // spending a key schedules them anew, and the full 4 hours show that the 5 hours already run
    // are not counted.
    ASSERT_EQ(notifications.scheduled.size(), 3u);
    EXPECT_EQ(notifications.scheduled[1].delaySeconds, 4 * hour);
}

struct KeySpendCase {
    const char* name;
    bool serverAnswers;
    int keysAfter;
};

class KeySpendTest : public RewardsTest, public ::testing::WithParamInterface<KeySpendCase> {};

// The key shows as spent at once; the server's word decides whether it stays spent.
TEST_P(KeySpendTest, AKeyTheServerDidNotTakeIsGivenBack) {
    // The key timer starts at the present, so no free key can blur the count after the server's
    // word.
    applyUser({{"k", 2}, {"lkey", now()}, {"dad", now()}});
    if (GetParam().serverAnswers) http.answerText(wire::Endpoint::spendKey, "ok");
    std::vector<bool> heard;
    social->spendKey([&](bool confirmed) { heard.push_back(confirmed); });
    // Checked before settle, while the request is still open: the key is already gone from the
    // count.
    EXPECT_EQ(social->keysCount(), 1);
    client.settle();
    EXPECT_EQ(heard, std::vector<bool>{GetParam().serverAnswers});
    EXPECT_EQ(social->keysCount(), GetParam().keysAfter);
}

// Both rows go from 2 keys to 1 at once; only the failed request brings the count back to 2.
INSTANTIATE_TEST_SUITE_P(Answers, KeySpendTest,
                         ::testing::Values(KeySpendCase{"Taken", true, 1},
                                           KeySpendCase{"ServerDown", false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace amorelle

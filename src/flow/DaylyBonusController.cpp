/*
 * Shows how many daily bonuses were taken and claims the next one. A claim passes the countdown
 * check, puts up the busy loader and asks the account manager for the reward; the answer takes the
 * loader down, refreshes the timer button and, on success, names the crystals.
 */
#include "flow/DaylyBonusController.h"

#include "flow/FREE_COINS_UI.h"
#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "platform/Lifetime.h"
#include "platform/Localization.h"
#include "platform/Text.h"
#include "server/SocialManager.h"

namespace amorelle {
namespace {

// The bonus is refused while more than this is left: the server's clock may run a little ahead.
constexpr int64_t claimToleranceSeconds = 4;

// Replaces the first occurrence only and returns the text as it was when there is none: "+_cnt_"
// with "5" gives "+5".
std::string replaced(std::string text, const std::string& what, const std::string& with) {
    if (const size_t at = text.find(what); at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

} // namespace

void DaylyBonusController::start() {
    // Without an account curDay keeps its value, 0 unless the scene set another, and that is what
    // gets shown.
    if (SocialManager* social = MyGameManager::account()) curDay = social->DaylyDayCount();
    if (dayCount) dayCount->setText(std::to_string(curDay));
}

void DaylyBonusController::buttonTaped(int code) {
    MyGameManager* manager = MyGameManager::instance;
    if (!manager) return;
    if (code == 0) {
        manager->closeAdditiveScene(sceneNames::dailyBonus);
        return;
    }
    if (code != 1) return;
    SocialManager* social = MyGameManager::account();
    if (!social) return;
    // With 4 seconds left the claim goes through, with 5 the player is told to wait.
    if (social->secondsToRewardWithType(RewardEnum::DailyReward) > claimToleranceSeconds) {
        showOkAlert("wait", Localization::instance().getText("ads_later"));
        return;
    }
    manager->showOrHideSimpleLoader(true);
    // The crystals of the day being claimed, as the account manager grants them.
    const int32_t crystals = SocialManager::dailyRewardForDay(social->DaylyDayCount());
    // The amount is captured by value before the request, so the message still names the claimed
    // day's crystals if the day count moves on before the answer.
    social->getRewardWithType(RewardEnum::DailyReward, guarded(lifetime(), [this, crystals](bool success) {
                                  if (MyGameManager::instance)
                                      MyGameManager::instance->showOrHideSimpleLoader(false);
                                  // Refreshed on failure as well, so the button shows the
                                  // countdown as it stands after the attempt.
                                  if (timerDaily) timerDaily->updateUIForBonus();
                                  if (success)
                                      showOkAlert("успешно",
                                                  replaced(Localization::instance().getText("dailyGet"),
                                                           "_cnt_", std::to_string(crystals)));
                              }));
}

} // namespace amorelle

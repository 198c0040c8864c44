/*
 * Runs a reward button with a countdown. A tap checks that the reward may be taken, requests it
 * behind the busy loader and, on success, only sets needShowAlert; the message waits for the next
 * time the game gains focus.
 */
#include "flow/FREE_COINS_UI.h"

#include "flow/AlertManager.h"
#include "flow/MyGameManager.h"
#include "platform/Lifetime.h"
#include "platform/Localization.h"
#include "server/SocialManager.h"

namespace amorelle {

void showOkAlert(const char* titleKey, const std::string& text) {
    if (AlertManager::instance)
        AlertManager::instance->showAlert(Localization::instance().getText(titleKey), text, false, true,
                                          nullptr);
}

float FREE_COINS_UI::secondsToTimer() {
    SocialManager* social = MyGameManager::account();
    // Zero stands both for a reward that is ready and for a missing account; buttonTaped tells
    // them apart by checking the account itself.
    if (!social || social->canGetRewardWithType(RewardType)) return 0;
    return static_cast<float>(social->secondsToRewardWithType(RewardType));
}

void FREE_COINS_UI::buttonTaped() {
    SocialManager* social = MyGameManager::account();
    if (!social) return;
    if (!social->canGetRewardWithType(RewardType)) {
        showOkAlert("wait", Localization::instance().getText("ads_later"));
        return;
    }
    MyGameManager::instance->showOrHideSimpleLoader(true);
    social->getRewardWithType(RewardType, guarded(lifetime(), [this](bool success) {
                                  if (MyGameManager::instance)
                                      MyGameManager::instance->showOrHideSimpleLoader(false);
                                  updateUIForBonus();
                                  if (success) needShowAlert = true;
                              }));
}

void FREE_COINS_UI::onApplicationFocus(bool focused) {
    if (!focused || !needShowAlert) return;
    // Cleared before the alert, so one success is announced once however often the focus returns.
    needShowAlert = false;
    // Every reward type other than TwoCrystalls gets the key message.
    showOkAlert("успешно", Localization::instance().getText(
                               RewardType == RewardEnum::TwoCrystalls ? "got_cryst" : "got_key"));
}

} // namespace amorelle

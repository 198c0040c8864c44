/*
 * Opens a screen through one gate, checkReady, which each finished step calls after clearing its
 * own flag, so log-in and prices may end in either order. Offline, or already logged in, the
 * log-in step is skipped; a failed log-in opens the screen too.
 */
#include "server/SocialUI.h"

#include "server/FlowServices.h"
#include "server/SocialManager.h"

namespace amorelle {

void SocialUI::start() {
    const bool reachable = isNetworkReachable && isNetworkReachable();
    if (reachable && socialManager && !socialManager->isServerLogined()) {
        needLogin = true;
        socialManager->loginWithCompletion(guarded(lifetime(), [this](ServerAnswer) { loginHandler(); }));
        return;
    }
    needLogin = false;
    checkReady();
}

void SocialUI::loginHandler() {
    if (!socialManager->isLogined_GC() && alerts)
        alerts->showAlert(
            "Внимание",
            "Вы не вошли через сервисы. Если вы переустановите приложение, ваш прогресс не будет "
            "восстановлен. Кнопка логина находится в настройках.",
            false, true, nullptr);
    needLogin = false;
    checkReady();
}

void SocialUI::checkReady() {
    if (needLogin || needPrices || screenShowed) return;
    // Set before the callback, so a further call from inside it stops at the check above.
    screenShowed = true;
    if (loginCompleted) loginCompleted();
}

void SocialUI::priceRecived() {
    needPrices = false;
    checkReady();
}

} // namespace amorelle

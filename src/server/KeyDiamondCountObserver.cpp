/*
 * Shows the balances of SocialManager as text. start() subscribes for each text callback that is
 * set and also sends the current value at once, since the signal reports only later changes;
 * onDestroy() drops both subscriptions, whose handlers capture this.
 */
#include "server/KeyDiamondCountObserver.h"

#include "server/SocialManager.h"

namespace amorelle {

void KeyDiamondCountObserver::start() {
    if (!socialManager) return;
    if (diamonds) {
        diamondsConnection_ = socialManager->CoinsUpdated.connect(
            [this] { diamonds(std::to_string(socialManager->coinsCount())); });
        diamonds(std::to_string(socialManager->coinsCount()));
    }
    if (keys) {
        keysConnection_ =
            socialManager->KeysUpdated.connect([this] { keys(std::to_string(socialManager->keysCount())); });
        keys(std::to_string(socialManager->keysCount()));
    }
}

void KeyDiamondCountObserver::onDestroy() {
    keysConnection_ = {};
    diamondsConnection_ = {};
}

} // namespace amorelle

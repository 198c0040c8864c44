/*
 * Closes the log-in overlay, first opening the settings through top menu code 0 if the player
 * chose to log in.
 */
#include "flow/LoginAlertController.h"

#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"

namespace amorelle {

void LoginAlertController::buttonTaped(bool isLogin) {
    MyGameManager* manager = MyGameManager::instance;
    if (!manager) return;
    if (isLogin) manager->topMenuButtonTaped(0);
    manager->closeAdditiveScene(sceneNames::loginAlert);
}

} // namespace amorelle

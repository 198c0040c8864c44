#include "flow/LoginAlertController.h"

#include "flow/MyGameManager.h"

namespace amorelle {

void LoginAlertController::buttonTaped(bool isLogin) {
    MyGameManager* manager = MyGameManager::instance;
    if (!manager) return;
    if (isLogin) manager->topMenuButtonTaped(0);
    manager->closeAdditiveScene("loginAlert");
}

} // namespace amorelle

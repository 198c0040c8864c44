#include "flow/PreloadSceneController.h"

#include "flow/MyGameManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneSystem.h"
#include "server/AdNetwork.h"
#include "server/SocialManager.h"

namespace amorelle {

void PreloadSceneController::start() {
    startRoutine(startGame());
}

Routine PreloadSceneController::startGame() {
    co_await WaitSeconds{waitSeconds};
    SocialManager* social = MyGameManager::instance ? MyGameManager::instance->socialManager : nullptr;
    if (social && social->adNetwork) {
        social->adNetwork->setTestDevices(social->adUnits.testDevices);
        Log::info("advertisements: network started");
    } else {
        Log::info("advertisements: no network in this run");
    }
    engine().scenes().loadScene(menuScene, LoadMode::Single);
}

} // namespace amorelle

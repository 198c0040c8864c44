#include "flow/PreloadSceneController.h"

#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneSystem.h"
#include "server/AdNetwork.h"
#include "server/SocialManager.h"
#include "story/Fade.h"

namespace amorelle {

void PreloadSceneController::start() {
    // The run's fade starts black; the logo is the game's first frame.
    if (MyGameManager::instance && MyGameManager::instance->fade)
        MyGameManager::instance->fade->MakeAllBlack(false, nullptr, 0);
    // A returning player's menu shows the catalogue the cache holds: it is read and its pictures decoded
    // while the logo shows, rather than once the menu is up.
    if (MyGameManager::instance) MyGameManager::instance->readMenuCatalogueAhead();
    startRoutine(startGame());
}

Routine PreloadSceneController::startGame() {
    co_await WaitSeconds{waitSeconds};
    SocialManager* social = MyGameManager::account();
    if (social && social->adNetwork()) {
        social->adNetwork()->setTestDevices(social->adUnits().testDevices);
        Log::info("advertisements: network started");
    } else {
        Log::info("advertisements: no network in this run");
    }
    // The menu comes behind black, as every switch does, and uncovers itself once it is ready.
    MyGameManager* manager = MyGameManager::instance;
    if (manager && manager->fade) {
        manager->fade->MakeAllBlack(
            true,
            guarded(lifetime(),
                    [this] { engine().scenes().loadScene(sceneNames::loadEpisode, LoadMode::Single); }),
            toBlackSeconds);
        co_return;
    }
    engine().scenes().loadScene(sceneNames::loadEpisode, LoadMode::Single);
}

} // namespace amorelle

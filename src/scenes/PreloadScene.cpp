/*
 * Builds the opening scene, a plain coloured ground with the logo on it, and ties five scene names
 * to the functions that build them. These functions share one signature: they take the Scene to
 * fill and return nothing. Building the preload scene can also add the loader frame to the
 * manager's object, which is not created here.
 */
#include "flow/MyGameManager.h"
#include "flow/PreloadSceneController.h"
#include "flow/SceneNames.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "scenes/FlowLayout.h"
#include "scenes/FlowScenes.h"

namespace amorelle {

using namespace flowLayout;

void buildPreloadScene(Scene& scene) {
    // The run's object gets its loader and alert the first time the game starts here.
    if (MyGameManager* manager = MyGameManager::instance; manager && !manager->loader)
        buildFlowFrame(manager->gameObject());
    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& ground = canvas.createChild("Ground");
    ground.addRectTransform().stretch();
    addImage(ground, nullptr, Color::rgb(0x3B2A4D));
    GameObject& logo = canvas.createChild("Logo");
    // Offsets count upwards from the anchor, so the 420 high logo reaches from 90 below the centre
    // to 330 above it.
    logo.addRectTransform().placeAt({0.5f, 0.5f}, {560, 420}, {0, 120});
    addImage(logo, picture("logo"));
    scene.createObject("Preload").addComponent<PreloadSceneController>();
}

void registerFlowScenes(SceneSystem& scenes) {
    scenes.registerScene(sceneNames::preload, buildPreloadScene);
    scenes.registerScene(sceneNames::settings, buildSettingsScene);
    scenes.registerScene(sceneNames::simpleLoader, buildSimpleLoaderScene);
    scenes.registerScene(sceneNames::report, buildReportScene);
    scenes.registerScene(sceneNames::loginAlert, buildLoginAlertScene);
}

} // namespace amorelle

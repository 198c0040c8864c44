/*
 * Registers the built-in scenes by calling each scene module's own register function, and names
 * the scene to open by default. A new module's scenes can be opened by name only once its call is
 * added here.
 */
#include "scenes/BuiltInScenes.h"

#include "flow/SceneNames.h"
#include "scenes/EngineCheckScene.h"
#include "scenes/FlowScenes.h"
#include "scenes/LoadEpisode.h"
#include "scenes/Novel.h"
#include "scenes/RewardOverlays.h"
#include "scenes/SkinEditorScene.h"
#include "scenes/Test_panoramaTO.h"

namespace amorelle {

void registerBuiltInScenes(SceneSystem& scenes) {
    registerEngineCheckScene(scenes);
    registerFlowScenes(scenes);
    registerLoadEpisodeScene(scenes);
    registerNovelScene(scenes);
    registerRewardOverlayScenes(scenes);
    registerSkinEditorScene(scenes);
    registerTest_panoramaTOScene(scenes);
}

std::string_view defaultSceneName() {
    return sceneNames::engineCheck;
}

} // namespace amorelle

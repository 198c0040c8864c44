#include "scenes/BuiltInScenes.h"

#include "scenes/EngineCheckScene.h"

namespace amorelle {

void registerBuiltInScenes(SceneSystem& scenes) {
    registerEngineCheckScene(scenes);
}

std::string_view defaultSceneName() {
    return engineCheckSceneName;
}

} // namespace amorelle

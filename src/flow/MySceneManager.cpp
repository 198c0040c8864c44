/*
 * Tracks overlay scenes by name: addedScenes changes before the scene system is asked, so it holds
 * what is wanted, and sceneLoaded unloads an overlay that arrives after its name was removed.
 */
#include "flow/MySceneManager.h"

#include "platform/Log.h"

#include <algorithm>

namespace amorelle {

MySceneManager::MySceneManager(SceneSystem& scenes)
    : scenes_(scenes), loadedConnection_(scenes.sceneLoaded.connect(
                           [this](Scene& scene, LoadMode mode) { sceneLoaded(scene, mode); })) {}

bool MySceneManager::isAdded(const std::string& name) const {
    return std::find(addedScenes.begin(), addedScenes.end(), name) != addedScenes.end();
}

void MySceneManager::loadSceneName(const std::string& name) {
    scenes_.loadScene(name, LoadMode::Single);
}

void MySceneManager::loadSceneAdditive(const std::string& name) {
    if (isAdded(name)) return;
    // Listed before the signal is raised, so a handler that asks isAdditiveClear already gets
    // false.
    addedScenes.push_back(name);
    AdditStatusChanged.emit();
    scenes_.loadScene(name, LoadMode::Overlay);
}

void MySceneManager::closeAdditiveScene(const std::string& name) {
    Log::info("closeAdditiveScene=" + name);
    if (!isAdded(name)) return;
    std::erase(addedScenes, name);
    scenes_.unloadScene(name);
    // With two overlays open, closing the first leaves one name and raises nothing; closing the
    // second raises the signal.
    if (addedScenes.empty()) AdditStatusChanged.emit();
}

void MySceneManager::sceneLoaded(Scene& scene, LoadMode mode) {
    // Closed while it was still on its way: it goes again as soon as it is here.
    if (mode == LoadMode::Overlay && !isAdded(scene.name()) && scenes_.isLoaded(scene.name()))
        scenes_.unloadScene(scene.name());
}

} // namespace amorelle

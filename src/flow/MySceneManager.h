#pragma once

#include "platform/SceneSystem.h"
#include "platform/Signal.h"

#include <string>
#include <vector>

namespace amorelle {

// Switches the single scene and keeps the list of open overlays, so that components can tell when
// the first overlay opens and when the last one closes.
class MySceneManager {
public:
    explicit MySceneManager(SceneSystem& scenes);
    MySceneManager(const MySceneManager&) = delete;
    MySceneManager& operator=(const MySceneManager&) = delete;

    // Raised when an overlay opens and when the last open overlay closes.
    Signal<> AdditStatusChanged;
    // Overlays open or opening, in the order they were asked for.
    std::vector<std::string> addedScenes;

    void loadSceneName(const std::string& name);
    void loadSceneAdditive(const std::string& name);
    void closeAdditiveScene(const std::string& name);
    bool isAdditiveClear() const { return addedScenes.empty(); }
    bool isAdded(const std::string& name) const;

private:
    void sceneLoaded(Scene& scene, LoadMode mode);

    SceneSystem& scenes_;
    Signal<Scene&, LoadMode>::ScopedConnection loadedConnection_;
};

} // namespace amorelle

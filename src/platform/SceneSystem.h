#pragma once

#include "platform/Scene.h"
#include "platform/Signal.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace amorelle {

class Engine;

enum class LoadMode { Single, Overlay };

// Scenes by name: a builder per name makes a scene's objects. A load completes in the next frame's
// scene phase: a single load first takes out every object but the survivors, an overlay is added on
// top. Overlays unload by name; one unloaded while its load is still out is unloaded as it arrives.
class SceneSystem {
public:
    using Builder = std::function<void(Scene&)>;

    explicit SceneSystem(Engine& engine);
    ~SceneSystem();

    void registerScene(std::string name, Builder builder);
    bool isRegistered(const std::string& name) const;

    void loadScene(const std::string& name, LoadMode mode);
    void unloadScene(const std::string& name);
    bool isLoaded(const std::string& name) const;
    bool isLoading(const std::string& name) const;

    // The last single scene loaded (new objects go there); an empty one before any load.
    Scene& activeScene();
    Scene& persistentScene() { return *persistent_; }
    Scene* find(const std::string& name) const;
    // The drawing order: the single scene, overlays in the order they came, and last the survivors,
    // whose fade, loader and alerts cover whatever scene is loaded beneath them.
    std::vector<Scene*> scenesInOrder() const;

    Signal<Scene&, LoadMode> sceneLoaded;
    Signal<const std::string&> sceneUnloaded;

    // The frame loop's scene phase.
    void processLoads();
    // The frame loop's last phase frees unloaded scenes once their objects are gone.
    void freeUnloadedScenes();

private:
    struct Request {
        std::string name;
        LoadMode mode;
        bool unloadOnArrival = false;
    };

    void unload(Scene& scene);

    Engine& engine_;
    std::map<std::string, Builder, std::less<>> builders_;
    std::unique_ptr<Scene> persistent_;
    std::vector<std::unique_ptr<Scene>> loaded_;
    std::vector<std::unique_ptr<Scene>> unloading_;
    std::vector<Request> requests_;
};

} // namespace amorelle

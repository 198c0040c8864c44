/*
 * Scene loads are queued by name and carried out later: loadScene adds a request, and processLoads
 * makes the Scene, runs its builder and announces it. An unload takes two steps. The scene leaves
 * loaded_ at once and is parked in unloading_, and freeUnloadedScenes frees it when its last root
 * object is gone. The order of loaded_ matters, because it is both the drawing order and the age
 * of the scenes; searches by name run from the back so that the newest copy wins.
 */
#include "platform/SceneSystem.h"

#include "platform/DurableWriter.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <algorithm>

namespace amorelle {

SceneSystem::SceneSystem(Engine& engine)
    : engine_(engine),
      persistent_(std::make_unique<Scene>(engine, "DontDestroyOnLoad", Scene::Kind::Persistent)) {}

SceneSystem::~SceneSystem() = default;

// Registering a name a second time replaces its builder; a request already queued then uses the
// new one, because the builder is looked up only when the load runs.
void SceneSystem::registerScene(std::string name, Builder builder) {
    engine_.requireMainThread("a scene was registered");
    builders_[std::move(name)] = std::move(builder);
}

bool SceneSystem::isRegistered(const std::string& name) const {
    return builders_.contains(name);
}

// An unknown name is refused here, so processLoads can look up the builder of a queued request
// without checking again.
void SceneSystem::loadScene(const std::string& name, LoadMode mode) {
    engine_.requireMainThread("a scene load was asked for");
    if (!isRegistered(name)) {
        Log::error("no scene is called " + name);
        return;
    }
    requests_.push_back({name, mode});
}

void SceneSystem::unloadScene(const std::string& name) {
    engine_.requireMainThread("a scene unload was asked for");
    // The newest request wins over a loaded copy: that is the one the caller last asked for.
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
        if (it->name == name && !it->unloadOnArrival) {
            // The request stays queued and its scene is still built and announced before it goes.
            // With two loads of one name queued, a first unload marks the newer and a second the
            // older, since marked ones are passed over.
            it->unloadOnArrival = true;
            return;
        }
    for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it)
        if ((*it)->name() == name) {
            unload(**it);
            return;
        }
    Log::warning("cannot unload the scene " + name + ": it is not loaded");
}

// The scene must be in loaded_, since the search result is used unchecked. The scene itself
// outlives this call: its roots are only scheduled for destruction and still need their owner.
void SceneSystem::unload(Scene& scene) {
    auto it = std::find_if(loaded_.begin(), loaded_.end(), [&](const auto& s) { return s.get() == &scene; });
    std::unique_ptr<Scene> owned = std::move(*it);
    loaded_.erase(it);
    for (const auto& root : owned->roots()) engine_.destroyLater(*root);
    // Copied before owned gives up the pointer, so listeners hear the name after the scene has
    // left loaded_.
    const std::string name = owned->name();
    unloading_.push_back(std::move(owned));
    sceneUnloaded.emit(name);
}

bool SceneSystem::isLoaded(const std::string& name) const {
    return find(name) != nullptr;
}

bool SceneSystem::isLoading(const std::string& name) const {
    return std::any_of(requests_.begin(), requests_.end(),
                       [&](const Request& r) { return r.name == name && !r.unloadOnArrival; });
}

Scene& SceneSystem::activeScene() {
    for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it)
        if ((*it)->kind() == Scene::Kind::Single) return **it;
    // Put at the front, so that overlays loaded before any single scene are still drawn above it.
    loaded_.insert(loaded_.begin(), std::make_unique<Scene>(engine_, "Untitled", Scene::Kind::Single));
    return *loaded_.front();
}

Scene* SceneSystem::find(const std::string& name) const {
    for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it)
        if ((*it)->name() == name) return it->get();
    return nullptr;
}

std::vector<Scene*> SceneSystem::scenesInOrder() const {
    std::vector<Scene*> scenes;
    for (const auto& scene : loaded_) scenes.push_back(scene.get());
    scenes.push_back(persistent_.get());
    return scenes;
}

// Requests run in the order they were made. With A single, B overlay and C single queued, A and B
// are built, then both are unloaded for C, which alone remains in loaded_.
void SceneSystem::processLoads() {
    // The queue is taken out first, so a load asked for by a builder or a listener waits for the
    // next call and does not disturb this loop.
    std::vector<Request> requests = std::move(requests_);
    requests_.clear();
    for (const Request& request : requests) {
        // A scene change is a point the player may leave at: what the last scene saved is made durable.
        if (request.mode == LoadMode::Single) DurableWriter::shared().flush();
        if (request.mode == LoadMode::Single)
            while (!loaded_.empty()) unload(*loaded_.back());
        auto scene = std::make_unique<Scene>(engine_, request.name,
                                             request.mode == LoadMode::Single ? Scene::Kind::Single
                                                                              : Scene::Kind::Overlay);
        // The reference points at the Scene itself, not at its slot in the vector, so it holds
        // when a builder makes loaded_ grow.
        Scene& built = *scene;
        loaded_.push_back(std::move(scene));
        builders_.at(request.name)(built);
        sceneLoaded.emit(built, request.mode);
        // The builder or a listener may already have unloaded the scene, and unload must not be
        // given one that has left loaded_.
        const bool stillLoaded =
            std::any_of(loaded_.begin(), loaded_.end(), [&](const auto& s) { return s.get() == &built; });
        if (request.unloadOnArrival && stillLoaded) unload(built);
    }
}

void SceneSystem::freeUnloadedScenes() {
    std::erase_if(unloading_, [&](const std::unique_ptr<Scene>& scene) {
        if (scene->roots().empty()) return true;
        // Objects made in a scene on its way out go with it.
        for (const auto& root : scene->roots()) engine_.destroyLater(*root);
        return false;
    });
}

} // namespace amorelle

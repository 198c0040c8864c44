#include "platform/Engine.h"

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Global.h"
#include "platform/Log.h"
#include "platform/Sprite.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace amorelle {
namespace {

constexpr Global<Engine> currentEngine{};

void collectSubtree(GameObject& object, std::vector<GameObject*>& into) {
    into.push_back(&object);
    for (const auto& child : object.children()) collectSubtree(*child, into);
}

// The main thread's heap, grown once before the first frame. Growing it later takes the process's one
// lock over its address space, which waits behind the workers that map and unmap the buffers of the
// pictures they decode: on a busy machine the frame that builds a scene (fonts opened, texts shaped)
// waited up to tens of milliseconds there. The allocator hands the space out as the main thread needs
// it; pages nobody writes to cost no memory.
void growTheMainHeapAhead() {
    static void* keep = nullptr;
    if (keep) return;
    // Pieces below the size the allocator maps on its own, so they come from the heap, one after
    // another. The last stays: the space freed below it is then not the heap's top, and is not given
    // back.
    constexpr size_t piece = 96 * 1024;
    std::vector<void*> pieces(96);
    for (void*& p : pieces) p = std::malloc(piece);
    keep = pieces.back();
    pieces.pop_back();
    for (void* p : pieces) std::free(p);
}

} // namespace

Engine::Engine(FrameClock::Mode mode)
    : clock_(mode), wallClock_(std::make_unique<SystemWallClock>()), scenes_(*this), routines_(time_, frame_),
      tweens_(frame_, mainThreadCheck_) {
    if (!currentEngine.attach(*this)) throw std::logic_error("only one engine may run at a time");
    growTheMainHeapAhead();
}

Engine::~Engine() {
    // Every object gets its last hooks before the engine's parts go away.
    for (Scene* scene : scenes_.scenesInOrder())
        for (const auto& root : scene->roots()) destroyLater(*root);
    processDestroys();
    currentEngine.detach(*this);
}

std::shared_ptr<PictureDecoding> Engine::builtInPictures() {
    requireMainThread("a built-in picture was asked for");
    if (!builtInPictures_) {
        pictureThreads_ = std::make_unique<WorkerPool>(WorkerPool::defaultThreads());
        builtInPictures_ = std::make_shared<PictureDecoding>(*pictureThreads_, mainThread_);
    }
    return builtInPictures_;
}

Engine& Engine::current() {
    return currentEngine.require("no engine is running");
}

bool Engine::exists() {
    return currentEngine.get() != nullptr;
}

GameObject& Engine::createObject(std::string name) {
    return scenes_.activeScene().createObject(std::move(name));
}

void Engine::runFrame() {
    // A limit of zero runs frames as the window does, without looking at the workers at all.
    if (clock_.isVirtual() && workWaitLimit_.count() > 0 && mainThread_.outstandingWork() > 0 &&
        !mainThread_.waitForOutstandingWork(workWaitLimit_))
        Log::warning("a frame starts with work still out after waiting " +
                     std::to_string(workWaitLimit_.count()) + " ms");
    deltaTime_ = clock_.nextFrameSeconds();
    ++frame_;
    // Counted, not summed, so a long virtual run does not drift.
    time_ = clock_.isVirtual() ? static_cast<double>(frame_) * FrameClock::virtualFrameSeconds
                               : time_ + deltaTime_;

    mainThread_.drain();
    scenes_.processLoads();
    if (inputPump_) inputPump_();
    updateComponents();
    routines_.step();
    tweens_.step(static_cast<float>(deltaTime_));
    if (renderer_) renderer_->render(*this);
    processDestroys();
    scenes_.freeUnloadedScenes();
}

void Engine::runFrames(int count) {
    for (int i = 0; i < count; ++i) runFrame();
}

void Engine::runFor(double seconds) {
    const double end = time_ + seconds;
    while (time_ + 1e-9 < end) runFrame();
}

bool Engine::runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    const double end = time_ + timeoutSeconds;
    while (!condition()) {
        if (time_ + 1e-9 >= end) return false;
        runFrame();
    }
    return true;
}

void Engine::setApplicationFocus(bool focused) {
    focused_ = focused;
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* component = components_[i]; component && component->live_)
            component->onApplicationFocus(focused);
}

void Engine::registerComponent(Component& component) {
    requireMainThread("a component was added");
    component.updateSlot_ = components_.size();
    components_.push_back(&component);
}

void Engine::unregisterComponent(Component& component) {
    components_[component.updateSlot_] = nullptr;
    componentsHaveGaps_ = true;
}

void Engine::updateComponents() {
    const float delta = deltaTime();
    // Components added during this phase start in the next frame.
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* component = components_[i];
        if (!component || !component->live_ || component->owner_->destroyRequested()) continue;
        if (!component->started_) {
            component->started_ = true;
            component->start();
            if (!component->live_) continue;
        }
        component->update(delta);
    }
}

void Engine::destroyLater(GameObject& object) {
    requireMainThread("an object was destroyed");
    if (object.lifetime_.ended()) return;
    for (const PendingObject& pending : pendingObjects_)
        if (pending.object == &object) return;
    std::vector<GameObject*> subtree;
    collectSubtree(object, subtree);
    for (GameObject* each : subtree) each->destroyRequested_ = true;
    pendingObjects_.push_back({&object, object.lifetime()});
}

void Engine::destroyLater(Component& component) {
    requireMainThread("a component was destroyed");
    if (component.destroying_) return;
    pendingComponents_.push_back({&component, component.lifetime()});
}

void Engine::tearDownComponent(Component& component) {
    component.destroying_ = true;
    component.refreshLive();
    component.onDestroy();
    component.lifetime_.end();
    unregisterComponent(component);
}

void Engine::tearDown(GameObject& object) {
    std::vector<GameObject*> subtree;
    collectSubtree(object, subtree);
    for (GameObject* each : subtree) each->lifetime_.end();
    for (GameObject* each : subtree)
        for (size_t i = 0; i < each->components_.size(); ++i) {
            Component& component = *each->components_[i];
            component.destroying_ = true;
            component.refreshLive();
        }
    for (GameObject* each : subtree)
        for (size_t i = 0; i < each->components_.size(); ++i) {
            Component& component = *each->components_[i];
            component.onDestroy();
            component.lifetime_.end();
            unregisterComponent(component);
        }
    std::unique_ptr<GameObject> freed = object.detach();
}

void Engine::processDestroys() {
    // Hooks run here may ask for more destroys; they are done in this same pass.
    while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
        std::vector<PendingComponent> components = std::move(pendingComponents_);
        pendingComponents_.clear();
        for (const PendingComponent& pending : components) {
            if (!pending.life.alive()) continue;
            Component& component = *pending.component;
            GameObject& owner = *component.owner_;
            tearDownComponent(component);
            std::erase_if(owner.components_, [&](const auto& c) { return c.get() == &component; });
        }
        std::vector<PendingObject> objects = std::move(pendingObjects_);
        pendingObjects_.clear();
        for (const PendingObject& pending : objects)
            if (pending.life.alive()) tearDown(*pending.object);
    }
    if (componentsHaveGaps_) {
        std::erase(components_, nullptr);
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->updateSlot_ = i;
        componentsHaveGaps_ = false;
    }
}

} // namespace amorelle

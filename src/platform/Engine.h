#pragma once

#include "platform/FrameClock.h"
#include "platform/MainThreadCheck.h"
#include "platform/MainThreadQueue.h"
#include "platform/RoutineScheduler.h"
#include "platform/SceneSystem.h"
#include "platform/Signal.h"
#include "platform/TweenSystem.h"
#include "platform/WallClock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace amorelle {

class Component;
class GameObject;
class PictureDecoding;
class WorkerPool;

// Draws a finished frame; the SDL backend plugs in here, headless runs have none.
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    virtual void render(Engine& engine) = 0;
};

// The frame loop and everything it drives. One frame runs, in this order: the main-thread queue
// (answers from workers), scene loads, input, component updates, routines, tweens, render, and
// the destroys asked for during the frame.
class Engine {
public:
    explicit Engine(FrameClock::Mode mode = FrameClock::Mode::Virtual);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine alive in this process (there is one at a time).
    static Engine& current();
    static bool exists();

    SceneSystem& scenes() { return scenes_; }
    TweenSystem& tweens() { return tweens_; }
    RoutineScheduler& routines() { return routines_; }
    MainThreadQueue& mainThread() { return mainThread_; }
    const FrameClock& clock() const { return clock_; }
    // Debug builds stop the program when `change` happens on a thread other than the engine's.
    void requireMainThread(const char* change) const { mainThreadCheck_.require(change); }

    const WallClock& wallClock() const { return *wallClock_; }
    // Tests put a manual clock here; the engine keeps it.
    void setWallClock(std::unique_ptr<WallClock> clock) { wallClock_ = std::move(clock); }

    // Game time at the current frame, and that frame's duration.
    double time() const { return time_; }
    float deltaTime() const { return static_cast<float>(deltaTime_); }
    std::uint64_t frameCount() const { return frame_; }

    GameObject& createObject(std::string name);

    void runFrame();
    void runFrames(int count);
    // Frames until at least this much game time has passed.
    void runFor(double seconds);
    // Frames until the condition holds (true) or the game time runs out (false).
    bool runUntil(const std::function<bool()>& condition, double timeoutSeconds);

    void setRenderer(FrameRenderer* renderer) { renderer_ = renderer; }
    FrameRenderer* renderer() const { return renderer_; }
    void setInputPump(std::function<void()> pump) { inputPump_ = std::move(pump); }
    // How long a virtual-clock frame waits for work still out with a worker before it starts anyway.
    void setWorkWaitLimit(std::chrono::milliseconds limit) { workWaitLimit_ = limit; }

    // Built-in pictures (the interface's) decode on threads of the engine's own, started with the first
    // one asked for, and hand their pixels back through the main thread's queue. Main thread.
    std::shared_ptr<PictureDecoding> builtInPictures();

    // Tells every live component; the game pauses timers and saves on losing focus.
    void setApplicationFocus(bool focused);
    bool hasFocus() const { return focused_; }

    // Quitting ends the played loop after the current frame.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

private:
    friend class Component;
    friend class GameObject;
    friend class SceneSystem;

    struct PendingObject {
        GameObject* object;
        Lifetime::Watch life;
    };
    struct PendingComponent {
        Component* component;
        Lifetime::Watch life;
    };

    void registerComponent(Component& component);
    void unregisterComponent(Component& component);
    void destroyLater(GameObject& object);
    void destroyLater(Component& component);
    void updateComponents();
    void processDestroys();
    // Runs the last hooks of an object and all below it, then frees it.
    void tearDown(GameObject& object);
    void tearDownComponent(Component& component);

    MainThreadCheck mainThreadCheck_;
    FrameClock clock_;
    std::unique_ptr<WallClock> wallClock_;
    MainThreadQueue mainThread_;
    // After the queue, so the threads are gone before the queue they post to.
    std::unique_ptr<WorkerPool> pictureThreads_;
    std::shared_ptr<PictureDecoding> builtInPictures_;
    double time_ = 0;
    double deltaTime_ = 0;
    std::uint64_t frame_ = 0;
    SceneSystem scenes_;
    RoutineScheduler routines_;
    TweenSystem tweens_;
    FrameRenderer* renderer_ = nullptr;
    std::function<void()> inputPump_;
    std::chrono::milliseconds workWaitLimit_{30000};
    bool focused_ = true;
    bool quitRequested_ = false;

    std::vector<Component*> components_;
    bool componentsHaveGaps_ = false;
    std::vector<PendingObject> pendingObjects_;
    std::vector<PendingComponent> pendingComponents_;
};

} // namespace amorelle

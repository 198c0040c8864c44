#pragma once

#include "platform/Lifetime.h"
#include "platform/Routine.h"

#include <cstddef>

namespace amorelle {

class Engine;
class GameObject;
class Transform;

// Behaviour attached to a GameObject, which owns it. The engine calls the hooks:
// awake once when attached; onEnable / onDisable whenever the component starts or stops taking part
// (its own flag and its object's active flag up the hierarchy); start before its first update;
// update every frame while enabled; onApplicationFocus on focus changes; onDestroy once at the end.
class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const { return live_; }

    Lifetime::Watch lifetime() const { return lifetime_.watch(); }

    // Runs the routine up to its first wait at once; it then goes on each frame while this
    // component is active and enabled, and ends when it is disabled or destroyed.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Removes the component at the end of the frame.
    void destroy();

protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update(float /*deltaSeconds*/) {}
    virtual void onDisable() {}
    virtual void onApplicationFocus(bool /*focused*/) {}
    virtual void onDestroy() {}

private:
    friend class GameObject;
    friend class Engine;

    // Brings live_ in line with the flags, calling onEnable or onDisable on a change.
    void refreshLive();

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool live_ = false;
    bool started_ = false;
    bool destroying_ = false;
    size_t updateSlot_ = 0;
    Lifetime lifetime_;
};

} // namespace amorelle

/*
 * Turns changes of the enabled, active and destroying flags into single onEnable or onDisable
 * calls, and hands routines and destruction to the engine.
 */
#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace amorelle {

Transform& Component::transform() const {
    return owner_->transform();
}

Engine& Component::engine() const {
    return owner_->engine();
}

void Component::setEnabled(bool enabled) {
    // With no owner yet there is no engine to ask, so the thread check is skipped.
    if (owner_) engine().requireMainThread("a component was enabled or disabled");
    enabled_ = enabled;
    refreshLive();
}

void Component::refreshLive() {
    const bool shouldLive = enabled_ && owner_ && owner_->activeInHierarchy() && !destroying_;
    if (shouldLive == live_) return;
    // Set before the hooks run, so onEnable can already start routines and a repeated refresh
    // inside a hook returns early.
    live_ = shouldLive;
    if (live_) {
        onEnable();
    } else {
        // Routines are stopped before onDisable runs.
        engine().routines().stopAll(*this);
        onDisable();
    }
}

RoutineId Component::startRoutine(Routine routine) {
    if (!live_) {
        Log::warning("a routine cannot start on the inactive object " + owner_->name());
        return 0;
    }
    return engine().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) {
    engine().routines().stop(id);
}

void Component::stopAllRoutines() {
    engine().routines().stopAll(*this);
}

void Component::destroy() {
    engine().destroyLater(*this);
}

} // namespace amorelle

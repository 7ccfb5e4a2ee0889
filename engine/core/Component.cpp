#include "engine/core/Component.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

// The handle is bound when Object::attach hands the component to its object.
Component::Component() : Handleable(nullptr) {}

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy() && !object_->destroyed();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on || destroyed_) return;
    enabled_ = on;
    if (!awoken_ || !object_->activeInHierarchy()) return;
    if (on)
        world().activate(this);
    else
        world().deactivate(this);
}

RoutineHandle Component::startRoutine(Routine routine) {
    if (destroyed_ || !object_->activeInHierarchy()) {
        // A routine on an inactive object would never be resumed; refuse it like a stopped one.
        return {};
    }
    return world().routines().start(this, std::move(routine));
}

void Component::stopAllRoutines() { world().routines().stopAll(this); }

ScheduleHandle Component::invoke(std::function<void()> fn, float delay) {
    return world().schedules().once(this, delay, std::move(fn));
}

ScheduleHandle Component::invokeRepeating(std::function<void()> fn, float firstDelay, float period) {
    return world().schedules().repeat(this, firstDelay, period, std::move(fn));
}

void Component::cancelInvokes() { world().schedules().cancelAll(this); }

}  // namespace engine

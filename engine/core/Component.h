// Behaviour attached to a scene object. The world calls the hooks below; a component overrides only
// the ones it needs (the world notices which at attach time and skips the rest).
//
// Lifecycle, in order:
//   awake       once, when the component is attached (after the whole template is built, for copies)
//   onEnable    each time it becomes enabled and its object active in the hierarchy
//   start       once, before its first frame step (objects made mid-frame get it before theirs)
//   fixedUpdate every fixed step; update every frame; lateUpdate after the frame's updates
//   onDisable   each time it stops being enabled and active
//   onDestroy   once, when it or its object is destroyed
#pragma once

#include <functional>
#include <type_traits>

#include "engine/core/Handle.h"

namespace engine {

class Object;
class Transform;
class World;
class Routine;
class RoutineHandle;
class ScheduleHandle;

class Component : public Handleable {
public:
    ~Component() override;

    Object& object() const { return *object_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, and the object active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;
    // Whether update() and lateUpdate() still run while the world is paused (World::setPaused).
    bool runsWhilePaused() const { return runsWhilePaused_; }
    void setRunsWhilePaused(bool on) { runsWhilePaused_ = on; }

    // Hooks. Public so that the world can tell at attach time which ones a type overrides.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Routines owned by this component; they die with it or with its object's deactivation.
    RoutineHandle startRoutine(Routine routine);
    void stopAllRoutines();
    // Schedules owned by this component: once after a delay, or repeatedly at a period.
    ScheduleHandle invoke(std::function<void()> fn, float delay);
    ScheduleHandle invokeRepeating(std::function<void()> fn, float firstDelay, float period);
    void cancelInvokes();

protected:
    Component();

private:
    friend class Object;
    friend class World;
    friend class Routines;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable delivered and not yet matched by onDisable
    bool destroyed_ = false;
    bool runsWhilePaused_ = false;
    // Set when a routine is started with this owner and cleared when all its routines are stopped:
    // most components never start one, and stopping theirs (at every destruction or switching
    // off) then needs no walk over all routines.
    bool ownsRoutines_ = false;
    unsigned phases_ = 0;  // which frame hooks this type overrides
    bool inPhaseList_[3] = {false, false, false};
    uint32_t phaseIndex_[3] = {0, 0, 0};  // place in each list while inPhaseList_
};

// Which per-frame hooks a component type overrides; decided at compile time so empty hooks cost
// nothing in the frame loop.
enum ComponentPhase : unsigned { kPhaseUpdate = 1, kPhaseFixed = 2, kPhaseLate = 4 };

template <class T>
constexpr unsigned componentPhasesOf() {
    unsigned p = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) p |= kPhaseUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) p |= kPhaseFixed;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) p |= kPhaseLate;
    return p;
}

}  // namespace engine

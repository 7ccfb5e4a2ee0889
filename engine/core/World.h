// The world: the context every engine room and all game code runs in. It owns the scene objects,
// the scenes, the frame loop and its clocks, routines, schedules, tweens, random streams, templates
// and the services (drawing, physics, input, audio...) that plug into the frame.
//
// One frame, `step(dt)`, in order:
//   1. the clock advances (dt capped at maxDeltaTime), services' frameBegin (input is read here)
//   2. pending start() calls
//   3. fixed steps, as many as are due (0.02 s each, from accumulated time): services'
//      beforeFixedStep, fixedUpdate of every component, routines waiting for a fixed step,
//      services' afterFixedStep
//   4. pending start() calls, then update() of every component
//   5. tweens advance; due schedules run; routines waiting for a frame, seconds, a predicate, a
//      tween or another routine resume
//   6. pending start() calls, then lateUpdate() of every component
//   7. services' render (drawing)
//   8. routines waiting for the end of the frame; zero-delay schedules made since step 5
//   9. scene loads asked for during the frame are carried out; destroyed objects are freed;
//      services' frameEnd
// Components run in the order they were attached. Components attached during a frame run their
// first update on the next frame step after their start().
//
// Paused (setPaused): the world's clock stands still. A paused frame counts (frameCount rises, input
// is read, starts run, everything is drawn, scene loads are carried out) but runs no fixed step,
// advances no tween, runs no schedule and resumes no routine; only components that run while paused
// (Component::setRunsWhilePaused: menus, the interface's event handling) get update() and
// lateUpdate(), and they measure time with unscaledDeltaTime(). deltaTime() reads 0.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Schedule.h"
#include "engine/core/Tween.h"

namespace engine {

// A room of the engine that takes part in the frame (drawing, physics, input, audio...).
class Service {
public:
    virtual ~Service() = default;
    virtual void frameBegin() {}
    virtual void beforeFixedStep() {}
    virtual void afterFixedStep() {}
    virtual void render() {}
    virtual void frameEnd() {}
    // An object's name changed (Object::setName); services that keep its nameKey() update it.
    virtual void objectRenamed(Object&) {}
    // The world was paused or resumed (World::setPaused).
    virtual void worldPaused(bool) {}
};

// A template: a named builder of a fresh object tree ("Game/Hero1" is named "Hero1").
struct Template {
    std::string name;
    std::function<Object*(World&)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

class World {
public:
    struct Options {
        uint64_t seed = 0;
        bool headless = true;
    };
    World();
    explicit World(Options options);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const Options& options() const { return options_; }
    HandleTable& handles() { return *handles_; }

    // --- objects --------------------------------------------------------------------------
    Object* createObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Destroys the object, its components and all its children. With no delay it happens at once:
    // every Ref reads gone on return; the memory is kept to the end of the frame so callers up the
    // stack never touch freed objects.
    void destroy(Object* object, float delay = 0);
    void destroy(Component* component);
    // Keeps a root object (or the root of the object's tree) across scene changes.
    void dontDestroyOnLoad(Object* object);

    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_)
            if (o && !o->destroyed() && (includeInactive || o->activeInHierarchy()))
                if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (o && !o->destroyed() && (includeInactive || o->activeInHierarchy()))
                for (T* t : o->getComponents<T>()) out.push_back(t);
        return out;
    }
    // The first active object with this name, in creation order.
    Object* find(std::string_view name) const;
    size_t objectCount() const;
    // Every live object in creation order.
    std::vector<Object*> allObjects() const;

    // Templates and scenes are built inside a scope: components attached meanwhile get awake()
    // and onEnable() only when the outermost scope closes, after the builder has set their fields.
    void beginBuild();
    void endBuild();

    void registerTemplate(std::string path, std::function<Object*(World&)> build);
    bool hasTemplate(std::string_view path) const;
    // The template under `path`; an empty one (with an error line) when there is none.
    Template loadTemplate(std::string_view path) const;
    // A fresh copy, named after the template with " (Clone)"-style suffix "(Clone)", under `parent`.
    Object* instantiate(const Template& t, Transform* parent = nullptr);
    Object* instantiate(std::string_view path, Transform* parent = nullptr);

    // --- the frame ------------------------------------------------------------------------
    void step(float dt);
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaxDeltaTime = 1.f / 3.f;
    double time() const { return inFixedStep_ ? fixedTime() : time_; }
    float deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : dt_; }
    double fixedTime() const { return static_cast<double>(fixedSteps_) * kFixedDeltaTime; }
    uint64_t frameCount() const { return frame_; }
    uint64_t fixedStepCount() const { return fixedSteps_; }
    // The clocks as they stand between two frames. A recorded run is carried on from the clock it
    // began at: the fixed steps fall on the same frames only from the same time.
    struct ClockState {
        double time = 0;
        uint64_t frame = 0;
        uint64_t fixedSteps = 0;
    };
    ClockState clockState() const { return {time_, frame_, fixedSteps_}; }
    // Only between frames; a time that is not finite, or fixed steps ahead of the time, are refused.
    bool setClockState(const ClockState& clock);
    bool inFixedStep() const { return inFixedStep_; }
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // Rises whenever a watched transform's world placement (Transform::addWatcher) or any object's
    // layer may have changed, so an index over many objects (the physics grid) can skip its
    // refresh when nothing it watches moved.
    uint64_t placementEpoch() const { return placementEpoch_; }
    // Raises it for moves made with Transform's quiet setters (worker threads moving their own
    // objects); call it on the world's thread once they are done.
    void notePlacementsMoved() { ++placementEpoch_; }

    // Pausing (see the top of this file). Services hear of each change at once
    // (Service::worldPaused), and pausedChanged() tells everyone else, after the services; the
    // frames themselves change from the next one on.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    Event<bool>& pausedChanged() { return pausedChanged_; }
    // This frame's time as the app measured it, paused or not (dt before the world's cap).
    float unscaledDeltaTime() const { return unscaledDt_; }
    // The player turned away from the program: the window lost focus or was minimised, the page was
    // hidden, the phone sent the app to the background. Raised by the app's back end, never by a
    // headless run; what it means (a game pauses) is for the listeners.
    Event<>& interrupted() { return interrupted_; }

    Routines& routines() { return routines_; }
    Schedules& schedules() { return schedules_; }
    Tweens& tweens() { return tweens_; }
    RandomStreams& randomStreams() { return random_; }
    Random& random(std::string_view purpose) { return random_.get(purpose); }

    // The key Object::nameKey() gives for a name in this world (names are numbered as first seen).
    uint32_t nameKey(const std::string& name);

    // --- scenes ---------------------------------------------------------------------------
    void registerScene(std::string name, int buildIndex, SceneBuilder build);
    bool hasScene(std::string_view name) const;
    // Asks for a load at the end of this frame; false (with an error line) for an unknown scene.
    bool loadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    bool loadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at the end of this frame; the returned state reads done from then on.
    AsyncLoad loadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Carries out pending loads now (the app does this before its first frame).
    void applyPendingLoads();
    Scene* activeScene() const { return activeScene_; }
    std::vector<Scene*> loadedScenes() const;
    Event<Scene&, LoadSceneMode>& sceneLoaded() { return sceneLoaded_; }

    // --- services -------------------------------------------------------------------------
    template <class S>
    S* findService() const {
        auto it = serviceIndex_.find(std::type_index(typeid(S)));
        return it == serviceIndex_.end() ? nullptr : static_cast<S*>(services_[it->second].get());
    }
    // Gets the service, creating it with (World&, args...) on first use.
    template <class S, class... Args>
    S& service(Args&&... args) {
        if (S* s = findService<S>()) return *s;
        auto p = std::make_unique<S>(*this, std::forward<Args>(args)...);
        S* raw = p.get();
        serviceIndex_[std::type_index(typeid(S))] = services_.size();
        services_.push_back(std::move(p));
        return *raw;
    }

    // --- quitting -------------------------------------------------------------------------
    void quit();
    bool quitting() const { return quitting_; }
    Event<>& quitEvent() { return quitEvent_; }

private:
    friend class Object;
    friend class Component;
    friend class Transform;

    void componentAttached(Component* c);
    void activate(Component* c);    // onEnable and queue for start
    void deactivate(Component* c);  // onDisable
    void destroyNow(Object* object);
    void destroyComponentNow(Component* c);
    void runStarts();
    void runPhase(unsigned phase);
    void stepPaused(float dt);
    void compactLists();
    void doLoad(const std::string& name, LoadSceneMode mode);
    Scene* defaultScene();
    struct SceneEntry;
    const SceneEntry* sceneByName(std::string_view name) const;
    const SceneEntry* sceneByIndex(int index) const;

    Options options_;
    std::unique_ptr<HandleTable> handles_;
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Component*> phaseLists_[3];
    // The first place in each list, and in objects_, that may have to close up at the frame's end:
    // what leaves is mostly what was made last (battle smoke, effects), so compacting from there
    // keeps a frame from visiting every component and object. kNoGap: nothing left.
    static constexpr size_t kNoGap = SIZE_MAX;
    size_t phaseGapFrom_[3] = {kNoGap, kNoGap, kNoGap};
    size_t objectGapFrom_ = kNoGap;
    void noteLeaving(const Component* c);
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Component*> buildQueue_;
    int buildDepth_ = 0;

    double time_ = 0;
    float dt_ = 0;
    uint64_t frame_ = 0;
    uint64_t fixedSteps_ = 0;
    bool inFixedStep_ = false;
    int targetFrameRate_ = 60;
    uint64_t placementEpoch_ = 0;
    bool paused_ = false;
    bool framePaused_ = false;  // paused_ as the current frame began
    float unscaledDt_ = 0;
    Event<bool> pausedChanged_;
    Event<> interrupted_;

    Routines routines_;
    Schedules schedules_;
    Tweens tweens_;
    RandomStreams random_;

    struct SceneEntry {
        std::string name;
        int buildIndex;
        SceneBuilder build;
    };
    std::vector<SceneEntry> registeredScenes_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    Scene* buildingScene_ = nullptr;
    std::unique_ptr<Scene> keptScene_;  // objects kept across scene changes
    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        AsyncLoad state;
    };
    std::vector<PendingLoad> pendingLoads_;
    Event<Scene&, LoadSceneMode> sceneLoaded_;

    std::map<std::string, std::function<Object*(World&)>, std::less<>> templates_;

    std::vector<std::unique_ptr<Service>> services_;
    std::unordered_map<std::string, uint32_t> nameKeys_;
    void objectRenamed(Object& object);
    std::map<std::type_index, size_t> serviceIndex_;

    bool quitting_ = false;
    Event<> quitEvent_;
};

}  // namespace engine

/*
 * Carries out object lifetimes, the frame and scene loads. Nothing is erased from the object and
 * phase lists while a frame runs: destroying or disabling only marks a component or empties a slot
 * and lowers a gap index, and compactLists closes the gaps once the phases are over. Destroyed
 * objects and components wait in two graveyards, which step clears after that compaction, because
 * the phase lists hold raw pointers. Attaching leads through componentAttached to activate, which
 * puts a component in its phase lists and queues its start; inside a build scope this waits for
 * endBuild. Scene loads are queued too and run near the frame's end.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

// Only a root's own scene_ is compared. A Scene with no world gives an empty list.
std::vector<Object*> Scene::rootObjects() const {
    std::vector<Object*> out;
    if (!world_) return out;
    for (Object* o : world_->allObjects())
        if (!o->transform().parent() && o->scene_ == this) out.push_back(o);
    return out;
}

World::World() : World(Options{}) {}

World::World(Options options) : options_(options), handles_(std::make_unique<HandleTable>()), random_(options.seed) {
    // The kept scene stays out of scenes_, so a Single load neither frees it nor destroys the
    // roots assigned to it, and loadedScenes() does not list it.
    keptScene_ = std::make_unique<Scene>();
    keptScene_->world_ = this;
    keptScene_->name_ = "DontDestroyOnLoad";
}

World::~World() {
    // Quit listeners run first, while every object and service still exists.
    quit();
    // Tear down in reverse creation order so children made after their parents go first.
    for (size_t i = objects_.size(); i-- > 0;)
        if (objects_[i] && !objects_[i]->destroyed() && !objects_[i]->transform().parent()) destroyNow(objects_[i].get());
    routines_.stopEverything();
    tweens_.killAll();
    // Services go after the objects' onDisable and onDestroy calls, which may still use them.
    services_.clear();
    graveyard_.clear();
    componentGraveyard_.clear();
    objects_.clear();
}

// --- objects ------------------------------------------------------------------------------

Scene* World::defaultScene() {
    // A scene under construction takes precedence over the active one, so what an additive load's
    // builder creates belongs to the added scene.
    if (buildingScene_) return buildingScene_;
    if (!activeScene_) {
        auto s = std::make_unique<Scene>();
        s->world_ = this;
        s->name_ = "Untitled";
        activeScene_ = s.get();
        scenes_.push_back(std::move(s));
    }
    return activeScene_;
}

Object* World::createObject(std::string name, Transform* parent) {
    auto o = std::unique_ptr<Object>(new Object(this, std::move(name)));
    Object* raw = o.get();
    // The index is the object's slot in objects_, which lets destroyNow find it without a search;
    // compactLists must rewrite it whenever the slot moves.
    raw->worldIndex_ = objects_.size();
    objects_.push_back(std::move(o));
    raw->scene_ = defaultScene();
    if (parent) raw->transform().setParent(parent, false);
    return raw;
}

size_t World::objectCount() const {
    size_t n = 0;
    // Slots emptied by destroyNow stay null until compactLists, so objects_.size() can exceed the
    // number of live objects.
    for (auto& o : objects_)
        if (o && !o->destroyed()) ++n;
    return n;
}

Object* World::find(std::string_view name) const {
    for (auto& o : objects_)
        if (o && !o->destroyed() && o->activeInHierarchy() && o->name() == name) return o.get();
    return nullptr;
}

void World::componentAttached(Component* c) {
    if (buildDepth_ > 0) {
        buildQueue_.push_back(c);
        return;
    }
    // Set before awake() runs, so a component that destroys itself in awake() still gets its
    // onDestroy. The checks after the call are there because awake() may have destroyed or
    // disabled it.
    c->awoken_ = true;
    c->awake();
    if (!c->destroyed_ && c->enabled_ && c->object_->activeInHierarchy()) activate(c);
}

void World::activate(Component* c) {
    if (c->enabledCalled_ || c->destroyed_) return;
    c->enabledCalled_ = true;
    for (unsigned bit = 0; bit < 3; ++bit) {
        // A component switched off and on again within one frame is still in its lists; it keeps
        // its old place there instead of being entered twice.
        if (!(c->phases_ & (1u << bit)) || c->inPhaseList_[bit]) continue;
        c->inPhaseList_[bit] = true;
        c->phaseIndex_[bit] = static_cast<uint32_t>(phaseLists_[bit].size());
        phaseLists_[bit].push_back(c);
    }
    c->onEnable();
    // Queued by Ref, not by pointer, so a component destroyed before its start reads as null in
    // runStarts. One that has already started is not queued again when re-enabled.
    if (!c->started_) pendingStarts_.push_back(Ref<Component>(c));
}

void World::deactivate(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    // The component stays in the phase lists for now, so a runPhase loop that is under way keeps
    // its positions; runPhase skips it meanwhile.
    noteLeaving(c);
    c->onDisable();
}

void World::beginBuild() { ++buildDepth_; }

void World::endBuild() {
    if (buildDepth_ == 0) return;
    if (--buildDepth_ > 0) return;
    // Awake may build further templates; those join the queue and are handled in the same pass.
    for (size_t i = 0; i < buildQueue_.size(); ++i) {
        Component* c = buildQueue_[i];
        // An awake() that instantiates a template closes a scope of its own, and that inner
        // endBuild walks this same queue from the start and clears it. The awoken_ test prevents a
        // second awake(), and the outer loop then ends because the queue is empty.
        if (c->destroyed_ || c->awoken_) continue;
        c->awoken_ = true;
        c->awake();
        if (!c->destroyed_ && c->enabled_ && c->object_->activeInHierarchy()) activate(c);
    }
    buildQueue_.clear();
}

void World::registerTemplate(std::string path, std::function<Object*(World&)> build) {
    templates_[std::move(path)] = std::move(build);
}

bool World::hasTemplate(std::string_view path) const { return templates_.find(path) != templates_.end(); }

Template World::loadTemplate(std::string_view path) const {
    auto it = templates_.find(path);
    if (it == templates_.end()) {
        logError("resources: no template at \"" + std::string(path) + "\"");
        return {};
    }
    // The name is what follows the last slash: in "UI/Menu/Button" the slash is at 7, so the name
    // is "Button". A path without a slash is its own name. The builder is copied, so registering
    // the path again does not change a Template already handed out.
    auto slash = path.rfind('/');
    return Template{std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)), it->second};
}

Object* World::instantiate(const Template& t, Transform* parent) {
    if (!t.build) {
        logError("resources: cannot copy an empty template");
        return nullptr;
    }
    // The scope stays open through the renaming and parenting below, so awake() already sees the
    // copy's final name and parent. It is closed even when the builder returns null.
    beginBuild();
    Object* o = t.build(*this);
    if (o) {
        o->setName(t.name + "(Clone)");
        if (parent) o->transform().setParent(parent, false);
    }
    endBuild();
    return o;
}

Object* World::instantiate(std::string_view path, Transform* parent) {
    Template t = loadTemplate(path);
    return t ? instantiate(t, parent) : nullptr;
}

void World::destroy(Object* object, float delay) {
    if (!object || object->destroyed()) return;
    if (delay > 0) {
        // The Ref makes the delayed call do nothing if the object is destroyed sooner. Schedules
        // run only in unpaused frames, so a pause holds the destruction back.
        Ref<Object> ref(object);
        schedules_.once(nullptr, delay, [this, ref] {
            if (Object* o = ref.get()) destroyNow(o);
        });
        return;
    }
    destroyNow(object);
}

void World::destroy(Component* c) {
    if (c && !c->destroyed_) destroyComponentNow(c);
}

void World::destroyComponentNow(Component* c) {
    // Marked first, so a destroy() of the same component from its own onDisable or onDestroy
    // returns at once. The handle is released only after both calls.
    c->destroyed_ = true;
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        noteLeaving(c);
        c->onDisable();
    }
    if (c->awoken_) c->onDestroy();
    routines_.stopAll(c);
    schedules_.cancelAll(c);
    c->releaseHandle();
    Object& o = *c->object_;
    auto it = std::find_if(o.components_.begin(), o.components_.end(), [c](auto& p) { return p.get() == c; });
    if (it != o.components_.end()) {
        // Ownership moves to the graveyard rather than ending here, since the component's own
        // method may be what asked for this and is still on the stack.
        componentGraveyard_.push_back(std::move(*it));
        o.components_.erase(it);
    }
}

void World::destroyNow(Object* object) {
    if (object->destroyed_) return;
    object->destroyed_ = true;
    // Children first: a child's onDestroy may still look at its parent.
    auto children = object->transform().children();
    // This walks a copy of the child list, because each child detaches itself from this object as
    // it is destroyed. The last child goes first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) destroyNow(&(*it)->object());
    for (auto& c : object->components_) {
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            noteLeaving(c.get());
            c->onDisable();
        }
        if (c->awoken_) c->onDestroy();
        routines_.stopAll(c.get());
        schedules_.cancelAll(c.get());
        c->releaseHandle();
    }
    // Phase lists still point at the components; they are skipped as destroyed and dropped at the
    // frame's end, before the graveyard is freed.
    object->releaseHandle();
    object->transform().detachFromParent();
    // The move below leaves a null slot instead of shifting the later ones, so every other
    // worldIndex_ stays right until compactLists.
    objectGapFrom_ = std::min(objectGapFrom_, object->worldIndex_);
    graveyard_.push_back(std::move(objects_[object->worldIndex_]));
}

void World::dontDestroyOnLoad(Object* object) {
    if (!object) return;
    Object* root = object;
    while (root->transform().parent()) root = &root->transform().parent()->object();
    // Only the root's scene changes; that is enough, because doLoad picks what to destroy by
    // looking at roots alone.
    root->scene_ = keptScene_.get();
}

// --- the frame ----------------------------------------------------------------------------

void World::runStarts() {
    // start() may enable more components; they are appended and handled in the same pass.
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i].get();
        // A component enabled twice before its start is queued twice; started_ makes the second
        // entry do nothing.
        if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->start();
    }
    // Components still waiting (disabled before their start) are queued again when re-enabled.
    pendingStarts_.clear();
}

void World::runPhase(unsigned phase) {
    unsigned bit = phase == kPhaseUpdate ? 0 : (phase == kPhaseFixed ? 1 : 2);
    auto& list = phaseLists_[bit];
    // The size is taken once, so components that join during the pass wait for the next one.
    // Access is by index because a joining component may make the vector reallocate.
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
        if (framePaused_ && !c->runsWhilePaused_) continue;
        switch (bit) {
            case 0: c->update(); break;
            case 1: c->fixedUpdate(); break;
            default: c->lateUpdate(); break;
        }
    }
}

uint32_t World::nameKey(const std::string& name) {
    // The size is read before the insertion, so the first name gets 0, the second 1 and so on; a
    // known name keeps the number it has.
    return nameKeys_.try_emplace(name, static_cast<uint32_t>(nameKeys_.size())).first->second;
}

void World::objectRenamed(Object& object) {
    // Walked by index, as in the other service loops, because a service may create another during
    // the call and make services_ grow.
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->objectRenamed(object);
}

void World::noteLeaving(const Component* c) {
    for (unsigned bit = 0; bit < 3; ++bit)
        if (c->inPhaseList_[bit]) phaseGapFrom_[bit] = std::min<size_t>(phaseGapFrom_[bit], c->phaseIndex_[bit]);
}

void World::compactLists() {
    // Components switched off leave the lists (keeping the order of the rest) and rejoin at the
    // end on onEnable.
    for (unsigned bit = 0; bit < 3; ++bit) {
        if (phaseGapFrom_[bit] == kNoGap) continue;
        auto& list = phaseLists_[bit];
        size_t w = phaseGapFrom_[bit];
        for (size_t r = w; r < list.size(); ++r) {
            Component* c = list[r];
            // The test is the component's present state, so one that was re-enabled before the
            // frame's end keeps its place. With A B C D and B off, the gap starts at 1, C moves to
            // 1, D to 2, and the list shrinks to 3.
            if (!c->enabledCalled_) {
                c->inPhaseList_[bit] = false;
                continue;
            }
            c->phaseIndex_[bit] = static_cast<uint32_t>(w);
            list[w++] = c;
        }
        list.resize(w);
        phaseGapFrom_[bit] = kNoGap;
    }
    // Only frames that destroyed something pay for closing the gaps.
    if (objectGapFrom_ == kNoGap) return;
    size_t w = objectGapFrom_;
    for (size_t r = w; r < objects_.size(); ++r) {
        if (!objects_[r]) continue;
        objects_[r]->worldIndex_ = w;
        if (w != r) objects_[w] = std::move(objects_[r]);
        ++w;
    }
    objects_.resize(w);
    objectGapFrom_ = kNoGap;
}

void World::setPaused(bool paused) {
    if (paused == paused_) return;
    // Changed before anyone is told, so services and listeners that read paused() see the new
    // state. framePaused_ is left alone.
    paused_ = paused;
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->worldPaused(paused);
    pausedChanged_.emit(paused);
}

void World::stepPaused(float dt) {
    ++frame_;
    dt_ = 0;
    unscaledDt_ = dt;
    tweens_.setFrame(frame_);
    // Routines get the new frame number with an unchanged time.
    routines_.setClock(time_, frame_, fixedSteps_);
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->frameBegin();
    runStarts();
    runPhase(kPhaseUpdate);
    runStarts();
    runPhase(kPhaseLate);
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->render();
    applyPendingLoads();
    compactLists();
    graveyard_.clear();
    componentGraveyard_.clear();
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->frameEnd();
}

bool World::setClockState(const ClockState& clock) {
    if (!std::isfinite(clock.time) || clock.time < 0) return false;
    // The count may be at most one fixed step ahead of the time: at time 1.0, 50 and 51 steps pass
    // and 52 are refused. All checks come before the first assignment, so a refused state changes
    // nothing.
    if (static_cast<double>(clock.fixedSteps) * kFixedDeltaTime > clock.time + 1e-9 + kFixedDeltaTime) return false;
    time_ = clock.time;
    frame_ = clock.frame;
    fixedSteps_ = clock.fixedSteps;
    schedules_.setTime(time_);
    tweens_.setFrame(frame_);
    routines_.setClock(time_, frame_, fixedSteps_);
    return true;
}

void World::step(float dt) {
    if (dt < 0) dt = 0;
    // The cap also bounds the fixed steps one frame can owe: a third of a second holds about 17 of
    // them, however long the stall.
    if (dt > kMaxDeltaTime) dt = kMaxDeltaTime;
    // A frame is wholly paused or wholly not: a change asked during it shows from the next one.
    framePaused_ = paused_;
    if (framePaused_) {
        stepPaused(dt);
        return;
    }
    unscaledDt_ = dt;
    ++frame_;
    dt_ = dt;
    time_ += dt;
    schedules_.setTime(time_);
    tweens_.setFrame(frame_);
    routines_.setClock(time_, frame_, fixedSteps_);

    for (size_t i = 0; i < services_.size(); ++i) services_[i]->frameBegin();
    runStarts();

    // Due steps are found from the whole count, not a running remainder, so rounding does not
    // build up; the 1e-9 forgives a time that falls just short. From zero, a time of 0.05 runs two
    // steps (0.02 and 0.04), and the third waits until the clock reaches 0.06.
    while (static_cast<double>(fixedSteps_ + 1) * kFixedDeltaTime <= time_ + 1e-9) {
        ++fixedSteps_;
        // While this is set, time() and deltaTime() answer with the fixed clock, so the same calls
        // work in fixedUpdate and in update.
        inFixedStep_ = true;
        routines_.setClock(time_, frame_, fixedSteps_);
        for (size_t i = 0; i < services_.size(); ++i) services_[i]->beforeFixedStep();
        runStarts();
        runPhase(kPhaseFixed);
        routines_.resumeFixedPhase();
        for (size_t i = 0; i < services_.size(); ++i) services_[i]->afterFixedStep();
        inFixedStep_ = false;
    }

    runStarts();
    runPhase(kPhaseUpdate);

    tweens_.advance(dt_);
    schedules_.runDue();
    routines_.resumeFramePhase();

    runStarts();
    runPhase(kPhaseLate);

    for (size_t i = 0; i < services_.size(); ++i) services_[i]->render();

    routines_.resumeEndOfFramePhase();
    schedules_.runDue();

    // Loads come before the compaction and the clearing, so the objects a Single load destroys are
    // freed in this same frame.
    applyPendingLoads();
    compactLists();
    graveyard_.clear();
    componentGraveyard_.clear();
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->frameEnd();
}

// --- scenes -------------------------------------------------------------------------------

void World::registerScene(std::string name, int buildIndex, SceneBuilder build) {
    for (auto& s : registeredScenes_)
        if (s.name == name) {
            s.buildIndex = buildIndex;
            s.build = std::move(build);
            return;
        }
    registeredScenes_.push_back({std::move(name), buildIndex, std::move(build)});
}

const World::SceneEntry* World::sceneByName(std::string_view name) const {
    for (auto& s : registeredScenes_)
        if (s.name == name) return &s;
    return nullptr;
}

const World::SceneEntry* World::sceneByIndex(int index) const {
    // Build indices are not checked for duplicates; the scene registered first wins.
    for (auto& s : registeredScenes_)
        if (s.buildIndex == index) return &s;
    return nullptr;
}

bool World::hasScene(std::string_view name) const { return sceneByName(name) != nullptr; }

bool World::loadScene(std::string_view name, LoadSceneMode mode) {
    if (!sceneByName(name)) {
        logError("scenes: no scene named \"" + std::string(name) + "\"");
        return false;
    }
    // Only the name is queued and it is looked up again at the load, so a builder registered anew
    // in between is the one that runs.
    pendingLoads_.push_back({std::string(name), mode, nullptr});
    return true;
}

bool World::loadScene(int buildIndex, LoadSceneMode mode) {
    const SceneEntry* s = sceneByIndex(buildIndex);
    if (!s) {
        logError("scenes: no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    pendingLoads_.push_back({s->name, mode, nullptr});
    return true;
}

AsyncLoad World::loadSceneAsync(int buildIndex, LoadSceneMode mode) {
    auto state = std::make_shared<AsyncLoadState>();
    const SceneEntry* s = sceneByIndex(buildIndex);
    if (!s) {
        logError("scenes: no scene with build index " + std::to_string(buildIndex));
        state->done = true;  // nothing will come; waiters must not hang
        state->progress = 1;
        return state;
    }
    state->sceneName = s->name;
    // The caller and the queue share this state; applyPendingLoads marks it done after the builder
    // and the sceneLoaded listeners have run.
    pendingLoads_.push_back({s->name, mode, state});
    return state;
}

void World::applyPendingLoads() {
    // Loads asked for by scene builders or by sceneLoaded listeners run in the same pass.
    for (size_t i = 0; i < pendingLoads_.size() && i < 16; ++i) {
        // Copied, because a load requested during doLoad may make pendingLoads_ reallocate.
        PendingLoad load = pendingLoads_[i];
        doLoad(load.name, load.mode);
        if (load.state) {
            load.state->done = true;
            load.state->progress = 1;
        }
    }
    pendingLoads_.clear();
}

void World::doLoad(const std::string& name, LoadSceneMode mode) {
    const SceneEntry* entry = sceneByName(name);
    if (!entry) return;
    SceneEntry e = *entry;  // the builder may register scenes
    if (mode == LoadSceneMode::Single) {
        for (size_t i = objects_.size(); i-- > 0;) {
            Object* o = objects_[i].get();
            if (o && !o->destroyed() && !o->transform().parent() && o->scene_ != keptScene_.get()) destroyNow(o);
        }
        for (auto& s : scenes_) s->loaded_ = false;
        // Scene pointers obtained earlier from activeScene() or loadedScenes() are invalid from
        // here on.
        scenes_.clear();
        activeScene_ = nullptr;
    }
    auto s = std::make_unique<Scene>();
    s->world_ = this;
    s->name_ = e.name;
    s->buildIndex_ = e.buildIndex;
    Scene* raw = s.get();
    scenes_.push_back(std::move(s));
    // An added scene also becomes the active one when there is none yet.
    if (mode == LoadSceneMode::Single || !activeScene_) activeScene_ = raw;
    Scene* previousBuilding = buildingScene_;
    buildingScene_ = raw;
    beginBuild();
    if (e.build) e.build(*this, *raw);
    endBuild();
    // Restored only after endBuild, so objects created by the awake() calls it makes still join
    // the new scene. Saving the previous value lets loads nest.
    buildingScene_ = previousBuilding;
    logDebug("scene: loaded \"" + e.name + "\" (build index " + std::to_string(e.buildIndex) +
             (mode == LoadSceneMode::Single ? ", replacing the scenes before it)" : ", added)"));
    // When this was the outermost build scope, listeners find the components awake and enabled,
    // but those still owed a start() get it at the next runStarts.
    sceneLoaded_.emit(*raw, mode);
}

std::vector<Scene*> World::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) out.push_back(s.get());
    return out;
}

void World::quit() {
    if (quitting_) return;
    // Set before the event, so a listener that calls quit() again does nothing, and the
    // destructor's call raises no second event after an earlier quit.
    quitting_ = true;
    quitEvent_.emit();
}

}  // namespace engine

namespace engine {
std::vector<Object*> World::allObjects() const {
    // The result is a snapshot, so a caller may create or destroy objects while walking it; one
    // destroyed meanwhile stays readable until the graveyard is cleared.
    std::vector<Object*> out;
    for (auto& o : objects_)
        if (o && !o->destroyed()) out.push_back(o.get());
    return out;
}
}  // namespace engine

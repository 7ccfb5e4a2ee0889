/*
 * Lends out objects from one queue per name: Get takes from the front and fills an empty queue
 * through Init, and BackToPool appends at the back. Objects on loan are not tracked, so a borrower
 * has to hand them back. The queues hold Refs, so an object destroyed while waiting reads as null
 * and is skipped.
 */
#include "game/foundation/PoolManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

PoolManager* PoolManager::Instance = nullptr;

void PoolManager::awake() { Instance = this; }

void PoolManager::onDestroy() {
    _pool.clear();
    // Another pool may have taken over Instance in its awake, and that one must stay.
    if (Instance == this) Instance = nullptr;
}

void PoolManager::Init(const engine::Template& tmpl, int size) {
    if (!tmpl) {
        engine::logError("PoolManager: Init with an empty template");
        return;
    }
    const std::string& key = tmpl.name;
    auto& list = _pool[key];
    // The size is a threshold, not a target: with 3 waiting, a call for 5 adds 5 and leaves 8.
    if (static_cast<int>(list.size()) >= size) return;
    for (int i = 0; i < size; ++i) {
        engine::Object* copy = world().instantiate(tmpl, &transform());
        if (!copy) {
            engine::logError("PoolManager: template " + key + " built nothing");
            return;
        }
        copy->setActive(false);
        // BackToPool files by object name, so the copy must carry the key.
        copy->setName(key);
        list.push_back(copy);
    }
}

engine::Transform* PoolManager::Get(const engine::Template& tmpl) {
    if (!tmpl) {
        engine::logError("PoolManager: Get with an empty template");
        return nullptr;
    }
    const std::string& key = tmpl.name;
    for (;;) {
        auto it = _pool.find(key);
        if (it == _pool.end() || it->second.empty()) {
            size_t before = it == _pool.end() ? 0 : it->second.size();
            Init(tmpl, 5);
            it = _pool.find(key);
            // Without growth the loop would never end.
            if (it == _pool.end() || it->second.size() == before) return nullptr;  // nothing could be made
        }
        engine::Ref<engine::Object> ref = it->second.front();
        it->second.pop_front();
        engine::Object* o = ref.get();
        if (!o) continue;  // destroyed while waiting: skip it
        o->setActive(true);
        return &o->transform();
    }
}

void PoolManager::BackToPool(engine::Transform* tran) {
    if (!tran) return;
    engine::Object& o = tran->object();
    std::string key = o.name();
    tran->setParent(&transform());
    o.setActive(false);
    o.setName(key);
    auto& list = _pool[key];
    engine::Ref<engine::Object> ref(&o);
    // A second entry would lend one object to two borrowers.
    if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
}

size_t PoolManager::WaitingCount(const std::string& name) const {
    auto it = _pool.find(name);
    if (it == _pool.end()) return 0;
    size_t n = 0;
    for (auto& r : it->second)
        if (r) ++n;
    return n;
}

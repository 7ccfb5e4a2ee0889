/*
 * Keeps one shared audio component, created on first request, whose play and stop methods append
 * to a single log that count searches.
 */
#include "audio/AudioManager.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "foundation/GameWorld.h"

// Null when there is no world or it is quitting, so callers must check; instance_ itself is set in
// awake, not here.
AudioManager* AudioManager::Instance() {
    if (instance_) return instance_;
    engine::World* w = GameWorld::current();
    if (!w || w->quitting()) return nullptr;
    engine::Object* o = w->createObject("[AudioManager]");
    w->dontDestroyOnLoad(o);
    return o->addComponent<AudioManager>();
}

void AudioManager::awake() {
    if (instance_ && instance_ != this) {
        world().destroy(&object());  // a second copy removes itself
        return;
    }
    instance_ = this;
}

void AudioManager::onDestroy() {
    // A duplicate being torn down must not clear the pointer to the surviving manager.
    if (instance_ == this) instance_ = nullptr;
}

void AudioManager::PlaySoundEffect(const std::string& path, float volume, float, bool) {
    calls_.push_back({"effect", path, volume});
}

void AudioManager::PlayBgMusic(const std::string& path, bool, bool, bool) { calls_.push_back({"bg", path, 1}); }

void AudioManager::PlayMusic(const std::string& path, float volume, bool, bool, bool) {
    calls_.push_back({"music", path, volume});
}

// Earlier "music" entries stay in the log, so count("music", path) is unchanged by a stop.
void AudioManager::StopMusicByPath(const std::string& path) { calls_.push_back({"stop", path, 0}); }

int AudioManager::count(const std::string& kind, const std::string& path) const {
    int n = 0;
    for (auto& c : calls_)
        if (c.kind == kind && c.path == path) ++n;
    return n;
}

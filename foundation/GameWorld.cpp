/*
 * Keeps process-wide pointers to the current world and settings store, plus the data folder. The
 * pointers are not owned, so whoever sets them must clear or replace them before the objects go.
 */
#include "foundation/GameWorld.h"

#include "engine/core/Settings.h"

namespace {
engine::World* g_world = nullptr;
engine::SettingsStore* g_settings = nullptr;
}  // namespace

namespace GameWorld {

engine::World* current() { return g_world; }
void set(engine::World* world) { g_world = world; }

// Falls back to one shared store until another is set.
engine::SettingsStore& settings() {
    static engine::SettingsStore memoryOnly;
    return g_settings ? *g_settings : memoryOnly;
}

void setSettings(engine::SettingsStore* store) { g_settings = store; }

namespace {
std::string& dataDirStorage() {
    static std::string dir;  // empty: the resource store's own default
    return dir;
}
}  // namespace

const std::string& dataDir() { return dataDirStorage(); }
void setDataDir(std::string dir) { dataDirStorage() = std::move(dir); }

}  // namespace GameWorld

#include "game/foundation/GameWorld.h"

#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"

namespace {
engine::World* g_world = nullptr;
engine::SettingsStore* g_settings = nullptr;
}  // namespace

namespace GameWorld {

engine::World* current() { return g_world; }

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

// The world's Paths service is the one place every loader asks; a folder named here is handed to it.
void applyDataDir() {
    if (g_world && !dataDirStorage().empty()) g_world->service<engine::Paths>().setShippedDataDir(dataDirStorage());
}

void set(engine::World* world) {
    g_world = world;
    applyDataDir();
}

const std::string& dataDir() { return dataDirStorage(); }
void setDataDir(std::string dir) {
    dataDirStorage() = std::move(dir);
    applyDataDir();
}

}  // namespace GameWorld

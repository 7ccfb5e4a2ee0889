// The world the game runs in. Class-wide Instance accessors that create their object on first use
// need a world to create it in; the program (or a test) names it here once.
#pragma once

#include <string>

namespace engine {
class World;
class SettingsStore;
}  // namespace engine

namespace GameWorld {
engine::World* current();
void set(engine::World* world);
// The player's stored settings; an in-memory store until the program names a file-backed one.
engine::SettingsStore& settings();
void setSettings(engine::SettingsStore* store);
// The shipped read-only data folder (pictures, sounds, configuration): handed to the current world's
// Paths service, now and whenever a world is named; empty leaves the world's own choice.
const std::string& dataDir();
void setDataDir(std::string dir);
}  // namespace GameWorld

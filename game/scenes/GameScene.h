// The match scene: camera, map, spawn points, candidate holes, and the hero, soldier, card, smoke
// and intro templates, with the values the match manager leaves to scene data.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "game/match/Difficulty.h"

namespace engine {
class World;
class Scene;
}  // namespace engine

struct GameSceneOptions {
    int aiCount = 3;            // computer heroes (the leader board has four rows)
    bool zone = true;           // the shrinking zone
    bool bot = false;           // the built-in bot steers the player's hero
    int initSoldierCount = 6;   // soldiers each hero starts with
    int showHoleCount = 2;      // holes that stay open
    bool overview = false;      // the camera shows the whole table instead of following the player
    bool fairBot = false;       // with `bot`: the bot knows only what the player's screen shows
    std::optional<Difficulty> difficulty{};  // none: the stored setting
};

// What the next load of "GameScene" builds; the program sets it from its options.
GameSceneOptions& CurrentGameSceneOptions();

// Registers "Game/Hero1".."Game/Hero6", "Game/Soldier1".."Game/Soldier4" and the match's other
// templates.
void RegisterGameTemplates(engine::World& world);
void BuildGameScene(engine::World& world, engine::Scene& scene);

// A fresh headless world, named as the game's world, with "GameScene" loaded for `options`: what
// tests, benchmarks and bots start a match with. The caller names the settings and data folder.
std::unique_ptr<engine::World> StartMatchWorld(const GameSceneOptions& options, uint64_t seed);

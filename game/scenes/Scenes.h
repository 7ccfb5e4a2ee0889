// Every scene of the game, registered by name and build index: the launch scene (0), "HomeScene"
// (1), "LoadingScene" and "GameScene";
// and "Empty", outside the build order, for measuring the frame's floor.
#pragma once

namespace engine {
class World;
}

void RegisterScenes(engine::World& world);

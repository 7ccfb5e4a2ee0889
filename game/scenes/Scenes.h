// Every scene of the game, registered by name and build index: the launch scene (0), "HomeScene"
// (1), "LoadingScene" and "GameScene".
#pragma once

namespace engine {
class World;
}

void RegisterScenes(engine::World& world);

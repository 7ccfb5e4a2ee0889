#include "scenes/Scenes.h"

#include "engine/core/World.h"
#include "scenes/GameScene.h"

void RegisterScenes(engine::World& world) {
    // The launch scene is empty until the screens exist.
    world.registerScene("LaunchScene", 0, [](engine::World& w, engine::Scene&) { w.createObject("Main Camera"); });
    world.registerScene("GameScene", 3, BuildGameScene);
}

#include "scenes/Scenes.h"

#include "engine/core/World.h"
#include "match/GameSceneMgr.h"
#include "scenes/GameScene.h"

void RegisterScenes(engine::World& world) {
    // Until the logo, home and loading screens exist, launching goes straight into a match.
    world.registerScene("LaunchScene", 0, [](engine::World& w, engine::Scene&) {
        w.createObject("Main Camera");
        w.loadScene("GameScene");
    });
    world.registerScene("GameScene", 3, BuildGameScene);
}

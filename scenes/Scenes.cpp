#include "scenes/Scenes.h"

#include "engine/core/World.h"
#if __has_include("engine/render/Animator.h") && __has_include("engine/physics/Physics2D.h") && __has_include("engine/input/Input.h")
#define SUITSTORM_HAS_MATCH 1
#include "scenes/GameScene.h"
#endif

void RegisterScenes(engine::World& world) {
    // The launch scene is empty until the screens exist.
    world.registerScene("LaunchScene", 0, [](engine::World& w, engine::Scene&) { w.createObject("Main Camera"); });
#ifdef SUITSTORM_HAS_MATCH
    world.registerScene("GameScene", 3, BuildGameScene);
#endif
}

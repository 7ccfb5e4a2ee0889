// Every scene of the game in build order, and the templates the screens make copies of.
#include "game/scenes/Scenes.h"

#include "engine/core/World.h"
#include "game/match/GameSceneMgr.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/ScreenScenes.h"
#include "game/screens/InfoPopups.h"

void RegisterScenes(engine::World& world) {
    RegisterScreenTemplates(world);
    // Where the platform has no leaderboard, achievements or page views, these screens stand in.
    InstallLocalScreens();
    world.registerScene("LaunchScene", 0, BuildLaunchScene);
    world.registerScene("HomeScene", 1, BuildHomeScene);
    world.registerScene("LoadingScene", 2, BuildLoadingScene);
    world.registerScene("GameScene", 3, BuildGameScene);
    // Outside the build order: reached only by name (--scene Empty).
    world.registerScene("Empty", -1, BuildEmptyScene);
}

// What the page (and the browser test) may ask the running game: the scene shown, where the
// player's hero stands, the frames stepped, and the medals stored. Built into the browser program only.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "game/crowd/Hero.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/foundation/GameTypes.h"
#include "game/foundation/GameWorld.h"
#include "game/match/GameSceneMgr.h"

namespace {
std::string answer;  // the last answer handed to the page, alive until the next question
}

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* suitstorm_scene_name() {
    engine::World* world = GameWorld::current();
    engine::Scene* scene = world ? world->activeScene() : nullptr;
    answer = scene ? scene->name() : std::string();
    return answer.c_str();
}

// The player's hero in world units as JSON ({"x":..,"y":..}); "null" outside a match or once the
// hero is gone.
EMSCRIPTEN_KEEPALIVE const char* suitstorm_hero_position() {
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    Hero* me = mgr ? mgr->Me() : nullptr;
    if (!me) {
        answer = "null";
        return answer.c_str();
    }
    engine::Vec3 p = me->transform().position();
    char text[96];
    std::snprintf(text, sizeof text, "{\"x\":%.4f,\"y\":%.4f}", static_cast<double>(p.x), static_cast<double>(p.y));
    answer = text;
    return answer.c_str();
}

// Frames the world has stepped.
EMSCRIPTEN_KEEPALIVE double suitstorm_frames() {
    engine::World* world = GameWorld::current();
    return world ? static_cast<double>(world->frameCount()) : 0;
}

EMSCRIPTEN_KEEPALIVE int suitstorm_medals() { return GameWorld::settings().getInt(GameConsts::KEY_MEDAL, 0); }

}  // extern "C"

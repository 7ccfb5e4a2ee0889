// What the page (and the browser test) may ask the running game: the scene shown, where the
// player's hero stands, where the home screen's play button and name field are and what the field
// holds, the frames stepped, and the medals stored. Built into the browser program only.
#include <emscripten.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/crowd/Hero.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/foundation/GameTypes.h"
#include "game/foundation/GameWorld.h"
#include "game/match/GameSceneMgr.h"
#include "game/screens/HomeUICtr.h"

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

// Where the home screen's "play" button or "name" field is, in drawable pixels with the origin at
// the bottom-left, as JSON ({"x":..,"y":..,"w":..,"h":..,"ready":..}; ready: it takes a tap now);
// "null" when the home screen is not shown.
EMSCRIPTEN_KEEPALIVE const char* suitstorm_home_place(const char* what) {
    engine::World* world = GameWorld::current();
    HomeUICtr* home = world ? world->findObjectOfType<HomeUICtr>() : nullptr;
    engine::Graphic* g = nullptr;
    bool ready = false;
    if (home && std::string(what) == "play") {
        g = home->btnPlay.get();
        ready = g && g->raycastTarget();
    } else if (home && std::string(what) == "name") {
        engine::InputField* field = home->inputName.get();
        g = field ? field->object().getComponent<engine::Graphic>() : nullptr;
        ready = field && field->isInteractable();
    }
    if (!g || !g->object().activeInHierarchy()) {
        answer = "null";
        return answer.c_str();
    }
    world->service<engine::UiSystem>().layout();
    engine::Rect r = g->rectTransform().worldRect();
    char text[160];
    std::snprintf(text, sizeof text, "{\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f,\"ready\":%s}",
                  static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.width),
                  static_cast<double>(r.height), ready ? "true" : "false");
    answer = text;
    return answer.c_str();
}

// The home screen's name field as JSON ({"text":..,"focused":..}); "null" when it is not shown.
EMSCRIPTEN_KEEPALIVE const char* suitstorm_name_field() {
    engine::World* world = GameWorld::current();
    HomeUICtr* home = world ? world->findObjectOfType<HomeUICtr>() : nullptr;
    engine::InputField* field = home ? home->inputName.get() : nullptr;
    answer = field ? nlohmann::json{{"text", field->text()}, {"focused", field->isFocused()}}.dump() : "null";
    return answer.c_str();
}

// Frames the world has stepped.
EMSCRIPTEN_KEEPALIVE double suitstorm_frames() {
    engine::World* world = GameWorld::current();
    return world ? static_cast<double>(world->frameCount()) : 0;
}

EMSCRIPTEN_KEEPALIVE int suitstorm_medals() { return GameWorld::settings().getInt(GameConsts::KEY_MEDAL, 0); }

}  // extern "C"

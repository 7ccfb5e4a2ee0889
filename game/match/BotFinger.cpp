/*
 * Turns a bot's steering into pointer events. A caller checks liftUnlessInPlay first, then
 * presses, then drags until a drag returns false, after which it must press again.
 */
#include "game/match/BotFinger.h"

#include "engine/input/Input.h"
#include "game/crowd/Hero.h"
#include "game/match/GameSceneMgr.h"

bool BotFinger::liftUnlessInPlay(engine::Input& input) {
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    if (mgr && mgr->IsStarted() && !mgr->IsGameOver() && mgr->Me() && !mgr->Me()->isDead) return false;
    if (pressed) {
        input.feedPointerUp(at);
        pressed = false;
    }
    return true;
}

void BotFinger::press(engine::Input& input, engine::Vec2 where) {
    at = where;
    input.feedPointerDown(at);
    pressed = true;
}

bool BotFinger::drag(engine::Input& input, engine::Vec2 step, engine::Vec2 field, float rim) {
    at += step;
    // On a field 720 wide with a rim of 20, x = 700 still drags and 701 lifts.
    if (at.x < rim || at.y < rim || at.x > field.x - rim || at.y > field.y - rim) {
        input.feedPointerUp(at);
        pressed = false;
        return false;
    }
    input.feedPointerMove(at);
    return true;
}

// Computer steering of a hero.
#include <cmath>

#include "crowd/Hero.h"
#include "engine/core/Object.h"
#include "match/GameSceneMgr.h"

void Hero::MoveAutoAI() {
    // Stand-in until the computer's own steering lands: stand still before play, then walk
    // straight on, turning every changeDirTime seconds, away from the map's edge.
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    if (!mgr || !mgr->IsStarted()) {
        _aiMoveDir = {};
        return;
    }
    _changeDirTime += world().deltaTime();
    if (_changeDirTime < 0 || _changeDirTime >= changeDirTime || _aiMoveDir.sqrMagnitude() == 0) {
        _changeDirTime = 0;
        engine::Random& rng = world().random("ai");
        float a = rng.range(0.f, 360.f) * GameConsts::PI;
        engine::Vec3 p = trans->position();
        engine::Vec3 d{std::cos(a), std::sin(a), 0};
        if (std::fabs(p.x) > 12 || std::fabs(p.y) > 12) d = (engine::Vec3{-p.x, -p.y, 0}).normalized();
        _aiMoveDir = d;
    }
    trans->setPosition(trans->position() + _aiMoveDir * moveSpeed * world().deltaTime());
}

#include "game/match/PlayerBot.h"

#include <cmath>

#include "game/crowd/Hero.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "game/match/GameSceneMgr.h"

namespace {
constexpr float kStepPixels = 8.f;  // finger travel per frame: enough to reach full speed in a few frames
// The bot drags within a field of its own, the same at every window size: the hero follows the
// finger's travel, not where on the glass it is, so the window could only change when the finger
// reaches an edge and lifts, and that must not depend on the window. The positions are fed as
// they are (not moved to the real screen's middle), so every drag is the same float arithmetic
// at every size; the field's middle, where each press lands, is clear of the display's buttons.
constexpr engine::Vec2 kField{720, 1280};
}

engine::Vec2 PlayerBot::WantedDirection() const {
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    if (!mgr || !mgr->Me()) return {};
    Hero* me = mgr->Me();
    engine::Vec2 p = me->trans->position().xy();
    engine::Vec2 want{};
    int mine = me->SoldierCount();
    for (Hero* h : mgr->heroes()) {
        if (h == me || h->isDead) continue;
        engine::Vec2 d = h->trans->position().xy() - p;
        float dist = std::max(d.magnitude(), 0.5f);
        if (h->SoldierCount() < mine) {
            want += d.normalized() * (2.f / dist);  // chase what we can beat
        } else if (dist < 9.f) {
            want -= d.normalized() * (6.f / dist);  // keep clear of what beats us
        }
    }
    for (engine::Transform* card : mgr->_pais) {
        if (!card || !card->object().activeInHierarchy()) continue;
        engine::Vec2 d = card->position().xy() - p;
        float dist = std::max(d.magnitude(), 0.5f);
        want += d.normalized() * (3.f / dist);
    }
    for (engine::CircleCollider2D* hole : mgr->Holes()) {
        if (!hole) continue;
        engine::Vec2 d = hole->transform().position().xy() - p;
        float dist = std::max(d.magnitude(), 0.3f);
        if (dist < 4.f) want -= d.normalized() * (8.f / dist);
    }
    // Stay well inside the map, or the zone when it is closing.
    float limit = GameSceneMgr::Circle > 0 ? GameSceneMgr::Circle * 0.8f : 14.f;
    if (p.magnitude() > limit) want -= p.normalized() * 2.f;
    if (want.magnitude() < 0.05f) want = (engine::Vec2{0, 0} - p) * 0.1f;  // drift to the middle
    return want.normalized();
}

void PlayerBot::update() {
    auto& input = world().service<engine::Input>();
    if (finger_.liftUnlessInPlay(input)) return;
    if (!finger_.pressed) {
        finger_.press(input, kField * 0.5f);
        return;
    }
    // A finger that reaches the field's edge lifts and starts again from the middle.
    finger_.drag(input, WantedDirection() * kStepPixels, kField, 20);
}

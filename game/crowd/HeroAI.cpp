// Computer steering of a hero: random headings on a timer, a look-around that flees, chases or
// heads for cards, and headings kept clear of the open holes. On hard the hero's HardAI steers
// instead; on easy the hero walks slower.
#include <vector>

#include "game/crowd/HardAI.h"
#include "game/crowd/Hero.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics2D.h"
#include "game/match/GameSceneMgr.h"

namespace {
float dot3(engine::Vec3 a, engine::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

void Hero::MoveAutoAI() {
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    if (!mgr || !mgr->IsStarted()) return;  // both timers stay where they are until play
    float dt = world().deltaTime();
    if (mgr->difficulty == Difficulty::Hard) {
        object().getOrAddComponent<HardAI>()->Steer(*this);
        return;
    }

    bool chasing = false;
    if (_aiState == AIState::Chase) {
        Hero* h = _chaseHero.get();
        if (!h) {
            _aiState = AIState::Free;
        } else if (engine::Vec3::distance(h->trans->position(), trans->position()) > 2 * AutoSpeed() ||
                   _changeDirTime > chaseTime) {
            _aiState = AIState::Free;
        } else {
            chasing = true;  // the heading set when the chase began holds
        }
    }

    if (!chasing) {
        if (_changeDirTime < 0 || _changeDirTime > changeDirTime) {
            _changeDirTime = 0;
            float circle = GameSceneMgr::Circle;
            engine::Random& rng = world().random("ai");
            // Drawn only while there is no zone: inside a zone nobody rests.
            if (circle < 0 && rng.value() > 0.85f) {
                _aiState = AIState::Rest;
                _aiMoveDir *= 0.01f;  // crawls on at a hundredth of its speed
                _changeDirTime = changeDirTime * 0.5f;
            } else {
                _aiState = AIState::Free;
                engine::Vec3 s = rng.onUnitSphere();
                _aiMoveDir = {s.x, s.y, 0};  // its length varies from change to change, and the speed with it
                if (circle > 0) {
                    engine::Vec3 p = trans->position();
                    if (_aiMoveDir.x * p.x + _aiMoveDir.y * p.y > 0) {
                        _aiMoveDir = -p.normalized();  // leading away from the centre: turn to it
                        _aiMoveDir.z = 0;
                    }
                } else {
                    AvoidHole();
                }
            }
        }
        if ((_checkAimTime < 0 || _checkAimTime > checkAimTime) && _aiState != AIState::Rest) {
            RayCheckAnim();
            _checkAimTime = 0;
        }
    }

    _checkAimTime += dt;
    _changeDirTime += dt;
    // Heroes are never rotated, so the own axes are the world's.
    trans->setPosition(trans->position() + _aiMoveDir * AutoSpeed() * dt);
}

float Hero::AutoSpeed() const {
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    return mgr && mgr->difficulty == Difficulty::Easy ? moveSpeed * kEasySpeedFactor : moveSpeed;
}

void Hero::RayCheckAnim() {
    auto& physics = world().service<engine::Physics2D>();
    engine::Vec3 me = trans->position();
    std::vector<engine::CircleCollider2D*> found;
    physics.overlapCircleAll(me.xy(), rayCheckDis, engine::Physics2D::maskOf(physics.nameToLayer("hero")), found);
    int nm = SoldierCount();
    for (engine::CircleCollider2D* c : found) {
        if (!c || !c->alive() || &c->object() == &object()) continue;
        Hero* h = c->object().getComponent<Hero>();
        if (!h) continue;
        engine::Vec3 v = h->trans->position() - me;
        int nh = h->SoldierCount();
        // Computer heroes always keep away from each other, so only the player is ever chased.
        if (nh > nm || h->isAI) {
            _aiMoveDir = -v.normalized();
            _changeDirTime = 0;
            _aiState = AIState::Escape;
            return;
        }
        if (nh < nm || (nh == nm && !h->IsMoving() && dot3(h->Direction(), Direction()) > 0)) {
            _aiMoveDir = v.normalized();
            _changeDirTime = 0;
            _aiState = AIState::Chase;
            _chaseHero = h;
            return;
        }
    }
    engine::CircleCollider2D* card =
        physics.overlapCircle(me.xy(), rayCheckDis, engine::Physics2D::maskOf(physics.nameToLayer("pk")));
    if (card && card->alive() && &card->object() != &object()) {
        _aiMoveDir = (card->transform().position() - me).normalized();
        AvoidHole();
    }
}

void Hero::AvoidHole() {
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    if (!mgr) return;
    // Where the current heading leads in two seconds.
    engine::Vec3 p = trans->position() + _aiMoveDir * AutoSpeed() * 2;
    for (engine::CircleCollider2D* hole : mgr->Holes()) {
        if (!hole) continue;
        engine::Vec3 centre = hole->transform().position();
        if (engine::Vec2::distance(p.xy(), centre.xy()) < hole->radius()) {
            _aiMoveDir = (p - centre).normalized();
            _aiState = AIState::Free;
            return;
        }
    }
}

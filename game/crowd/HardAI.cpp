// The hard level's steering: threats, prey, partners, cards, the zone and the walls weighed into
// one wanted way, then turned as little as needed to keep the path ahead clear of the holes.
#include "game/crowd/HardAI.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/crowd/Hero.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "game/match/GameSceneMgr.h"

namespace {

using engine::Vec2;

constexpr float kZoneOpenRadius = 27.449999f;  // the zone's radius when it first shows
constexpr float kZoneKeepInside = 1.5f;        // how far inside a computer hero's zone limit it stays
constexpr float kWallSoft = 12.5f;             // past this the walls start to push back (the table ends at 16.4)

float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

Vec2 rotate(Vec2 v, float degrees) {
    float a = degrees * 0.017453292f;
    float c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// How far a crowd spreads around its hero.
float crowdRadius(int soldiers) { return 0.6f + 0.35f * std::sqrt(static_cast<float>(std::max(soldiers, 0))); }

bool inPlay(const Hero* h) { return h && !h->isDead && h->trans; }

}  // namespace

float HardAI::HoleMargin(int soldiers) { return 0.6f * std::min(crowdRadius(soldiers), 4.f); }

void HardAI::Steer(Hero& hero) {
    float dt = world().deltaTime();
    _sincePlay += dt;
    if (_sinceThink < 0 || _sinceThink >= thinkInterval) {
        _want = Decide(hero);
        _sinceThink = 0;
    }
    _sinceThink += dt;
    _wanderFor -= dt;
    Vec2 dir = ClearOfHoles(hero, _want);
    hero._aiMoveDir = {dir.x, dir.y, 0};
    hero.trans->setPosition(hero.trans->position() + hero._aiMoveDir * hero.moveSpeed * dt);
}

Vec2 HardAI::Decide(Hero& hero) {
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    if (!mgr) return {};
    Vec2 p = hero.trans->position().xy();
    int nm = hero.SoldierCount();
    float rm = crowdRadius(nm);

    // The zone: where this hero must stay, once it shows or shortly before.
    float keepWithin = -1;
    if (GameSceneMgr::Circle > 0)
        keepWithin = std::max(0.5f * GameSceneMgr::Circle - kZoneKeepInside, 0.5f);
    else if (mgr->enableLimitCircle && _sincePlay > mgr->afterTimeLimit - zoneWarning)
        keepWithin = 0.5f * kZoneOpenRadius - kZoneKeepInside;
    auto insideZone = [&](Vec2 q) { return keepWithin < 0 || q.magnitude() <= keepWithin + 1.f; };

    Vec2 flee{};
    Hero* prey = nullptr;
    float preyScore = 0;
    std::vector<Hero*> bigger;
    for (Hero* h : mgr->heroes()) {
        if (h == &hero || !inPlay(h)) continue;
        Vec2 d = h->trans->position().xy() - p;
        float dist = d.magnitude();
        if (dist > seeDistance) continue;
        int nh = h->SoldierCount();
        float gap = dist - rm - crowdRadius(nh);  // between the crowds' edges
        bool clearlyBigger = nm >= huntRatio * static_cast<float>(nh) + static_cast<float>(huntLead);
        bool ganged = false;
        if (!h->isAI && nh >= nm) {
            // A player too big for either alone, with a partner at hand that makes the pair bigger.
            for (Hero* a : mgr->heroes()) {
                if (a == &hero || a == h || !inPlay(a) || !a->isAI) continue;
                float reach = Vec2::distance(a->trans->position().xy(), h->trans->position().xy());
                if (reach < gangReach && nm + a->SoldierCount() >= huntRatio * static_cast<float>(nh) + huntLead &&
                    nm * 2 >= nh) {
                    ganged = true;
                    break;
                }
            }
        }
        if (clearlyBigger || ganged) {
            if (!insideZone(h->trans->position().xy())) continue;
            float score = static_cast<float>(nm - nh + (ganged ? 4 : 0)) / (dist + 2.f);
            if (score > preyScore) {
                preyScore = score;
                prey = h;
            }
        } else if (nh > nm) {
            bigger.push_back(h);
            if (gap < fleeGap) flee -= d.normalized() * ((fleeGap - gap) / fleeGap + 0.5f);
        }
    }

    Vec2 want{};
    if (flee.sqrMagnitude() > 0) {
        want = flee.normalized();
        hero._aiState = AIState::Escape;
    } else if (prey) {
        // Aim where the prey will be by the time the gap is closed.
        Vec2 q = prey->trans->position().xy();
        Vec2 pd = prey->Direction().xy();
        float preySpeed = prey->IsMoving() ? prey->moveSpeed : 0.f;
        float lead = std::min(Vec2::distance(q, p) / std::max(hero.moveSpeed, 0.1f), 1.f);
        want = (q + pd * (preySpeed * lead) - p).normalized();
        hero._aiState = AIState::Chase;
        hero._chaseHero = prey;
    } else {
        hero._aiState = AIState::Free;
    }

    if (!prey) {
        // The card worth most for the way to it, unless a bigger crowd stands nearer to it.
        Vec2 best{};
        float bestScore = 0;
        for (engine::Transform* card : mgr->_pais) {
            if (!card || !card->object().activeInHierarchy()) continue;
            Vec2 c = card->position().xy();
            float dist = Vec2::distance(c, p);
            if (dist > seeDistance || !insideZone(c)) continue;
            bool contested = false;
            for (Hero* h : bigger)
                if (Vec2::distance(h->trans->position().xy(), c) < dist + 1.f) contested = true;
            if (contested) continue;
            float score = static_cast<float>(mgr->paiAddSoldierCount) / (dist + 3.f);
            if (score > bestScore) {
                bestScore = score;
                best = (c - p).normalized();
            }
        }
        if (bestScore > 0) {
            want = flee.sqrMagnitude() > 0 ? (want * 2.f + best).normalized() : best;
        } else if (flee.sqrMagnitude() == 0) {
            want = (WanderTarget(hero) - p).normalized();
        }
    }

    // The walls: a crowd driven into a corner is lost.
    Vec2 wall{};
    if (p.x > kWallSoft) wall.x -= (p.x - kWallSoft) / 2.f;
    if (p.x < -kWallSoft) wall.x += (-kWallSoft - p.x) / 2.f;
    if (p.y > kWallSoft) wall.y -= (p.y - kWallSoft) / 2.f;
    if (p.y < -kWallSoft) wall.y += (-kWallSoft - p.y) / 2.f;
    want += wall;

    if (keepWithin >= 0) {
        float m = p.magnitude();
        if (m > keepWithin) want -= p.normalized() * (1.f + 2.f * (m - keepWithin));
    }
    return want.sqrMagnitude() > 1e-6f ? want.normalized() : Vec2{};
}

Vec2 HardAI::WanderTarget(Hero& hero) {
    Vec2 p = hero.trans->position().xy();
    if (_wanderFor < 0 || Vec2::distance(_wanderTarget, p) < 2.f) {
        engine::Random& rng = world().random("ai");
        float reach = 10.f;
        if (GameSceneMgr::Circle > 0) reach = std::max(0.5f * GameSceneMgr::Circle - kZoneKeepInside, 0.5f);
        _wanderTarget = {rng.range(-reach, reach), rng.range(-reach, reach)};
        _wanderFor = 4.f;
    }
    return _wanderTarget;
}

bool HardAI::PathIsClear(Vec2 from, Vec2 dir, float length, float margin) const {
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    if (!mgr) return true;
    for (engine::CircleCollider2D* hole : mgr->Holes()) {
        if (!hole) continue;
        Vec2 c = hole->worldCenter();
        float keep = hole->radius() + margin;
        Vec2 out = from - c;
        if (out.magnitude() < keep) {
            // Already too near: only a way that leads off it will do.
            if (dot(dir, out.normalized()) < 0.3f) return false;
            continue;
        }
        float t = std::clamp(dot(c - from, dir), 0.f, length);
        if (Vec2::distance(from + dir * t, c) < keep) return false;
    }
    return true;
}

Vec2 HardAI::ClearOfHoles(const Hero& hero, Vec2 want) const {
    Vec2 p = hero.trans->position().xy();
    float margin = HoleMargin(hero.SoldierCount());
    float length = hero.moveSpeed * pathSeconds;
    if (want.sqrMagnitude() < 1e-6f) {
        // Standing still is safe unless it stands too near; then any clear way out.
        if (PathIsClear(p, {0, 0}, 0, margin)) return {};
        want = {0, 1};
    }
    for (int step = 0; step <= 9; ++step) {
        for (int side : {1, -1}) {
            Vec2 d = rotate(want, static_cast<float>(side * step * 20));
            if (PathIsClear(p, d, length, margin)) return d;
            if (step == 0 || step == 9) break;
        }
    }
    // Boxed in: straight away from the nearest hole.
    GameSceneMgr* mgr = GameSceneMgr::Instance;
    Vec2 away{};
    float nearest = 1e9f;
    if (mgr)
        for (engine::CircleCollider2D* hole : mgr->Holes()) {
            if (!hole) continue;
            float d = Vec2::distance(p, hole->worldCenter());
            if (d < nearest) {
                nearest = d;
                away = (p - hole->worldCenter()).normalized();
            }
        }
    return away;
}

// The hard level's steering of a computer hero: it sees farther, keeps its whole path clear of the
// holes, hunts any crowd it clearly outnumbers, may gang up on a player too big for it alone,
// weighs cards by what they give against how far they lie, and keeps inside the zone's edge.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class Hero;
namespace engine {
class CircleCollider2D;
}

class HardAI : public engine::Component {
public:
    // Tuning, in world units and seconds.
    float seeDistance = 8;         // how far it notices crowds and cards (the look-around of normal sees 6)
    float thinkInterval = 0.15f;   // seconds between two decisions
    float pathSeconds = 1.2f;      // how much of the path ahead is kept clear of holes
    float huntRatio = 1.25f;       // it hunts a crowd when it has this many times its soldiers...
    int huntLead = 2;              // ...and at least this many more
    float gangReach = 7;           // an ally this close to the player makes a pair
    float zoneWarning = 6;         // seconds before the zone opens that it starts heading inward
    float fleeGap = 2.5f;          // it runs from a bigger crowd whose edge comes this close to its own

    // One frame for `hero` (a computer hero in play): decides when due, keeps the heading clear
    // of holes, and moves the hero along it.
    void Steer(Hero& hero);

    // The way `hero` wants to go now, before the hole check (unit length, or zero for nowhere).
    engine::Vec2 Decide(Hero& hero);
    // `want` turned as little as needed for the next pathSeconds to stay clear of every hole; the
    // straight way out when it already stands too near one.
    engine::Vec2 ClearOfHoles(const Hero& hero, engine::Vec2 want) const;
    // How far from a hole circle's edge a crowd of `soldiers` keeps its hero: part of the crowd's
    // spread, for the soldiers close in on their hero as it turns (a wider berth costs so much of
    // the table that hard heroes stop meeting anyone).
    static float HoleMargin(int soldiers);

private:
    bool PathIsClear(engine::Vec2 from, engine::Vec2 dir, float length, float margin) const;
    engine::Vec2 WanderTarget(Hero& hero);

    float _sinceThink = -1;
    float _sincePlay = 0;
    engine::Vec2 _want{};
    engine::Vec2 _wanderTarget{};
    float _wanderFor = -1;
};

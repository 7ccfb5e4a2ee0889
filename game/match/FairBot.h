// A bot that plays as a person would: it knows only what the player's screen shows (the camera's
// view of the table, the holes, cards and crowds in it, with their counts), makes up its mind at
// most four times a second, and steers with finger drags through the real pointer path.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/match/BotFinger.h"

class FairBot : public engine::Component {
public:
    struct Crowd {
        engine::Vec2 position;
        int soldiers = 0;
        const void* who = nullptr;  // which crowd: a person tells them apart by their looks
    };
    struct Hole {
        engine::Vec2 centre;
        float radius = 0;
    };
    // What the screen shows this frame.
    struct Sight {
        engine::Vec2 centre, halfSize;  // the view on the table, in world units
        engine::Vec2 me;                // the player's hero
        engine::Vec2 heading;           // the way it is going now (unit length; zero standing)
        int mySoldiers = 0;
        std::vector<Crowd> crowds;      // the other crowds in the view
        std::vector<engine::Vec2> cards;
        std::vector<Hole> holes;        // hole circles reaching into the view
        float zone = -1;                // the zone's radius once it shows (its darkening is everywhere)
        engine::Vec2 lookAt{};          // where to go looking when nothing is worth a move
        bool Shows(engine::Vec2 p) const;
    };

    float decideInterval = 0.25f;  // seconds between two decisions: a person's reaction
    float fingerPixels = 8;        // finger travel per frame while dragging
    int liftFrames = 6;            // frames a lifted finger takes to come down again
    float aimError = 8;            // degrees a drag may stray either side of the way meant
    float memorySeconds = 3;       // how long a crowd that left the screen is kept in mind

    void update() override;

    Sight Look() const;
    // What is in sight, plus the crowds seen lately that the screen no longer shows, where they
    // were last seen, and the next place to go looking.
    Sight Recall();
    // The way to go for what is in sight (unit length, or zero to stand).
    static engine::Vec2 Decide(const Sight& sight);
    // `want` (unit length) turned as a person would to keep the hero past the holes in sight,
    // allowing for the slide of its `heading`; `panic` when a bigger crowd is at its heels and
    // the ground gets less attention.
    static engine::Vec2 SkirtHoles(engine::Vec2 me, engine::Vec2 heading, engine::Vec2 want,
                                   const std::vector<Hole>& holes, bool panic);

    // Hunted by the `bigger` crowds in sight, the pull towards cover behind the nearest hole ahead
    // (zero when there is none), as a share `shieldWeight` of the wish's `strength`.
    static engine::Vec2 ShieldPull(const Sight& sight, const std::vector<const Crowd*>& bigger, float strength);

    // How a person treats a hole, in world units: the gap kept between the hero's footprint and
    // a hole's mouth, and how far beyond that gap a hole on the way is noticed; less of both when
    // fleeing. The gap is the hero's own, not its crowd's: a tighter one (0.6) loses the last
    // soldier of a small crowd to a hole about once in 200 hard matches but so many soldiers on
    // the way that easy matches are won less than 70 % of the time.
    static constexpr float holeGap = 1.0f;
    static constexpr float holeAhead = 4.f;
    static constexpr float panicHoleGap = 0.4f;
    static constexpr float panicHoleAhead = 2.5f;
    static constexpr float heroFeet = 0.5f;  // the radius of the hero's own footprint
    // A hunted hero runs for cover behind a hole whose mouth is within `shieldReach` ahead; the
    // pull weighs `shieldWeight` times the rest of its wish. This is what loses a hunted small
    // crowd its last soldier now and then (about 1 in 300 hard matches).
    static constexpr float shieldReach = 5.f;
    static constexpr float shieldWeight = 2.f;

private:
    struct Memory {
        Crowd crowd;
        float seenAt = 0;
    };
    std::vector<Memory> memory_;
    float clock_ = 0;
    int lookIndex_ = 0;
    float lookingFor_ = 0;

    BotFinger finger_;
    int liftedFor_ = 0;
    float sinceDecision_ = -1;
    engine::Vec2 want_{};
};

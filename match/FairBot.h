// A bot that plays as a person would: it knows only what the player's screen shows (the camera's
// view of the table, the holes, cards and crowds in it, with their counts), makes up its mind at
// most four times a second, and steers with finger drags through the real pointer path.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class FairBot : public engine::Component {
public:
    struct Crowd {
        engine::Vec2 position;
        int soldiers = 0;
    };
    struct Hole {
        engine::Vec2 centre;
        float radius = 0;
    };
    // What the screen shows this frame.
    struct Sight {
        engine::Vec2 centre, halfSize;  // the view on the table, in world units
        engine::Vec2 me;                // the player's hero
        int mySoldiers = 0;
        std::vector<Crowd> crowds;      // the other crowds in the view
        std::vector<engine::Vec2> cards;
        std::vector<Hole> holes;        // hole circles reaching into the view
        float zone = -1;                // the zone's radius once it shows (its darkening is everywhere)
        bool Shows(engine::Vec2 p) const;
    };

    float decideInterval = 0.25f;  // seconds between two decisions: a person's reaction
    float fingerPixels = 8;        // finger travel per frame while dragging
    int liftFrames = 6;            // frames a lifted finger takes to come down again

    void update() override;

    Sight Look() const;
    // The way to go for what is in sight (unit length, or zero to stand).
    static engine::Vec2 Decide(const Sight& sight);

private:
    bool pressed_ = false;
    int liftedFor_ = 0;
    float sinceDecision_ = -1;
    engine::Vec2 want_{};
    engine::Vec2 pointer_{};
};

// Steering by keyboard (arrow keys and W A S D) on the desktop and in a desktop browser. The keys
// drive a finger of their own through the real input path, exactly as a finger on the screen
// would: it touches down mid-screen when a steering key goes down, slides the way the keys point
// until the hero has turned, then holds still (a held finger keeps the hero going), and lifts when
// the last key is let go (the hero stops). The match reads nothing but that finger, so a match
// steered by keys replays and records like any other.
//
// The keys never take the pointer from a real finger or mouse: while either holds it they wait.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class KeySteer : public engine::Component {
public:
    // The finger's id: beyond any the platform hands out.
    static constexpr int kFinger = 1 << 20;
    // How far the finger slides per frame, in pixels of the 1280-high reference screen, and for how
    // many frames after the keys point a new way (enough for the hero to turn right round).
    static constexpr float kStepPixels = 6.f;
    static constexpr int kSlideFrames = 30;

    // The way the held keys point: x right, y up; unit length, or zero when none or they cancel.
    engine::Vec2 KeysDirection() const;
    bool steering() const { return down_; }

    void update() override;
    void onDisable() override;

private:
    void Lift();
    bool down_ = false;
    engine::Vec2 finger_{};
    engine::Vec2 dir_{};
    int slide_ = 0;
};

/*
 * Turns held steering keys into touch events, one update at a time: a touch down, then moves, then
 * an up. The down_ flag says whether this finger is pressed, finger_ is the last position fed to
 * the input, and slide_ counts the moves still owed for the current direction. Lift ends a press
 * in every case, so each down fed here is paired with one up.
 */
#include "game/match/KeySteer.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "game/crowd/Hero.h"
#include "game/match/GameSceneMgr.h"

namespace k = engine::keys;

engine::Vec2 KeySteer::KeysDirection() const {
    auto& in = world().service<engine::Input>();
    auto held = [&](int a, int b) { return in.getKey(a) || in.getKey(b); };
    engine::Vec2 d{0, 0};
    if (held(k::Right, 'd')) d.x += 1;
    if (held(k::Left, 'a')) d.x -= 1;
    if (held(k::Up, 'w')) d.y += 1;
    if (held(k::Down, 's')) d.y -= 1;
    // Diagonals are scaled to unit length, (1, 1) to about (0.71, 0.71), so they slide no faster;
    // a zero vector is returned as it is.
    return d.magnitude() > 0 ? d.normalized() : d;
}

void KeySteer::update() {
    auto& in = world().service<engine::Input>();
    const GameSceneMgr* mgr = GameSceneMgr::Instance;
    const Hero* me = mgr ? mgr->Me() : nullptr;
    const bool playing = mgr && mgr->IsStarted() && !mgr->IsGameOver() && me && !me->isDead;
    const engine::Vec2 dir = playing ? KeysDirection() : engine::Vec2{0, 0};
    if (dir.magnitude() == 0) {
        Lift();
        return;
    }
    const engine::Vec2 screen = in.screenSize();
    // Scaled by height: a screen 640 high gives 3 pixels a frame.
    const float step = kStepPixels * screen.y / 1280.f;
    if (!down_) {
        if (in.getMouseButton(0)) return;  // a real finger or the mouse steers now
        finger_ = screen * 0.5f;
        in.feedTouchDown(kFinger, finger_);
        down_ = true;
        dir_ = dir;
        slide_ = kSlideFrames;
        return;
    }
    if (dir.x != dir_.x || dir.y != dir_.y) {
        dir_ = dir;
        slide_ = kSlideFrames;
    }
    if (slide_ <= 0) return;
    --slide_;
    engine::Vec2 next = finger_ + dir * step;
    // Near the edge the finger lifts and comes down mid-screen again, as a person's would.
    const float margin = 0.1f * std::min(screen.x, screen.y);
    // The position past the margin is not fed; the next update with a key held presses mid-screen
    // with a full slide.
    if (next.x < margin || next.y < margin || next.x > screen.x - margin || next.y > screen.y - margin) {
        Lift();
        return;
    }
    finger_ = next;
    in.feedTouchMove(kFinger, finger_);
}

void KeySteer::onDisable() { Lift(); }

void KeySteer::Lift() {
    if (!down_) return;
    world().service<engine::Input>().feedTouchUp(kFinger, finger_);
    down_ = false;
    slide_ = 0;
}

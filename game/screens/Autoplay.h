// A player for the screens of a headless run: it taps, through the real pointer path and at the
// buttons' places on screen, what a player would tap next — play on the home screen, once the
// double reward where it is offered (and OK on the alert if no video is ready), then continue on
// the result —
// and counts finished matches and the returns home that follow them. The match itself is the bot's.
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class Graphic;
class Transform;
class World;
}  // namespace engine

class AlertPopCtr;
class GameResultPopCtr;
class GameSceneMgr;
class HomeUICtr;

class Autoplay {
public:
    // `matches` 0 or less: no end of its own.
    Autoplay(engine::World& world, int matches);

    // Without taps it only counts (a person plays in a window and the run still ends after K).
    void setTapping(bool on) { tapping_ = on; }

    // One look after each frame; true once `matches` matches have finished and the player has
    // arrived home after the last of them.
    bool afterFrame();

    int matchesFinished() const { return finished_; }
    int arrivalsHome() const { return arrivals_; }
    bool alertOpened() const { return alertOpened_; }
    bool alertClosed() const { return alertClosed_; }

private:
    void lookAtMatch();
    void lookAtHome();
    void lookAtResult();
    // A press and a release at the element's centre; false when it is not on screen to be tapped.
    bool tap(engine::Graphic* target, const std::string& what);
    // The first button under `root` that takes taps now, as its graphic.
    engine::Graphic* buttonUnder(engine::Transform& root) const;

    engine::World& world_;
    int matches_;
    bool tapping_ = true;
    int cooldown_ = 0;  // frames before the next tap, so a press and release land before the next
    int finished_ = 0;
    int arrivals_ = 0;
    engine::Ref<GameSceneMgr> countedMatch_;
    engine::Ref<HomeUICtr> countedHome_;
    bool doubleTried_ = false;
    int alertWait_ = 0;  // frames left to see the alert after the double-reward tap
    engine::Ref<AlertPopCtr> alert_;
    bool alertOpened_ = false, alertClosed_ = false, okTapped_ = false;
};

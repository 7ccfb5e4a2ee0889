#include "game/replay/MatchInput.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "game/crowd/InputUtil.h"

namespace {

int64_t Quarter(float pixels) {
    if (!std::isfinite(pixels)) return 0;
    return std::llround(static_cast<double>(pixels) * 4.0);
}

}  // namespace

void MatchInput::frameBegin() {
    asked_ = false;
    if (playing_) {
        finger_ = begun_ < frames_.size() ? frames_[begun_].finger : replay::Finger{};
        ++begun_;
        return;
    }
    if (!recording_) return;
    ++begun_;
    // Until the match asks, the frame is taken as the last one went on: a held finger keeping its
    // travel, or none. It is only ever read back if the match asks, and then it holds the answer.
    replay::Finger carry{};
    if (!frames_.empty()) {
        const replay::Finger& last = frames_.back().finger;
        if (last.held) carry = {false, false, true, false, last.down ? 0 : last.dx, last.down ? 0 : last.dy};
    }
    // A paused frame (asked before it began, so paused() is the frame's own) moves nothing of the
    // match, but it counts: the world's frame number rises, and a replay must stand still there too.
    const bool paused = world_.paused();
    float dt = world_.unscaledDeltaTime();
    uint32_t ticks = replay::kSimulatedTicks;
    if (dt != 1.f / 60.f) ticks = static_cast<uint32_t>(std::lround(std::clamp(dt, 0.f, 1.f) * 10000.f));
    frames_.push_back({ticks, carry, paused});
}

bool MatchInput::nextFramePaused() const { return playing_ && begun_ < frames_.size() && frames_[begun_].paused; }

float MatchInput::nextFrameSeconds(float simulated) const {
    if (!playing_ || begun_ >= frames_.size()) return simulated;
    uint32_t ticks = frames_[begun_].ticks;
    return ticks == replay::kSimulatedTicks ? simulated : static_cast<float>(ticks) / 10000.f;
}

void MatchInput::sample() {
    engine::Input& input = world_.service<engine::Input>();
    engine::Vec2 p = input.mousePosition();
    const int64_t q[2] = {Quarter(p.x), Quarter(p.y)};
    replay::Finger f{};
    if (input.getMouseButtonDown(0)) {
        f.down = f.held = true;
        f.onUI = InputUtil::CheckMouseOnUI();
    } else if (input.getMouseButton(0)) {
        f.held = true;
        if (wasHeld_) {
            // Travel beyond any screen in one frame is a glitch of the device, not a drag.
            for (int i = 0; i < 2; ++i) {
                int64_t d = q[i] - pressAt_[i];
                if (d > (1 << 19) || d < -(1 << 19)) d = 0;
                (i == 0 ? f.dx : f.dy) = static_cast<int32_t>(d);
            }
        }
    } else if (input.getMouseButtonUp(0)) {
        f.up = true;
    }
    pressAt_[0] = q[0];
    pressAt_[1] = q[1];
    wasHeld_ = f.held;
    finger_ = f;
}

const replay::Finger& MatchInput::finger() {
    if (asked_) return finger_;
    asked_ = true;
    if (!playing_) sample();
    if (finger_.down) travel_[0] = travel_[1] = 0;
    travel_[0] += finger_.dx;
    travel_[1] += finger_.dy;
    if (recording_ && !frames_.empty()) frames_.back().finger = finger_;
    return finger_;
}

engine::Vec2 MatchInput::position() {
    finger();
    return {static_cast<float>(travel_[0]) * 0.25f, static_cast<float>(travel_[1]) * 0.25f};
}

void MatchInput::startRecording() {
    recording_ = true;
    playing_ = false;
    frames_.clear();
    begun_ = 0;
}

std::vector<replay::Frame> MatchInput::takeRecording() {
    recording_ = false;
    begun_ = 0;
    return std::move(frames_);
}

void MatchInput::startPlayback(std::vector<replay::Frame> frames) {
    playing_ = true;
    recording_ = false;
    frames_ = std::move(frames);
    begun_ = 0;
    wasHeld_ = false;
    travel_[0] = travel_[1] = 0;
}

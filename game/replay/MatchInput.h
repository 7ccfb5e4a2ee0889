// The finger as it reaches the match: what the player's hero steers by. Live, it is read from the
// pointer the first time the match asks in a frame (a press, whether that press landed on the
// interface, the travel while held, in whole quarter pixels, and the release); a replay gives back
// exactly what was read. Travel is measured, never places on the glass, so the match is the same
// in every window, and whole quarter pixels make it exact to store.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "game/replay/ReplayFile.h"

class MatchInput : public engine::Service {
public:
    explicit MatchInput(engine::World& world) : world_(world) {}

    // This frame's finger (read from the pointer on the first ask of the frame, or replayed).
    const replay::Finger& finger();
    // Where the finger is, measured from its press (the sum of its travel), in pixels.
    engine::Vec2 position();

    // From the next frame on, every frame (its length, and the finger when the match asked) is
    // kept, until takeRecording().
    void startRecording();
    bool recording() const { return recording_; }
    std::vector<replay::Frame> takeRecording();

    // From the next frame on, the frames given stand in for the pointer, one a frame; past their
    // end there is no finger.
    void startPlayback(std::vector<replay::Frame> frames);
    bool playing() const { return playing_; }
    // Frames begun since recording or playback started.
    size_t framesBegun() const { return begun_; }
    // The length the next frame must have to replay the recording (the simulated frame when the
    // recording says so or is over), in seconds.
    float nextFrameSeconds(float simulated) const;
    // Whether the next frame was a paused one (the world is to stand still through it).
    bool nextFramePaused() const;

    void frameBegin() override;

private:
    void sample();

    engine::World& world_;
    replay::Finger finger_{};
    bool asked_ = false;
    bool wasHeld_ = false;
    int64_t pressAt_[2]{};   // the pointer where the finger was last measured, quarter pixels
    int32_t travel_[2]{};    // the finger's place measured from its press, quarter pixels
    bool recording_ = false, playing_ = false;
    std::vector<replay::Frame> frames_;
    size_t begun_ = 0;
};

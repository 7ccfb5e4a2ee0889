// The frame animator: named states, each a list of sprites shown at a frame rate, looping or
// stopping on the last frame. It sets the sprite of the SpriteRenderer on its object (or, when the
// object has none, of the first one among its children), once per frame change.
//
// The first state added starts playing at once, as a default state. play() of the current state
// changes nothing, whether it is still running or has stopped on its last frame (so calling it
// every frame neither freezes the first frame nor replays a finished one); pass restart = true to
// begin it again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer;

class Animator : public Component {
public:
    // Replaces a state of the same name. An fps of 0 or less holds the first frame.
    void addState(std::string name, std::vector<SpritePtr> frames, float fps, bool loop);
    bool hasState(std::string_view name) const;
    std::vector<std::string> stateNames() const;

    // An unknown name is logged and changes nothing.
    void play(std::string_view name, bool restart = false);
    const std::string& currentStateName() const { return current_ < 0 ? noState_ : states_[current_].name; }
    bool isPlaying() const { return playing_; }
    // Frame of the current state being shown, and seconds since the state began.
    int currentFrame() const { return frame_; }
    float stateTime() const { return time_; }
    // Playback rate (1 = authored); 0 pauses.
    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }

    // The renderer it drives; by default found on first use as described above.
    void setTarget(SpriteRenderer* target) { target_ = target; }

    void update() override;

private:
    struct State {
        std::string name;
        std::vector<SpritePtr> frames;
        float fps = 0;
        bool loop = true;
    };
    void show(int frame);
    SpriteRenderer* target();

    std::vector<State> states_;
    int current_ = -1;
    int frame_ = 0;
    float time_ = 0;
    float speed_ = 1;
    bool playing_ = false;
    Ref<SpriteRenderer> target_;
    inline static const std::string noState_{};
};

}  // namespace engine

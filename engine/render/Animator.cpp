// Frame animation timing.
#include "engine/render/Animator.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

void Animator::addState(std::string name, std::vector<SpritePtr> frames, float fps, bool loop) {
    // The state is stored all the same; playing it makes it current but leaves playing_ false.
    if (frames.empty()) logWarning("Animator: state \"" + name + "\" has no frames");
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) {
            states_[i] = {std::move(name), std::move(frames), fps, loop};
            // Replacing the running state restarts it, since frame_ and time_ were counted against
            // the old list.
            if (static_cast<int>(i) == current_) play(states_[i].name, true);
            return;
        }
    states_.push_back({std::move(name), std::move(frames), fps, loop});
    if (current_ < 0) play(states_.back().name, true);
}

bool Animator::hasState(std::string_view name) const {
    for (auto& s : states_)
        if (s.name == name) return true;
    return false;
}

std::vector<std::string> Animator::stateNames() const {
    std::vector<std::string> out;
    for (auto& s : states_) out.push_back(s.name);
    return out;
}

void Animator::play(std::string_view name, bool restart) {
    int found = -1;
    // addState keeps names unique, so running on past a match cannot find a second one.
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) found = static_cast<int>(i);
    if (found < 0) {
        logWarning("Animator: \"" + object().name() + "\" has no state \"" + std::string(name) + "\"");
        return;
    }
    if (found == current_ && !restart) return;
    current_ = found;
    time_ = 0;
    // With no frames, show(0) resets frame_ but leaves the renderer's sprite as it was.
    playing_ = !states_[found].frames.empty();
    show(0);
}

SpriteRenderer* Animator::target() {
    // The search below runs only while target_ is empty; a renderer given to setTarget takes
    // precedence.
    if (SpriteRenderer* t = target_.get()) return t;
    SpriteRenderer* t = object().getComponent<SpriteRenderer>();
    if (!t) t = object().getComponentInChildren<SpriteRenderer>(true);
    target_ = t;
    return t;
}

void Animator::show(int frame) {
    // Recorded before the checks, so currentFrame() moves on even when there is no renderer to
    // show it.
    frame_ = frame;
    if (current_ < 0) return;
    const State& s = states_[current_];
    if (frame < 0 || frame >= static_cast<int>(s.frames.size())) return;
    if (SpriteRenderer* r = target()) r->setSprite(s.frames[frame]);
}

void Animator::update() {
    if (!playing_ || current_ < 0) return;
    const State& s = states_[current_];
    int count = static_cast<int>(s.frames.size());
    // An fps of 0 or less returns before time_ advances: the first frame holds and isPlaying()
    // stays true.
    if (count == 0 || s.fps <= 0) return;
    time_ += world().deltaTime() * speed_;
    // A negative speed can run back to the start but no further, which keeps the frame index from
    // going below 0.
    if (time_ < 0) time_ = 0;
    // At 10 fps and 0.75 s this gives frame 7. With 4 frames a looping state shows 7 % 4 = 3,
    // while a non-looping one is held at 3 and stops. time_ itself is not wrapped, so stateTime()
    // counts across loops.
    int frame = static_cast<int>(std::floor(time_ * s.fps));
    if (s.loop) {
        frame %= count;
    } else if (frame >= count) {
        frame = count - 1;
        playing_ = false;
    }
    if (frame != frame_) show(frame);
}

}  // namespace engine

// The pieces the result popup fills in: a ranking row ("UI/GameResultLeaderItem"), the failure
// card ("UI/FailItem") and the looping attention pulse its double-reward button carries. Their
// fields are set by the templates; each root also carries a canvas group for its fade-in.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Tween.h"

namespace engine {
class Text;
class UiImage;
}  // namespace engine

class GameResultLeaderItem : public engine::Component {
public:
    engine::Ref<engine::UiImage> bg;
    engine::Ref<engine::Text> txtUserName;
    engine::Ref<engine::Text> txtMedal;
    engine::Ref<engine::Text> txtSoldier;
    engine::Ref<engine::UiImage> flag;
    engine::Ref<engine::UiImage> soldier;
};

class GameResultFailItem : public engine::Component {
public:
    engine::Ref<engine::UiImage> lead;
    engine::Ref<engine::Text> txtMedal;
    engine::Ref<engine::Text> txtInfo;
};

// A gentle endless grow-and-shrink that draws the eye to a button until it is stopped.
class AttentionPulse : public engine::Component {
public:
    float amount = 1.08f;   // the scale at the top of a beat
    float halfBeat = 0.45f;  // seconds from rest to the top

    void start() override;
    // Ends the pulse; the caller decides the scale the object rests at.
    void Stop();
    bool running() const { return pulse_.active(); }

private:
    engine::TweenHandle pulse_;
};

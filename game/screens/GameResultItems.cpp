// The attention pulse of the result popup's double-reward button.
#include "game/screens/GameResultItems.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

void AttentionPulse::start() {
    engine::Transform& t = transform();
    pulse_ = world().tweens().scale(t, t.localScale() * amount, halfBeat).ease(engine::Ease::InOutQuad).loops(-1, engine::LoopType::Yoyo);
}

void AttentionPulse::Stop() {
    pulse_.kill();
}

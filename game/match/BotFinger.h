// The finger a built-in player drags with: it presses, moves and lifts through the real pointer
// path, as a person's finger would, so a bot's match is steered the way a player's is.
#pragma once

#include "engine/core/Math.h"

namespace engine {
class Input;
}

struct BotFinger {
    bool pressed = false;
    engine::Vec2 at{};

    // Lifts a finger that is down while the player's hero is not in play (before the start,
    // after the end, out of the match); true when there is nothing to steer.
    bool liftUnlessInPlay(engine::Input& input);
    void press(engine::Input& input, engine::Vec2 where);
    // Moves the finger by `step`; one that comes within `rim` pixels of the field's edge lifts
    // instead (false).
    bool drag(engine::Input& input, engine::Vec2 step, engine::Vec2 field, float rim);
};

// A built-in player for headless runs: steers the player's hero through the real pointer path
// (presses, drags and releases in pixels), toward cards and smaller crowds and away from bigger
// crowds and holes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/match/BotFinger.h"

class PlayerBot : public engine::Component {
public:
    void update() override;
    // The way the bot wants to go from where the player's hero stands (unit length or zero).
    engine::Vec2 WantedDirection() const;

private:
    BotFinger finger_;
};

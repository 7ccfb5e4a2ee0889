// Keeps the match camera on the player's hero. (The damped follow within the map arrives with the
// whole match; this keeps the camera on its target.)
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

class Camera2DFollow : public engine::Component {
public:
    engine::Transform* target = nullptr;
    void InstantFollow();
    void lateUpdate() override { InstantFollow(); }
};

// The match camera's follower: a damped chase of the player's hero that keeps the view inside the
// map, and a slow glide to the map's centre once the zone has nearly closed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

class Camera2DFollow : public engine::Component {
public:
    engine::Transform* target = nullptr;
    float damp = 6;          // per second: at 60 frames a step covers a tenth of the way
    engine::Transform* trans = nullptr;
    float maxWidth = 8.5f;   // recomputed at set-up from the camera's view
    float maxHeight = 5.2f;

    void start() override;
    void lateUpdate() override;
    // Puts the camera on the target at once, clamped to the map; the set-up runs first if the
    // match calls this before the camera's own first frame.
    void InstantFollow();

    // a + (b - a) x t with t limited to 0 .. 1.
    static engine::Vec2 Interpolate(engine::Vec2 a, engine::Vec2 b, float t);

private:
    void SetUp();
    engine::Vec2 Clamped(engine::Vec2 p) const;
    bool _setUp = false;
};

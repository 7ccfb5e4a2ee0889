// The on-screen joystick's knob, kept within its ring.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class GameJoystickCtr : public engine::Component {
public:
    engine::Ref<engine::Object> bar;  // the knob, a child of the joystick; scene data
    float radius = 2;                 // largest distance of the knob from the joystick's centre

    // Puts the knob at the offset from the joystick's world position to `pos` (z dropped), cut to
    // `radius` when it reaches further.
    void UpdateBar(engine::Vec3 pos);

private:
    bool _warnedNoBar = false;
};

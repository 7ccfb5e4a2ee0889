// The joystick knob's placement.
#include "game/crowd/GameJoystickCtr.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

void GameJoystickCtr::UpdateBar(engine::Vec3 pos) {
    engine::Object* knob = bar.get();
    if (!knob) {
        // Called every frame while dragging: say it once, not sixty times a second.
        if (!_warnedNoBar) engine::logWarning("GameJoystickCtr: no knob on '" + object().name() + "'; not moved");
        _warnedNoBar = true;
        return;
    }
    engine::Vec3 d = pos - transform().position();
    d.z = 0;
    knob->transform().setLocalPosition(d.magnitude() <= radius ? d : d.normalized() * radius);
}

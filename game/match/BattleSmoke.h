// The puff shown where soldiers fight; it goes back to the pool half a second after it appears.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class BattleSmoke : public engine::Component {
public:
    static constexpr float kShowSeconds = 0.5f;
    void onEnable() override;

private:
    engine::Routine BackToPoolLater();
};

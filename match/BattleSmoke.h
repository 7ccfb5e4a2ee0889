// The puff shown where soldiers fight; it goes back to the pool half a second after it appears.
#pragma once

#include "engine/core/Component.h"

class BattleSmoke : public engine::Component {
public:
    void onEnable() override;
};

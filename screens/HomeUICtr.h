// The home screen: play, the switches, the name field, the settings panel and the skin button.
#pragma once

#include "engine/core/Component.h"

class HomeUICtr : public engine::Component {
public:
    // Set when a match's reward unlocked a skin; the home screen shows the new-skin popup once.
    static inline bool haveNewSkinUnlock = false;
};
